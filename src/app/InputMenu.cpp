#include "InputMenu.h"

#include "Gbk.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QWindow>

namespace {
QString escapeMnemonic(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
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
    // Made before the menu lays itself out for its first showing.
    connect(this, &QMenu::aboutToShow, this, &InputMenu::makeItems);
}

void InputMenu::makeItems()
{
    if (m_items[0])
        return;
    for (int n = 1; n <= Count; ++n) {
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("InputV%1").arg(n));
        action->setText(escapeMnemonic(m_texts[n - 1]));
        action->setToolTip(QString::number(n));
        action->setData(n);
        action->setCheckable(true);
        action->setVisible(m_visible[n - 1]);
        m_group->addAction(action);
        addAction(action);
        m_items[n - 1] = action;
        connect(action, &QAction::triggered, this,
                [this, n] { Q_EMIT inputChosen(hint(n), this->caption(n)); });
    }
}

QAction *InputMenu::item(int n)
{
    if (!inRange(n))
        return nullptr;
    makeItems();
    return m_items[n - 1];
}

QByteArray InputMenu::caption(int n) const
{
    return inRange(n) ? Gbk::encode(m_texts[n - 1]) : QByteArray();
}

void InputMenu::setCaption(int n, const QByteArray &caption)
{
    if (!inRange(n))
        return;
    m_texts[n - 1] = Gbk::decode(caption);
    if (QAction *a = m_items[n - 1])
        a->setText(escapeMnemonic(m_texts[n - 1]));
}

QByteArray InputMenu::hint(int n) const
{
    return inRange(n) ? QByteArray::number(n) : QByteArray();
}

void InputMenu::setItemVisible(int n, bool visible)
{
    if (!inRange(n))
        return;
    m_visible[n - 1] = visible;
    if (QAction *a = m_items[n - 1])
        a->setVisible(visible);
}

void InputMenu::showFirst(int count)
{
    for (int n = 1; n <= Count; ++n)
        setItemVisible(n, n <= count);
}

void InputMenu::showEvent(QShowEvent *event)
{
    QMenu::showEvent(event);
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

bool InputMenu::eventFilter(QObject *watched, QEvent *event)
{
    // A choice closes the menu, and Qt destroys the native window of a top-level that
    // closes: every popup would then make a new window of 256 items and a new backing
    // store. Hiding instead keeps both for the next popup.
    if (event->type() == QEvent::Close && watched == windowHandle()) {
        hide();
        return true;
    }
    return QMenu::eventFilter(watched, event);
}
