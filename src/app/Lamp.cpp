/*
 * Draws a round lamp from one flag; setLit stores a changed flag, schedules the repaint and then
 * emits litChanged.
 */
#include "Lamp.h"

#include <QPainter>
#include <QRadialGradient>

Lamp::Lamp(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Lamp::setLit(bool lit)
{
    if (m_lit == lit)
        return;
    m_lit = lit;
    update();
    Q_EMIT litChanged(lit);
}

QSize Lamp::sizeHint() const
{
    return {20, 20};
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels less than the shorter side leave room for the outline: at 20 x 20, side is 18,
    // the circle starts at (1, 1) and the highlight is centred at (7, 7).
    const int side = qMin(width(), height()) - 2;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor core = m_lit ? QColor(255, 40, 30) : QColor(110, 20, 20);
    const QColor rim = m_lit ? QColor(170, 0, 0) : QColor(60, 10, 10);
    QRadialGradient g(r.center() - QPointF(side / 6.0, side / 6.0), side / 1.4);
    g.setColorAt(0, m_lit ? QColor(255, 200, 190) : QColor(160, 70, 70));
    g.setColorAt(0.45, core);
    g.setColorAt(1, rim);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(g);
    p.drawEllipse(r);
}
