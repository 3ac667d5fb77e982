/*
 * Moves a window so that the middle of its frame meets that of the top-level window its parent
 * belongs to.
 */
#include "WindowPlacement.h"

#include <QWidget>

namespace WindowPlacement {

void centreOnParent(QWidget *window)
{
    QWidget *parent = window->parentWidget();
    if (!parent)
        return;
    const QRect outer = parent->window()->frameGeometry();
    QSize size = window->frameGeometry().size();
    if (size.isEmpty())
        size = window->size();
    window->move(outer.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace WindowPlacement
