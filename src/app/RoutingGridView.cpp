#include "RoutingGridView.h"

#include "Gbk.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int TextRole = Qt::UserRole + 1; // the cell's GBK text

// The input menu takes the focus at each popup and gives it back when it closes; under a
// window manager its keyboard grab also takes the focus from the window and gives it back.
bool menuFocusChange(const QFocusEvent *event)
{
    return event->reason() == Qt::PopupFocusReason
        || event->reason() == Qt::ActiveWindowFocusReason;
}

// Draws a cell of the grid: its's own fill and border, then its text in two lines.
class CellDelegate final : public QStyledItemDelegate
{
public:
    explicit CellDelegate(RoutingGridView *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = (option.state & QStyle::State_Selected)
            || m_grid->isHighlighted(index.column(), index.row());
        const QPalette &pal = option.palette;
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, selected ? pal.highlight() : pal.button());
        p->setPen(pal.color(QPalette::Mid));
        p->drawRect(r.adjusted(0, 0, -1, -1));

        const auto lines = GridNumbering::splitCellText(index.data(TextRole).toByteArray());
        p->setFont(option.font);
        p->setPen(selected ? pal.color(QPalette::HighlightedText)
                           : pal.color(QPalette::ButtonText));
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        const QRect first(r.left() + 2, r.top() + 2, r.width() - 4, r.height() - 2);
        p->drawText(first, flags, Gbk::decode(lines.first));
        if (!lines.second.isEmpty()) {
            const int y = r.top() + m_grid->defaultRowHeight() - 16;
            p->drawText(QRect(r.left() + 2, y, r.width() - 4, r.bottom() - y + 1), flags,
                        Gbk::decode(lines.second));
        }
        p->restore();
    }

private:
    RoutingGridView *m_grid;
};

} // namespace

RoutingGridView::RoutingGridView(QWidget *parent)
    : QTableWidget(parent)
{
    setObjectName(QStringLiteral("StringGrid2"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new CellDelegate(this));
    setBackgroundRole(QPalette::Button);
    viewport()->setBackgroundRole(QPalette::Button);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popUpMenu(pos); });
}

void RoutingGridView::resizeGrid(int columns, int rows)
{
    clearSelection();
    setColumnCount(columns);
    setRowCount(rows);
    m_blockStart
        = {qBound(0, m_blockStart.column, columns - 1), qBound(0, m_blockStart.row, rows - 1)};
    m_blockEnd = {qBound(0, m_blockEnd.column, columns - 1), qBound(0, m_blockEnd.row, rows - 1)};
}

void RoutingGridView::setCellText(int column, int row, const QByteArray &text)
{
    QTableWidgetItem *it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, column, it);
    }
    it->setData(TextRole, text);
    it->setText(Gbk::decode(text));
}

QByteArray RoutingGridView::cellText(int column, int row) const
{
    const QTableWidgetItem *it = item(row, column);
    return it ? it->data(TextRole).toByteArray() : QByteArray();
}

void RoutingGridView::setCellSize(int width, int height)
{
    horizontalHeader()->setDefaultSectionSize(qMax(1, width));
    verticalHeader()->setDefaultSectionSize(qMax(1, height));
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, qMax(1, width));
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, qMax(1, height));
}

int RoutingGridView::defaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

GridNumbering::Cell RoutingGridView::cellNear(const QPoint &pos) const
{
    auto nearest = [](int at, int coordinate, int count) {
        if (at >= 0)
            return at;
        return coordinate < 0 ? 0 : count - 1;
    };
    return {nearest(columnAt(pos.x()), pos.x(), columnCount()),
            nearest(rowAt(pos.y()), pos.y(), rowCount())};
}

void RoutingGridView::holdBlock(int id, GridNumbering::Cell topLeft,
                                GridNumbering::Cell bottomRight)
{
    // The block is usually the selection the operator just dragged: holding it then changes
    // no cell, and repainting the whole grid would lay out the text of every cell again.
    const HeldBlock block {id, topLeft, bottomRight};
    const QRect changing = unhighlightedArea(block);
    m_heldBlocks.append(block);
    viewport()->update(changing);
}

void RoutingGridView::releaseBlock(int id)
{
    const auto held = std::find_if(m_heldBlocks.cbegin(), m_heldBlocks.cend(),
                                   [id](const HeldBlock &b) { return b.id == id; });
    if (held == m_heldBlocks.cend())
        return;
    const HeldBlock block = *held;
    m_heldBlocks.erase(held);
    viewport()->update(unhighlightedArea(block));
}

QRect RoutingGridView::unhighlightedArea(const HeldBlock &block) const
{
    QRect area;
    const int lastRow = qMin(block.bottomRight.row, rowCount() - 1);
    const int lastColumn = qMin(block.bottomRight.column, columnCount() - 1);
    for (int r = qMax(0, block.topLeft.row); r <= lastRow; ++r) {
        for (int c = qMax(0, block.topLeft.column); c <= lastColumn; ++c) {
            if (!isHighlighted(c, r))
                area |= visualRect(model()->index(r, c));
        }
    }
    return area;
}

bool RoutingGridView::inHeldBlock(int column, int row) const
{
    for (const HeldBlock &b : m_heldBlocks) {
        if (column >= b.topLeft.column && column <= b.bottomRight.column && row >= b.topLeft.row
            && row <= b.bottomRight.row)
            return true;
    }
    return false;
}

bool RoutingGridView::isHighlighted(int column, int row) const
{
    const QTableWidgetItem *it = item(row, column);
    return (it && it->isSelected()) || inHeldBlock(column, row);
}

void RoutingGridView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button marks a block. The view would let any button select the cell
    // under it, and the highlight would then show a block other than the one switched.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    if (columnCount() > 0 && rowCount() > 0)
        m_blockStart = cellNear(event->position().toPoint());
    QTableWidget::mousePressEvent(event);
}

void RoutingGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
    if (columnCount() > 0 && rowCount() > 0) {
        m_blockEnd = cellNear(event->position().toPoint());
        popUpMenu(event->position().toPoint());
    }
}

// The item view repaints every cell when it loses or gets the focus and when its window is
// activated or deactivated. The cells draw nothing that depends on either: no focus frame,
// and their colours come from the palette's current group, which the window's activation
// leaves as it is (a palette whose groups differ is repainted by QWidget itself all the
// same). So the input menu's coming and going repaints no cell.
void RoutingGridView::focusInEvent(QFocusEvent *event)
{
    if (menuFocusChange(event))
        QAbstractScrollArea::focusInEvent(event);
    else
        QTableWidget::focusInEvent(event);
}

void RoutingGridView::focusOutEvent(QFocusEvent *event)
{
    if (menuFocusChange(event))
        QAbstractScrollArea::focusOutEvent(event);
    else
        QTableWidget::focusOutEvent(event);
}

bool RoutingGridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        return QAbstractScrollArea::viewportEvent(event);
    return QTableWidget::viewportEvent(event);
}

void RoutingGridView::popUpMenu(const QPoint &viewportPos)
{
    if (m_menu)
        m_menu->popup(viewport()->mapToGlobal(viewportPos));
}
