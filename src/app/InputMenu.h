#pragma once

#include <QByteArray>
#include <QMenu>
#include <QString>

#include <array>

class QAction;
class QActionGroup;

// The popup menu PM2 of the routing grid: the hidden item "修改输入显示名称" at index 0, then
// the radio items InputV1..InputV256. An item's caption is the HD input's display name (GBK),
// its hint the input number sent in commands. Captions are shown as they are: an "&" in a
// name is not taken as an accelerator mark.
//
// The menu holds the captions and which items show; the 256 actions are made when the menu
// first opens (or an item is first asked for), so a start that never opens it builds none.
class InputMenu final : public QMenu
{
    Q_OBJECT
public:
    explicit InputMenu(QWidget *parent = nullptr);

    static constexpr int Count = 256;

    // Start-up: the 256 items, all hidden, captions from `captionOf(n)`.
    template<typename CaptionOf> void createItems(CaptionOf captionOf)
    {
        for (int n = 1; n <= Count; ++n)
            setCaption(n, captionOf(n));
    }

    // The action of item n (n = 1..256, nullptr outside); the items are made on the first call.
    QAction *item(int n);
    QByteArray caption(int n) const;
    void setCaption(int n, const QByteArray &caption);
    QByteArray hint(int n) const;
    void setItemVisible(int n, bool visible);
    // Items 1..count visible, the others hidden.
    void showFirst(int count);

Q_SIGNALS:
    // An input was chosen: its hint and caption.
    void inputChosen(const QByteArray &hint, const QByteArray &caption);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool inRange(int n) { return n >= 1 && n <= Count; }
    void makeItems();

    QAction *m_renameItem;
    QActionGroup *m_group;
    // What the items show, kept here until they exist.
    std::array<QString, Count> m_texts;
    std::array<bool, Count> m_visible {};
    std::array<QAction *, Count> m_items {}; // all null until they are made
};
