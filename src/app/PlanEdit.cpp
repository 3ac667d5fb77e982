/*
 * Turns key presses, mouse actions and menu choices into cursor moves and edits on a PlanText, and
 * paints the lines in view. The cursor and the anchor are character positions in the whole text;
 * the selection lies between them, and equal positions mean there is none. Typing, deleting,
 * cutting and pasting go through replaceSelection, which records an Edit, while undo and redo
 * replay recorded Edits through step; both ways end in apply, which changes the text. The vertical
 * scroll bar counts lines and the horizontal one pixels, and painting, hit testing and cursor
 * scrolling all depend on those units.
 */
#include "PlanEdit.h"

#include "PlanEditAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimerEvent>

#include <algorithm>
#include <climits>

namespace {

// Pixels left free beside the text. Painting adds it and positionAt subtracts it, so both must use
// the same value or clicks land beside the character aimed at.
constexpr int Margin = 4;

// Qt's own translations of the plain text edit's menu apply here too.
QString menuText(const char *text)
{
    // The lookup goes by context and source text together, so the strings passed in must match
    // Qt's own, ampersands included; one without a translation shows as it is passed.
    return QCoreApplication::translate("QWidgetTextControl", text);
}

// Decides whether a key's text is inserted. Keys without text and those that give control
// characters, a tab included, are refused; pasted text does not pass through here.
bool isPrintable(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

PlanEdit::PlanEdit(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Each key press then arrives as its own event instead of several characters merged into one.
    setAttribute(Qt::WA_KeyCompression, false);
    updateScrollBars();
    PlanEditAccessible::install();
}

int PlanEdit::lineHeight() const
{
    // Callers divide by this value, so it must not be zero.
    return std::max(1, fontMetrics().lineSpacing());
}

void PlanEdit::setPlainText(const QString &text)
{
    setPlan(PlanText(text));
}

void PlanEdit::setPlan(const PlanText &plan)
{
    // The recorded edits hold positions in the old text and would damage the new one, so both
    // history lists are emptied with it.
    m_plan = plan;
    m_cursor = m_anchor = 0;
    m_column = -1;
    m_undo.clear();
    m_redo.clear();
    m_typing = false;
    m_modified = false;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void PlanEdit::insertPlainText(const QString &text)
{
    // Not marked as typed, so the insertion is an undo step of its own.
    replaceSelection(text, false);
}

void PlanEdit::setCursorPosition(qsizetype pos, bool keepAnchor)
{
    // The clamp lets callers pass the cursor plus or minus one without checking for the ends of
    // the text.
    m_cursor = std::clamp<qsizetype>(pos, 0, m_plan.size());
    if (!keepAnchor)
        m_anchor = m_cursor;
    // A cursor move ends the run of typing, so the next typed character starts a new undo step.
    m_typing = false;
    ensureCursorVisible();
    restartBlink();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, int(std::min<qsizetype>(m_cursor, INT_MAX)));
        QAccessible::updateAccessibility(&moved);
    }
}

// Works within one line except at its ends. In "12, 34", going forward from 0 passes the digits to
// 2 and then the separators to 4; going back from 4 passes the separators to 2 and then the digits
// to 0.
qsizetype PlanEdit::wordBoundary(qsizetype pos, bool forward) const
{
    const int line = m_plan.lineAt(pos);
    const qsizetype start = m_plan.lineStart(line);
    const QString text = m_plan.line(line);
    qsizetype column = pos - start;
    const auto isWord = [&text](qsizetype i) { return text.at(i).isLetterOrNumber(); };
    if (forward) {
        // At the end of a line the step goes over the break alone, and at the end of the text it
        // stays put.
        if (column >= text.size())
            return std::min(pos + 1, m_plan.size());
        while (column < text.size() && isWord(column))
            ++column;
        while (column < text.size() && !isWord(column))
            ++column;
    } else {
        if (column == 0)
            return std::max<qsizetype>(pos - 1, 0);
        while (column > 0 && !isWord(column - 1))
            --column;
        while (column > 0 && isWord(column - 1))
            --column;
    }
    return start + column;
}

void PlanEdit::offerSelection() const
{
    // Without a selection the X11 selection is left as it was, so a plain click does not wipe what
    // another program offered.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void PlanEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // A drag is offered once, when the button comes up, and not at each mouse move.
    if (event->button() == Qt::LeftButton)
        offerSelection();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void PlanEdit::restartBlink()
{
    // Starting from the shown state keeps the cursor visible while keys are pressed in quick
    // succession.
    m_cursorShown = true;
    // The flash time covers one full cycle, shown and hidden, so the timer runs at half of it:
    // 1000 ms gives a tick every 500 ms. A time of zero means a steady cursor.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void PlanEdit::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_blink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    m_cursorShown = !m_cursorShown;
    viewport()->update();
}

QString PlanEdit::selectedText() const
{
    // The anchor may lie on either side of the cursor, depending on the direction of selecting.
    const qsizetype from = std::min(m_anchor, m_cursor);
    return m_plan.mid(from, std::max(m_anchor, m_cursor) - from);
}

void PlanEdit::selectAll()
{
    // The view is not scrolled to the cursor, although that now stands at the end of the text.
    m_anchor = 0;
    m_cursor = m_plan.size();
    m_typing = false;
    viewport()->update();
}

// The single way in for new edits. An empty text deletes the selection; with no selection either,
// nothing happens and the redo list survives.
void PlanEdit::replaceSelection(const QString &text, bool typed)
{
    const qsizetype from = std::min(m_anchor, m_cursor);
    const qsizetype length = std::max(m_anchor, m_cursor) - from;
    if (length == 0 && text.isEmpty())
        return;
    // The removed text has to be read before apply changes the plan. The normalised text is what
    // gets stored, because undo takes out exactly as many characters as inserted holds.
    Edit edit {from, m_plan.mid(from, length), PlanText::normalised(text)};
    // The undone edits were recorded against a text that this edit replaces, so their positions no
    // longer hold.
    m_redo.clear();
    // Characters typed one after another are undone together, as a line at most.
    const bool joins = typed && m_typing && length == 0 && !m_undo.isEmpty()
        && m_undo.last().pos + m_undo.last().inserted.size() == from
        && !edit.inserted.contains(QLatin1Char('\n'));
    // For example, "1" typed at 5 is recorded at position 5; "2" typed at 6 meets 5 + 1 = 6 and
    // joins it, leaving one edit that inserts "12". Typing over a selection starts a new edit,
    // which the following characters then join, so one undo brings the selected text back.
    apply(edit, true);
    if (joins)
        m_undo.last().inserted += edit.inserted;
    else
        m_undo.append(edit);
    // A line break ends the run, so the first character of the next line opens a new step.
    m_typing = typed && !edit.inserted.contains(QLatin1Char('\n'));
}

// Plays an edit in either direction by swapping what goes out and what comes in. With "ab"
// replaced by "xyz" at 3, forward takes out two characters and leaves the cursor at 6; backward
// takes out three and leaves it at 5.
void PlanEdit::apply(const Edit &edit, bool forward)
{
    const QString &out = forward ? edit.removed : edit.inserted;
    const QString &in = forward ? edit.inserted : edit.removed;
    m_plan.replace(edit.pos, out.size(), in);
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent changed(this, int(edit.pos), out, in);
        QAccessible::updateAccessibility(&changed);
    }
    m_cursor = m_anchor = edit.pos + in.size();
    m_column = -1;
    // An undo or redo counts as a modification too; setPlan is what clears the flag.
    m_modified = true;
    // The ranges must grow before the cursor is brought into view, since a scroll bar cuts a value
    // down to its range and a line just added at the end would stay hidden.
    updateScrollBars();
    ensureCursorVisible();
    viewport()->update();
}

void PlanEdit::undo()
{
    step(m_undo, m_redo, false);
}

void PlanEdit::redo()
{
    step(m_redo, m_undo, true);
}

void PlanEdit::step(QList<Edit> &from, QList<Edit> &to, bool forward)
{
    if (from.isEmpty())
        return;
    // The edit moves from one list to the other unchanged. It goes straight to apply, because
    // replaceSelection would clear the redo list and record it again.
    const Edit edit = from.takeLast();
    apply(edit, forward);
    to.append(edit);
    m_typing = false;
}

void PlanEdit::cut()
{
    if (!hasSelection())
        return;
    // The copy must come first, as the removal also ends the selection.
    copy();
    replaceSelection(QString(), false);
}

void PlanEdit::copy() const
{
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void PlanEdit::paste()
{
    const QString text = QApplication::clipboard()->text();
    // Without the check on empty text, pasting from a clipboard that holds no text would delete
    // the selection.
    if (!text.isEmpty())
        replaceSelection(text, false);
}

// The column aimed at is kept across successive vertical moves. From column 10, a move onto a line
// of 3 characters puts the cursor at 3, and the next move onto a longer line puts it back at 10.
void PlanEdit::moveVertically(int lines, bool keepAnchor)
{
    const int line = m_plan.lineAt(m_cursor);
    if (m_column < 0)
        m_column = int(m_cursor - m_plan.lineStart(line));
    // Needs a line count of at least 1, for an empty text as well.
    const int target = std::clamp(line + lines, 0, m_plan.textLineCount() - 1);
    const int column = m_column;
    setCursorPosition(m_plan.lineStart(target)
                          + std::min<qsizetype>(column, m_plan.lineLength(target)),
                      keepAnchor);
    m_column = column;
}

void PlanEdit::keyPressEvent(QKeyEvent *event)
{
    // The standard shortcuts are tested before the plain keys and the printable text, so a key
    // combination bound to a command is not typed into the plan.
    const auto is = [event](QKeySequence::StandardKey key) { return event->matches(key); };
    // One line less than fits, so that a line of the old page stays in view: 200 pixels at 20 per
    // line give 9.
    const int page = std::max(1, viewport()->height() / lineHeight() - 1);
    const int line = m_plan.lineAt(m_cursor);
    const qsizetype lineStart = m_plan.lineStart(line);
    const qsizetype lineEnd = lineStart + m_plan.lineLength(line);

    if (is(QKeySequence::Copy)) {
        copy();
    } else if (is(QKeySequence::Cut)) {
        cut();
    } else if (is(QKeySequence::Paste)) {
        paste();
    } else if (is(QKeySequence::SelectAll)) {
        selectAll();
    } else if (is(QKeySequence::Undo)) {
        undo();
    } else if (is(QKeySequence::Redo)) {
        redo();
    } else if (is(QKeySequence::MoveToNextChar) || is(QKeySequence::SelectNextChar)) {
        const bool select = is(QKeySequence::SelectNextChar);
        // Without Shift, a selection collapses to its far end and the cursor takes no further
        // step; moving back collapses it to its near end in the same way.
        setCursorPosition(!select && hasSelection() ? std::max(m_anchor, m_cursor) : m_cursor + 1,
                          select);
    } else if (is(QKeySequence::MoveToPreviousChar) || is(QKeySequence::SelectPreviousChar)) {
        const bool select = is(QKeySequence::SelectPreviousChar);
        setCursorPosition(!select && hasSelection() ? std::min(m_anchor, m_cursor) : m_cursor - 1,
                          select);
    } else if (is(QKeySequence::MoveToNextLine) || is(QKeySequence::SelectNextLine)) {
        moveVertically(1, is(QKeySequence::SelectNextLine));
    } else if (is(QKeySequence::MoveToPreviousLine) || is(QKeySequence::SelectPreviousLine)) {
        moveVertically(-1, is(QKeySequence::SelectPreviousLine));
    } else if (is(QKeySequence::MoveToNextPage) || is(QKeySequence::SelectNextPage)) {
        // The view turns a page with the cursor.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
        moveVertically(page, is(QKeySequence::SelectNextPage));
    } else if (is(QKeySequence::MoveToPreviousPage) || is(QKeySequence::SelectPreviousPage)) {
        // The view is scrolled first, so the cursor keeps its row on screen where the text allows
        // it.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - page);
        moveVertically(-page, is(QKeySequence::SelectPreviousPage));
    } else if (is(QKeySequence::MoveToStartOfLine) || is(QKeySequence::SelectStartOfLine)) {
        setCursorPosition(lineStart, is(QKeySequence::SelectStartOfLine));
    } else if (is(QKeySequence::MoveToEndOfLine) || is(QKeySequence::SelectEndOfLine)) {
        setCursorPosition(lineEnd, is(QKeySequence::SelectEndOfLine));
    } else if (is(QKeySequence::MoveToStartOfDocument) || is(QKeySequence::SelectStartOfDocument)) {
        setCursorPosition(0, is(QKeySequence::SelectStartOfDocument));
    } else if (is(QKeySequence::MoveToEndOfDocument) || is(QKeySequence::SelectEndOfDocument)) {
        setCursorPosition(m_plan.size(), is(QKeySequence::SelectEndOfDocument));
    } else if (is(QKeySequence::MoveToNextWord) || is(QKeySequence::SelectNextWord)) {
        setCursorPosition(wordBoundary(m_cursor, true), is(QKeySequence::SelectNextWord));
    } else if (is(QKeySequence::MoveToPreviousWord) || is(QKeySequence::SelectPreviousWord)) {
        setCursorPosition(wordBoundary(m_cursor, false), is(QKeySequence::SelectPreviousWord));
    } else if (is(QKeySequence::DeleteStartOfWord)) {
        // Moving the anchor alone makes a selection of the part to delete, which replaceSelection
        // then removes. At the start of the text the two positions stay equal and nothing is
        // deleted.
        if (!hasSelection())
            m_anchor = wordBoundary(m_cursor, false);
        replaceSelection(QString(), false);
    } else if (is(QKeySequence::DeleteEndOfWord)) {
        if (!hasSelection())
            m_anchor = wordBoundary(m_cursor, true);
        replaceSelection(QString(), false);
    } else if (event->key() == Qt::Key_Backspace) {
        // At the start of a line the character before the cursor is the break, so the two lines
        // join. Deletions are not marked as typed, and each one is undone separately.
        if (!hasSelection() && m_cursor > 0)
            m_anchor = m_cursor - 1;
        replaceSelection(QString(), false);
    } else if (event->key() == Qt::Key_Delete) {
        if (!hasSelection() && m_cursor < m_plan.size())
            m_anchor = m_cursor + 1;
        replaceSelection(QString(), false);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        replaceSelection(QStringLiteral("\n"), true);
    } else if (isPrintable(event->text())) {
        replaceSelection(event->text(), true);
    } else {
        // An ignored key goes on to the parent widget, which can use it for its own shortcuts.
        event->ignore();
        return;
    }
    restartBlink();
    // Shift covers selecting with the cursor keys; select all needs naming because its shortcut
    // has no Shift.
    if (event->modifiers() & Qt::ShiftModifier || is(QKeySequence::SelectAll))
        offerSelection();
    event->accept();
}

qsizetype PlanEdit::positionAt(const QPoint &point) const
{
    // A drag above or below the view gives a line outside it, clamped to the text;
    // setCursorPosition then scrolls there.
    const int line = std::clamp(verticalScrollBar()->value() + point.y() / lineHeight(), 0,
                                m_plan.textLineCount() - 1);
    const QString text = m_plan.line(line);
    const QFontMetrics metrics = fontMetrics();
    const int x = point.x() + horizontalScrollBar()->value() - Margin;
    int left = 0;
    qsizetype column = 0;
    while (column < text.size()) {
        const int advance = metrics.horizontalAdvance(text.at(column));
        // A click in the right half of a character goes behind it. With characters 8 pixels wide,
        // x = 11 stops at column 1, as 8 + 4 reaches 11, while x = 13 goes on to column 2.
        if (left + advance / 2 >= x)
            break;
        left += advance;
        ++column;
    }
    return m_plan.lineStart(line) + column;
}

void PlanEdit::mousePressEvent(QMouseEvent *event)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // This drops the editor's own selection, so the text is inserted at the click instead of
        // replacing it. The X11 selection is untouched by the move and can still be read
        // afterwards.
        setCursorPosition(positionAt(event->position().toPoint()));
        insertPlainText(clipboard->text(QClipboard::Selection));
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // With Shift held the anchor stays, and the click extends the selection.
    setCursorPosition(positionAt(event->position().toPoint()),
                      event->modifiers() & Qt::ShiftModifier);
}

void PlanEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        setCursorPosition(positionAt(event->position().toPoint()), true);
}

void PlanEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The run of digits (a channel number) under the pointer.
    const qsizetype pos = positionAt(event->position().toPoint());
    const int line = m_plan.lineAt(pos);
    const qsizetype start = m_plan.lineStart(line);
    const QString text = m_plan.line(line);
    // Widens in both directions over letters and digits. In "101,205" a position of 5 grows to 4
    // and 7, which selects "205"; between two separators nothing is selected.
    qsizetype from = pos - start;
    qsizetype to = from;
    while (from > 0 && text.at(from - 1).isLetterOrNumber())
        --from;
    while (to < text.size() && text.at(to).isLetterOrNumber())
        ++to;
    // The anchor is set first, since setCursorPosition with keepAnchor then announces and shows
    // the finished selection.
    m_anchor = start + from;
    setCursorPosition(start + to, true);
    offerSelection();
}

void PlanEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu lives on the stack, which works because exec returns after it has closed. The
    // entries are enabled by the state at opening.
    QMenu menu(this);
    menu.addAction(menuText("&Undo"), this, &PlanEdit::undo)->setEnabled(isUndoAvailable());
    menu.addAction(menuText("&Redo"), this, &PlanEdit::redo)->setEnabled(isRedoAvailable());
    menu.addSeparator();
    menu.addAction(menuText("Cu&t"), this, &PlanEdit::cut)->setEnabled(hasSelection());
    menu.addAction(menuText("&Copy"), this, &PlanEdit::copy)->setEnabled(hasSelection());
    menu.addAction(menuText("&Paste"), this, &PlanEdit::paste)
        ->setEnabled(!QApplication::clipboard()->text().isEmpty());
    menu.addAction(menuText("Delete"), this, [this] { replaceSelection(QString(), false); })
        ->setEnabled(hasSelection());
    menu.addSeparator();
    menu.addAction(menuText("Select All"), this, &PlanEdit::selectAll)
        ->setEnabled(m_plan.size() > 0);
    menu.exec(event->globalPos());
}

void PlanEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor textColor = palette().color(group, QPalette::Text);
    const QColor highlight = palette().color(group, QPalette::Highlight);
    const QColor highlightedText = palette().color(group, QPalette::HighlightedText);
    const QFontMetrics metrics = fontMetrics();
    const int height = lineHeight();
    // Goes negative once the view is scrolled to the right, which shifts the text out on the left.
    const int left = Margin - horizontalScrollBar()->value();
    // A line of megabytes is drawn as far as the view can reach.
    const qsizetype reach = (horizontalScrollBar()->value() + viewport()->width())
            / std::max(1, metrics.horizontalAdvance(QLatin1Char('.')))
        + 1;
    const qsizetype selFrom = std::min(m_anchor, m_cursor);
    const qsizetype selTo = std::max(m_anchor, m_cursor);

    const int first = verticalScrollBar()->value();
    // Includes the line cut off at the bottom: 210 pixels at 20 per line reach from the first line
    // to the tenth after it.
    const int last = std::min(m_plan.textLineCount() - 1, first + viewport()->height() / height);
    // The position of the line being drawn is carried along in the loop, so it is looked up once
    // per paint.
    qsizetype start = first < m_plan.textLineCount() ? m_plan.lineStart(first) : 0;
    for (int line = first; line <= last; ++line) {
        const QString whole = m_plan.line(line);
        // The reach assumes characters as narrow as a dot: 600 pixels at 4 per dot give 151
        // characters, enough to fill the view.
        const QString text = whole.left(reach);
        const int y = (line - first) * height;
        const int baseline = y + metrics.ascent();
        // Set anew for each line, because a selected part leaves the highlight pen behind.
        painter.setPen(textColor);
        painter.drawText(left, baseline, text);
        // The selected part of the line, and its break as a little room.
        const qsizetype from = std::clamp<qsizetype>(selFrom - start, 0, text.size());
        const qsizetype to = std::clamp<qsizetype>(selTo - start, 0, text.size());
        // The break sits just after the last character. For a line from 10 with 5 characters it is
        // at 15, so a selection from 12 to 16 includes it and one from 12 to 15 does not.
        const bool breakSelected = selFrom <= start + whole.size() && selTo > start + whole.size();
        if (to > from || breakSelected) {
            const int x0 = left + metrics.horizontalAdvance(text.left(from));
            const QString part = text.mid(from, to - from);
            const int width = metrics.horizontalAdvance(part)
                + (breakSelected ? metrics.horizontalAdvance(QLatin1Char(' ')) : 0);
            // Covers the normal text drawn above, so the selected part has to be drawn again on
            // top.
            painter.fillRect(x0, y, width, height, highlight);
            painter.setPen(highlightedText);
            painter.drawText(x0, baseline, part);
        }
        // The position behind the last character still belongs to this line and the next line
        // starts one further, so the cursor is drawn on one line alone.
        if (m_cursorShown && hasFocus() && isEnabled() && m_cursor >= start
            && m_cursor <= start + whole.size()) {
            const int x = left
                + metrics.horizontalAdvance(
                    text.left(std::min<qsizetype>(m_cursor - start, reach)));
            painter.fillRect(x, y, 1, height, textColor);
        }
        // The one added is the line break, which the line's own text leaves out.
        start += whole.size() + 1;
    }
}

