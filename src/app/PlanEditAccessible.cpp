/*
 * Exposes the plan editor to assistive technology through Qt's accessibility framework. Once
 * install() has registered the factory, Qt asks it for an interface object, and that object
 * answers from the live widget without keeping any state of its own. Positions leaving the editor
 * are narrowed to the int offsets that the framework uses. Insertions and deletions both go
 * through replaceText(), which selects the range and then inserts over the selection, so an edit
 * also moves the cursor.
 */
#include "PlanEditAccessible.h"

#include "PlanEdit.h"

#include <algorithm>
#include <climits>

namespace {

QAccessibleInterface *planEditFactory(const QString &className, QObject *object)
{
    // The name must equal the class name in the widget's meta-object, so renaming PlanEdit means
    // changing this string too. For other classes the null result lets Qt try its remaining
    // factories.
    if (className == QLatin1String("PlanEdit") && object && object->isWidgetType())
        return new PlanEditAccessible(static_cast<PlanEdit *>(object));
    return nullptr;
}

int clampToInt(qint64 v)
{
    // Without the limits a position of 3000000000 would wrap in an int; here it becomes INT_MAX,
    // and -1 becomes 0.
    return int(std::clamp<qint64>(v, 0, INT_MAX));
}

} // namespace

PlanEditAccessible::PlanEditAccessible(PlanEdit *edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

void PlanEditAccessible::install()
{
    // A local static is initialised once, so calling install() again does not register the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(planEditFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

PlanEdit *PlanEditAccessible::edit() const
{
    // The cast holds because the constructor accepts nothing but a PlanEdit.
    return static_cast<PlanEdit *>(widget());
}

QAccessible::State PlanEditAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    // The same condition guards replaceText(), so the reported state and the accepted edits agree.
    s.editable = edit()->isEnabled();
    s.selectableText = true;
    return s;
}

QString PlanEditAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return edit()->toPlainText();
    return QAccessibleWidget::text(t);
}

void *PlanEditAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Each interface base has its own address inside the object, and the caller casts the void
    // pointer straight back to that base. Returning plain `this` would hand out the wrong address.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

// The editor has one selection at most.
void PlanEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = clampToInt(edit()->selectionStart());
    *endOffset = clampToInt(edit()->selectionEnd());
}

int PlanEditAccessible::selectionCount() const
{
    return edit()->selectionStart() != edit()->selectionEnd() ? 1 : 0;
}

void PlanEditAccessible::addSelection(int startOffset, int endOffset)
{
    // With room for one selection, adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void PlanEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        edit()->setCursorPosition(edit()->cursorPosition());
}

void PlanEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The first call sets the fixed end, the second moves the cursor and keeps that end. Offsets 5
    // and 2 therefore select the same text as 2 and 5, with the cursor at 2.
    edit()->setCursorPosition(startOffset);
    edit()->setCursorPosition(endOffset, true);
}

int PlanEditAccessible::cursorPosition() const
{
    return clampToInt(edit()->cursorPosition());
}

void PlanEditAccessible::setCursorPosition(int position)
{
    edit()->setCursorPosition(position);
}

QString PlanEditAccessible::text(int startOffset, int endOffset) const
{
    // The start is limited first because it is the lower bound for the end. In a plan of 10
    // characters, 8 to 20 gives the last two, and 6 to 3 gives an empty string.
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, edit()->plan().size());
    const qsizetype to = std::clamp<qsizetype>(endOffset, from, edit()->plan().size());
    return edit()->plan().mid(from, to - from);
}

int PlanEditAccessible::characterCount() const
{
    return clampToInt(edit()->plan().size());
}

QRect PlanEditAccessible::characterRect(int) const
{
    return QRect();
}

int PlanEditAccessible::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void PlanEditAccessible::scrollToSubstring(int startIndex, int)
{
    edit()->setCursorPosition(startIndex);
}

QString PlanEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}

void PlanEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void PlanEditAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void PlanEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // Checked before the selection is touched, so a disabled editor keeps its cursor as well as
    // its text.
    if (!edit()->isEnabled())
        return;
    setSelection(0, startOffset, endOffset);
    edit()->insertPlainText(text);
}
