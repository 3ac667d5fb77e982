#pragma once

#include "GridNumbering.h"

#include <QByteArray>
#include <QList>
#include <QTableWidget>

class QMenu;

// The routing grid (objectName StringGrid2): one owner-drawn cell per HD output, two text lines per
// cell, a block of cells dragged with the left button. The left release opens the input menu at the
// pointer, as does a right click (which leaves the corners as they were).
//
// A press or release outside every cell counts as the nearest cell, so a block always lies
// inside the grid.
class RoutingGridView final : public QTableWidget
{
    Q_OBJECT
public:
    explicit RoutingGridView(QWidget *parent = nullptr);

    void setInputMenu(QMenu *menu) { m_menu = menu; }

    void resizeGrid(int columns, int rows);
    void setCellText(int column, int row, const QByteArray &text); // GBK
    QByteArray cellText(int column, int row) const;
    // Default column width and row height: the main window gives each shown column and row
    // its share of the grid's size whenever the window is resized.
    void setCellSize(int width, int height);
    int defaultRowHeight() const;

    GridNumbering::Cell blockStart() const { return m_blockStart; }
    GridNumbering::Cell blockEnd() const { return m_blockEnd; }
    // The cell under a point of the viewport, or the nearest one.
    GridNumbering::Cell cellNear(const QPoint &viewportPos) const;

    // A block being switched stays highlighted until its switch ends (releaseBlock), whatever
    // the view's own selection does meanwhile. Blocks of switches that run at once are told
    // apart by `id`. The corners are the block's top left and bottom right cells.
    void holdBlock(int id, GridNumbering::Cell topLeft, GridNumbering::Cell bottomRight);
    void releaseBlock(int id);
    // Drawn in the highlight colour: in the view's selection or in a block being switched.
    bool isHighlighted(int column, int row) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void popUpMenu(const QPoint &viewportPos);

    struct HeldBlock
    {
        int id;
        GridNumbering::Cell topLeft;
        GridNumbering::Cell bottomRight;
    };
    bool inHeldBlock(int column, int row) const;
    // The area of the block's cells that are not drawn highlighted: what holding or releasing
    // the block changes on screen.
    QRect unhighlightedArea(const HeldBlock &block) const;

    QMenu *m_menu = nullptr;
    QList<HeldBlock> m_heldBlocks;
    GridNumbering::Cell m_blockStart;
    GridNumbering::Cell m_blockEnd;
};
