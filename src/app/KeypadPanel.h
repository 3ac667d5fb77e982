#pragma once

#include "HotKeyHost.h"
#include "KeypadDisplay.h"

#include <QWidget>

#include <memory>

class HotKeyService;
class HotKeys;
class KeypadLogic;
class Links;
class Prompts;
class QAbstractButton;
class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;

// The content of the tab "模拟键盘" (TabSheet2): the keypad Panel4 and the check box chk3.
// Panel4 has a fixed size and stays centred in the tab; chk3 keeps to the bottom left of it.
//
// The hot keys work from start-up on, with chk3 and the display's text. The keypad's widgets
// are built when the tab is first shown: until then the display's text is kept here, and the
// built display shows it.
//
// The keys' panel codes are their hints: each key holds its code in the dynamic property
// "hint" and has no tool tip, so the code is never shown. The radio buttons show their hints
// as tool tips.
class KeypadPanel final : public QWidget, private KeypadDisplay, private HotKeyHost
{
    Q_OBJECT
public:
    KeypadPanel(Links &links, Prompts &prompts, HotKeyService &hotKeys, QWidget *mainWindow,
                QWidget *parent = nullptr);
    ~KeypadPanel() override;

    // Start-up: the fixed hot keys. false when another program holds some of them: they are
    // named on standard error and in one message box, and the program goes on without them.
    bool RegisterFixedHotKeys();
    // Panel4; nullptr until the tab is first shown.
    QWidget *keypadFrame() const;
    // What the display Panel3 shows, or will show once it is built.
    QString displayText() const;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildKeypad();
    // Panel4's size, the same before it is built as after.
    static QSize keypadSize();
    void showOnDisplay(const QString &text);
    void placeKeypad();
    void pressKey(QAbstractButton *key);
    void usePanelCodes();
    void useComposedKeys();
    void setPanelKeysEnabled(bool enabled);
    void placeHotKeyBox();

    // KeypadDisplay
    QByteArray text() const override;
    void setText(const QByteArray &text) override;
    // HotKeyHost
    bool isHotKeyBoxChecked() const override;
    void setHotKeyBoxChecked(bool checked) override;
    void closeMainWindow() override;
    void setHotKeyNotice(const QString &text) override;
    void disableHotKeyBox(const QString &reason) override;

    Prompts &m_prompts;
    QWidget *m_mainWindow;
    QString m_unbuiltDisplayText; // the display's text while it is not built
    QFrame *m_keypadFrame = nullptr;
    QLabel *m_display = nullptr;
    QRadioButton *m_panelModeButton = nullptr;
    QRadioButton *m_composedModeButton = nullptr;
    QCheckBox *m_hotKeyBox = nullptr;
    QLabel *m_hotKeyNotice = nullptr;
    QList<QAbstractButton *> m_panelOnlyKeys;
    std::unique_ptr<KeypadLogic> m_logic;
    std::unique_ptr<HotKeys> m_hotKeys;
};
