/*
 * Turns the caption's carriage returns into line feeds for measuring and drawing alone; sizeHint
 * and paintEvent put the same converted text into the style option, so size and picture agree.
 */
#include "LineBreakButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

LineBreakButton::LineBreakButton(QWidget *parent)
    : QPushButton(parent)
{
}

QString LineBreakButton::shownText() const
{
    QString shown = text();
    // Pairs go first: replacing single CRs before them would turn "\r\n" into two line breaks.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QSize LineBreakButton::sizeHint() const
{
    ensurePolished();
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text = shownText();
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, opt.text);
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, textSize, this);
}

QSize LineBreakButton::minimumSizeHint() const
{
    return sizeHint();
}

void LineBreakButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text = shownText();
    p.drawControl(QStyle::CE_PushButton, opt);
}
