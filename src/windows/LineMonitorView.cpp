/*
 * Keeps received lines as small records that point into two shared stores, one of bytes and one of
 * characters, and paints the part in view. Both append paths end in pushLine, which records the
 * line and its offset in the plain text and starts a timer; refresh then adjusts the scroll bars
 * and repaints. Painting, copying and offset lookups get their text from slice. The scroll bars
 * count lines and cells, not pixels, so their values are the first line and cell to draw.
 */
#include "LineMonitorView.h"

#include "LineMonitorAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Room between the frame and the first character, as a text box leaves it.
constexpr int Margin = 4;
// Quick enough to look immediate, slow enough that a stream of receive events costs one
// repaint per frame and not one each.
constexpr int RefreshMs = 15;

constexpr char HexDigits[] = "0123456789ABCDEF";

// Characters that take two cells of a fixed-pitch font: the CJK and full-width ranges that
// GBK text brings.
bool isWide(char16_t c)
{
    // Surrogates fall in none of these ranges, so each half counts one cell and a pair takes two.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6);
}

int cellsOf(char16_t c)
{
    return isWide(c) ? 2 : 1;
}

// Control characters are kept in the text and drawn as blanks, so they hold their cell.
QChar drawn(char16_t c)
{
    return c < 0x20 || c == 0x7F ? QLatin1Char(' ') : QChar(c);
}

// Three bytes read as "41 42 43", 3 * 3 - 1 = 8 cells, since no blank follows the last pair. Zero
// is handled apart because the unsigned subtraction would wrap.
std::uint32_t hexCells(std::uint32_t bytes)
{
    return bytes == 0 ? 0 : bytes * 3 - 1;
}

} // namespace

LineMonitorView::LineMonitorView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Glyphs must advance by whole cells, since paintEvent places text by multiplying a column by
    // one cell width.
    f.setKerning(false);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    // Bars that stay visible keep the viewport's size fixed while ranges change, so
    // updateScrollBars cannot set off a resize that calls it again.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    updateScrollBars();
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &LineMonitorView::refresh);
    LineMonitorAccessible::install();
}

void LineMonitorView::appendHex(const QByteArray &bytes)
{
    const auto length = std::uint32_t(bytes.size());
    pushLine({m_bytes.size(), length, hexCells(length), true});
    m_bytes.insert(m_bytes.end(), bytes.cbegin(), bytes.cend());
}

void LineMonitorView::appendText(const QString &text)
{
    // CR LF is one break, a lone CR or LF is one too: the breaks a text box makes of them.
    const QChar *chars = text.constData();
    const int n = int(text.size());
    int begin = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        appendTextLine(chars + begin, i - begin);
        if (c == u'\r' && i + 1 < n && chars[i + 1] == QLatin1Char('\n'))
            ++i;
        begin = i + 1;
    }
    // The rest after the last break is pushed even when empty: "A", CR LF, "B", LF gives three
    // lines, and an empty text gives one.
    appendTextLine(chars + begin, n - begin);
}

void LineMonitorView::appendTextLine(const QChar *chars, int count)
{
    std::uint32_t cells = 0;
    for (int i = 0; i < count; ++i)
        cells += std::uint32_t(cellsOf(chars[i].unicode()));
    pushLine({m_chars.size(), std::uint32_t(count), cells, false});
    const auto *begin = reinterpret_cast<const char16_t *>(chars);
    m_chars.insert(m_chars.end(), begin, begin + count);
}

std::uint32_t LineMonitorView::textLength(const Line &line)
{
    return line.hex ? hexCells(line.length) : line.length;
}

void LineMonitorView::pushLine(const Line &line)
{
    // The extra one is the line break ahead of this line: after "AB", a line "C" starts at 3 and
    // the whole text is 4 long.
    const qint64 start = m_lines.empty() ? 0 : m_textLength + 1;
    m_lines.push_back(line);
    m_lineStarts.push_back(std::uint64_t(start));
    m_textLength = start + textLength(line);
    if (QAccessible::isActive()) {
        const qint64 at = m_lines.size() > 1 ? start - 1 : 0;
        const QString added
            = (m_lines.size() > 1 ? QStringLiteral("\n") : QString()) + lineText(m_lines.back());
        QAccessibleTextInsertEvent inserted(this, int(std::min<qint64>(at, INT_MAX)), added);
        QAccessible::updateAccessibility(&inserted);
    }
    m_widestLine = std::max(m_widestLine, line.cells);
    // A running timer is left alone; restarting it here would put off the repaint for as long as
    // lines keep coming faster than the interval.
    if (!m_refresh.isActive())
        m_refresh.start();
}

