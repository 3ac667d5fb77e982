// The limit for what a block switch costs before its first cell: a Qt 6 Widgets window of the
// program's size with a plain table of side x side cells where the program's grid is, and, when
// a drag over it ends, a menu of 256 checkable inputs "1" .. "256" at the pointer, as the
// program's input menu has them. The table takes no focus, so the menu's coming and going
// repaints no cell.
//
// usage: baremenu SIDE
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>

#include <cstdlib>

namespace {
// Pops the menu up at the pointer when the left button is released over the table.
class PopupOnRelease final : public QObject
{
public:
    explicit PopupOnRelease(QMenu &menu)
        : m_menu(menu)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            m_menu.popup(QCursor::pos());
        return false;
    }

private:
    QMenu &m_menu;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int side = argc > 1 ? qBound(1, std::atoi(argv[1]), 16) : 16;
    QWidget window;
    window.resize(1024, 715);
    QTableWidget table(side, side, &window);
    // Cells where the benchmark finds the program's (vbench.py, cell_centre): 60 x 31 px in a
    // 16 x 16 grid, the first one's top left 6 px from the window's left and 157 px from its top.
    const int w = 63 * 16 / side - 3, h = 34 * 16 / side - 3;
    table.setFrameShape(QFrame::NoFrame);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.horizontalHeader()->setDefaultSectionSize(w);
    table.verticalHeader()->setDefaultSectionSize(h);
    table.setGeometry(6, 157, w * side, h * side);
    table.setFocusPolicy(Qt::NoFocus);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            table.setItem(r, c, new QTableWidgetItem(QString::number(r * side + c + 1)));

    QMenu menu(&window);
    QActionGroup group(&menu);
    for (int n = 1; n <= 256; ++n) {
        QAction *a = menu.addAction(QString::number(n));
        a->setCheckable(true);
        group.addAction(a);
    }
    PopupOnRelease popup(menu);
    table.viewport()->installEventFilter(&popup);
    window.show();
    return app.exec();
}
