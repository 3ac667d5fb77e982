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
// Panel4 has a fixed size and is placed by the main window (placeControls centres it); chk3
// keeps to the bottom left of the tab.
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
    QWidget *keypadFrame() const;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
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