// Like a text box's append: a view at the bottom follows the new lines, one scrolled up stays.
void LineMonitorView::refresh()
{
    // Read before the range grows, or a view at the old bottom would no longer count as being
    // there.
    const bool atBottom = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    updateScrollBars();
    if (atBottom)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

QString LineMonitorView::toPlainText() const
{
    QString text;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += lineText(m_lines[i]);
    }
    return text;
}

int LineMonitorView::lineAtOffset(qint64 offset) const
{
    if (m_lines.empty())
        return -1;
    const auto after = std::upper_bound(m_lineStarts.cbegin(), m_lineStarts.cend(),
                                        std::uint64_t(std::max<qint64>(0, offset)));
    return int(after - m_lineStarts.cbegin()) - 1;
}

// Offsets are clamped to the text, and a reversed range comes out empty. For the lines "AB" and
// "C", the range 1 to 4 takes "B", then the break at 2, then "C".
QString LineMonitorView::textRange(qint64 start, qint64 end) const
{
    start = std::clamp<qint64>(start, 0, m_textLength);
    end = std::clamp<qint64>(end, start, m_textLength);
    QString text;
    for (int i = lineAtOffset(start); i >= 0 && i < lineCount(); ++i) {
        const qint64 from = lineStart(i);
        // The break before a line is the character just ahead of its start.
        if (i > 0 && from - 1 >= start && from - 1 < end)
            text += QLatin1Char('\n');
        // Tested after the break is added, since a range can end right behind it: 1 to 3 gives "B"
        // and the break.
        if (from >= end)
            break;
        const QString line = lineText(m_lines[std::size_t(i)]);
        const qint64 first = std::max<qint64>(0, start - from);
        const qint64 last = std::min<qint64>(line.size(), end - from);
        if (last > first)
            text += QStringView(line).sliced(first, last - first);
    }
    return text;
}

void LineMonitorView::scrollToLine(int line)
{
    verticalScrollBar()->setValue(line);
}

QString LineMonitorView::lineText(const Line &line) const
{
    int start = 0;
    return slice(line, 0, int(line.cells), &start, false);
}

// Cuts at whole bytes or characters, so the result may begin before firstCell and run past the
// last cell asked for; the caller places it by startCell. For hex, firstCell 4 and cellCount 5
// give bytes 1 to 3 and startCell 3.
QString LineMonitorView::slice(const Line &line, int firstCell, int cellCount, int *startCell,
                               bool forDrawing) const
{
    QString out;
    if (line.hex) {
        // Byte k takes cells 3k and 3k + 1, the blank after it cell 3k + 2.
        const std::uint32_t first = std::uint32_t(firstCell) / 3;
        const std::uint32_t last
            = std::min<std::uint32_t>(line.length, std::uint32_t(firstCell + cellCount) / 3 + 1);
        *startCell = int(first * 3);
        if (first >= last)
            return out;
        out.reserve(int(last - first) * 3);
        for (std::uint32_t k = first; k < last; ++k) {
            // As a plain char, a byte from 0x80 up could be negative and index outside HexDigits.
            const auto b = static_cast<unsigned char>(m_bytes[line.start + k]);
            if (k > first)
                out += QLatin1Char(' ');
            out += QLatin1Char(HexDigits[b >> 4]);
            out += QLatin1Char(HexDigits[b & 15]);
        }
        return out;
    }
    std::uint32_t i = 0;
    int cell = 0;
    if (line.cells == line.length) {
        // All characters narrow: the cell is the index.
        i = std::min<std::uint32_t>(line.length, std::uint32_t(firstCell));
        cell = int(i);
    } else {
        // With wide characters a column depends on all before it, so the walk starts at the line's
        // beginning. If one covers cells 2 and 3, firstCell 3 stops on it with cell at 2.
        for (; i < line.length; ++i) {
            const int w = cellsOf(m_chars[line.start + i]);
            if (cell + w > firstCell)
                break;
            cell += w;
        }
    }
    *startCell = cell;
    for (; i < line.length && cell < firstCell + cellCount; ++i) {
        const char16_t c = m_chars[line.start + i];
        out += forDrawing ? drawn(c) : QChar(c);
        cell += cellsOf(c);
    }
    return out;
}

