#pragma once

#include <QAccessibleWidget>

class LineMonitorView;

// What assistive technology reads of the received-data view: a read-only, multi-line text
// whose content is the view's lines, as a read-only text box would offer it.
class LineMonitorAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LineMonitorAccessible(LineMonitorView *view);

    // Makes the accessibility framework use this class for every LineMonitorView.
    static void install();

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    LineMonitorView *view() const;
};
