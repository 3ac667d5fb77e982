/*
 * Presents LineMonitorView to assistive tools as read-only, multi-line text. install() registers a
 * factory with Qt, which then creates one of these objects for a matching view. Text, length and
 * selection are fetched from the view at each query, so nothing here has to be kept in step with
 * it.
 */
#include "LineMonitorAccessible.h"

#include "LineMonitorView.h"

#include <climits>

namespace {

QAccessibleInterface *lineMonitorFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("LineMonitorView") && object && object->isWidgetType())
        return new LineMonitorAccessible(static_cast<LineMonitorView *>(object));
    // A null result tells Qt that this factory does not handle the class, so others can be tried.
    return nullptr;
}

int clampToInt(qint64 v)
{
    // Qt's text interface counts in int, so a length of 3,000,000,000 is reported as
    // 2,147,483,647.
    return int(std::min<qint64>(v, INT_MAX));
}

} // namespace

LineMonitorAccessible::LineMonitorAccessible(LineMonitorView *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

void LineMonitorAccessible::install()
{
    // A static local is initialised once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(lineMonitorFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

LineMonitorView *LineMonitorAccessible::view() const
{
    return static_cast<LineMonitorView *>(widget());
}

QAccessible::State LineMonitorAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.editable = false;
    s.selectableText = true;
    return s;
}

QString LineMonitorAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return view()->toPlainText();
    return QAccessibleWidget::text(t);
}

void *LineMonitorAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The cast must come before the conversion to void *, since the text interface is a separate
    // base class and may sit at a different address within the object.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

// The view selects all or nothing.
void LineMonitorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = selectionIndex == 0 && view()->isAllSelected() ? characterCount() : 0;
}

int LineMonitorAccessible::selectionCount() const
{
    return view()->isAllSelected() ? 1 : 0;
}

void LineMonitorAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LineMonitorAccessible::removeSelection(int) { }

void LineMonitorAccessible::setSelection(int, int startOffset, int endOffset)
{
    // Only a range covering everything is honoured: with 100 characters, 0 to 100 selects all,
    // while 0 to 99 changes nothing.
    if (startOffset <= 0 && endOffset >= characterCount())
        view()->selectAll();
}

int LineMonitorAccessible::cursorPosition() const
{
    return 0;
}

void LineMonitorAccessible::setCursorPosition(int) { }

QString LineMonitorAccessible::text(int startOffset, int endOffset) const
{
    return view()->textRange(startOffset, endOffset);
}

int LineMonitorAccessible::characterCount() const
{
    return clampToInt(view()->characterCount());
}

QRect LineMonitorAccessible::characterRect(int) const
{
    return QRect();
}

int LineMonitorAccessible::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void LineMonitorAccessible::scrollToSubstring(int startIndex, int)
{
    // A negative line means there is nothing to scroll to. Only the start of the substring counts;
    // its end is ignored.
    const int line = view()->lineAtOffset(startIndex);
    if (line >= 0)
        view()->scrollToLine(line);
}

QString LineMonitorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}