void LineMonitorView::updateScrollBars()
{
    const QFontMetricsF fm(font());
    const QSize area = viewport()->size();
    // Whole rows only, so the last line is fully visible at the bottom: a height of 100 with a
    // spacing of 15 gives 6 rows, and 50 lines scroll from 0 to 44.
    const int rows = std::max(1, int(area.height() / fm.lineSpacing()));
    const int cols
        = std::max(1, int((area.width() - Margin) / fm.horizontalAdvance(QLatin1Char('0'))));
    verticalScrollBar()->setRange(0, std::max(0, lineCount() - rows));
    verticalScrollBar()->setPageStep(rows);
    horizontalScrollBar()->setRange(
        0, int(std::clamp<qint64>(qint64(m_widestLine) - cols, 0, INT_MAX)));
    horizontalScrollBar()->setPageStep(cols);
}

void LineMonitorView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setFont(font());
    const QFontMetricsF fm(font());
    const qreal cellWidth = fm.horizontalAdvance(QLatin1Char('0'));
    const qreal lineHeight = fm.lineSpacing();
    const int rows = int(std::ceil(viewport()->height() / lineHeight)) + 1;
    const int cols = int(std::ceil(viewport()->width() / cellWidth)) + 2;
    const int firstLine = verticalScrollBar()->value();
    const int firstCell = horizontalScrollBar()->value();
    const QPalette &pal = palette();
    p.setPen(pal.color(m_allSelected ? QPalette::HighlightedText : QPalette::Text));
    for (int r = 0; r < rows && firstLine + r < lineCount(); ++r) {
        const Line &line = m_lines[std::size_t(firstLine + r)];
        int startCell = 0;
        const QString text = slice(line, firstCell, cols, &startCell, true);
        // startCell can lie before firstCell, which moves x left so that a half-scrolled wide
        // character or hex pair shows its remaining part.
        const qreal x = Margin + (startCell - firstCell) * cellWidth;
        const qreal top = r * lineHeight;
        if (m_allSelected) {
            const qreal right = Margin
                + (qint64(line.cells) - firstCell + (r + 1 < lineCount() ? 1 : 0)) * cellWidth;
            if (right > 0)
                p.fillRect(QRectF(Margin, top, std::min<qreal>(right, viewport()->width()) - Margin,
                                  lineHeight),
                           pal.brush(QPalette::Highlight));
        }
        if (!text.isEmpty())
            p.drawText(QPointF(x, top + fm.ascent()), text);
    }
}

void LineMonitorView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A shorter viewport raises the maximum: with 50 lines, going from 10 rows to 8 moves it from
    // 40 to 42, and a view left at 40 would lose the last two lines.
    const bool atBottom = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    updateScrollBars();
    if (atBottom)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LineMonitorView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateScrollBars();
        viewport()->update();
    }
}

void LineMonitorView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void LineMonitorView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button clears the selection; a right press must leave it for the context
    // menu's Copy.
    if (m_allSelected && event->button() == Qt::LeftButton) {
        m_allSelected = false;
        viewport()->update();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void LineMonitorView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(tr("&Copy"), this, [this] { copy(); });
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(m_allSelected);
    QAction *all = menu.addAction(tr("Select All"), this, [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!m_lines.empty());
    menu.exec(event->globalPos());
}

void LineMonitorView::selectAll()
{
    // A flag and not a range: lines appended later count as selected too, until a left click
    // clears it.
    m_allSelected = true;
    viewport()->update();
}

void LineMonitorView::copy() const
{
    if (m_allSelected)
        QApplication::clipboard()->setText(toPlainText());
}
