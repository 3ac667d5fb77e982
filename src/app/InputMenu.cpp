#include "InputMenu.h"

#include "Gbk.h"

#include <QAction>
#include <QActionGroup>

namespace {
QString escapeMnemonic(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
QString unescapeMnemonic(QString text)
{
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}
} // namespace

InputMenu::InputMenu(QWidget *parent)
    : QMenu(parent)
    , m_group(new QActionGroup(this))
{
    setObjectName(QStringLiteral("PM2"));
    m_group->setExclusive(true);
    m_renameItem = addAction(QStringLiteral("修改输入显示名称"));
    m_renameItem->setVisible(false);
}

void InputMenu::addItem(int n, const QByteArray &text)
{
    auto *action = new QAction(this);
    action->setObjectName(QStringLiteral("InputV%1").arg(n));
    action->setText(escapeMnemonic(Gbk::decode(text)));
    action->setToolTip(QString::number(n));
    action->setData(n);
    action->setCheckable(true);
    action->setVisible(false);
    m_group->addAction(action);
    addAction(action);
    m_items[n - 1] = action;
    connect(action, &QAction::triggered, this,
            [this, n] { Q_EMIT inputChosen(hint(n), this->caption(n)); });
}

QAction *InputMenu::item(int n) const
{
    return n >= 1 && n <= Count ? m_items[n - 1] : nullptr;
}

QByteArray InputMenu::caption(int n) const
{
    const QAction *a = item(n);
    return a ? Gbk::encode(unescapeMnemonic(a->text())) : QByteArray();
}

void InputMenu::setCaption(int n, const QByteArray &caption)
{
    if (QAction *a = item(n))
        a->setText(escapeMnemonic(Gbk::decode(caption)));
}

QByteArray InputMenu::hint(int n) const
{
    const QAction *a = item(n);
    return a ? a->toolTip().toLatin1() : QByteArray();
}

void InputMenu::setItemVisible(int n, bool visible)
{
    if (QAction *a = item(n))
        a->setVisible(visible);
}

void InputMenu::showFirst(int count)
{
    for (int n = 1; n <= Count; ++n)
        setItemVisible(n, n <= count);
}