void PlanEdit::updateScrollBars()
{
    const int height = lineHeight();
    const int visible = std::max(1, viewport()->height() / height);
    // The top line can go as far as fills the view with the last lines: 100 lines with 20 visible
    // give 0 to 80.
    verticalScrollBar()->setRange(0, std::max(0, m_plan.textLineCount() - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    // The widest line by its character count; a very long one is estimated.
    const QString longest = m_plan.line(m_plan.longestLine());
    // Measuring a line of megabytes at each edit would be slow, so longer ones are taken as
    // character count times average width.
    constexpr qsizetype Measured = 4096;
    const QFontMetrics metrics = fontMetrics();
    const qint64 width = longest.size() <= Measured
        ? metrics.horizontalAdvance(longest)
        : qint64(longest.size()) * metrics.averageCharWidth();
    // The extra character width leaves room for the cursor behind the last character. The sum is
    // done in 64 bits, since a long line could overflow an int, and is then limited to a value
    // that fits one.
    const qint64 range = width + 2 * Margin + metrics.averageCharWidth() - viewport()->width();
    horizontalScrollBar()->setRange(0, int(std::clamp<qint64>(range, 0, 1 << 30)));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(std::max(1, metrics.averageCharWidth() * 2));
}

void PlanEdit::ensureCursorVisible()
{
    const int line = m_plan.lineAt(m_cursor);
    const int visible = std::max(1, viewport()->height() / lineHeight());
    QScrollBar *vertical = verticalScrollBar();
    if (line < vertical->value())
        vertical->setValue(line);
    else if (line >= vertical->value() + visible)
        vertical->setValue(line - visible + 1);
    const qsizetype start = m_plan.lineStart(line);
    const qsizetype column = std::min<qsizetype>(m_cursor - start, 4096);
    const int x = fontMetrics().horizontalAdvance(m_plan.line(line).left(column));
    QScrollBar *horizontal = horizontalScrollBar();
    const int width = viewport()->width() - 2 * Margin;
    // Scrolls just far enough to bring the cursor to the nearer edge: x = 700 in a width of 592
    // gives 109.
    if (x < horizontal->value())
        horizontal->setValue(x);
    else if (x > horizontal->value() + width)
        horizontal->setValue(x - width + 1);
}

void PlanEdit::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Both ranges depend on the size of the viewport.
    updateScrollBars();
}

void PlanEdit::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The focus is already set when this event arrives, so the check in restartBlink passes.
    restartBlink();
    viewport()->update();
}

void PlanEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The cursor needs no hiding here, as painting leaves it out without focus.
    m_blink.stop();
    viewport()->update();
}

void PlanEdit::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the line height and the text widths that the ranges are computed from.
    if (event->type() == QEvent::FontChange)
        updateScrollBars();
    // The colours come from the palette group for the enabled state, and a disabled editor shows
    // no cursor.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        viewport()->update();
}

void PlanEdit::scrollContentsBy(int, int)
{
    // Painting reads the scroll bars directly, so a repaint is enough and the distances are not
    // needed.
    viewport()->update();
}
