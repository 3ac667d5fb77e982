#pragma once

#include "HotKeyService.h"
#include "HotKeyTable.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class HotKeyHost;
class KeypadDisplay;
class Links;
class Prompts;

// The global hot keys of the keypad tab: the fixed keys held for the whole run and the
// keypad keys held while chk3 is checked, and what each press does. Runs on the UI thread.
class HotKeys final : public QObject
{
    Q_OBJECT
public:
    using ErrorLine = std::function<void(const QString &line)>;

    // errorLine receives the lines written to standard error when a fixed hot key is
    // refused or the desktop's hot keys go away; by default they go to stderr.
    HotKeys(HotKeyService &service, Links &links, Prompts &prompts, KeypadDisplay &display,
            HotKeyHost &host, QObject *parent = nullptr, ErrorLine errorLine = {});

    // Start-up: the 20 fixed hot keys in table order. A key that another program holds is
    // named on standard error and, once the event loop runs, in one message box; the
    // program goes on without it. true when all 20 are held, and where the desktop offers
    // no hot keys (nothing is registered there).
    bool RegisterFixedHotKeys();
    // The 32 keypad hot keys. Without a refused digit, letter or Enter the keypad works, and
    // the keys that could be had stay registered: true, with the refused ones (if any) in
    // `refused`. Otherwise all are released again: false, `refused` names them.
    bool RegisterKeypadHotKeys(QList<HotKeyDef> *refused = nullptr);
    void UnregisterKeypadHotKeys();
    // The hot-key box chk3 changed (by a click or by code).
    void hotKeyBoxToggled(bool checked);
    // A hot key was pressed.
    void receiveHotKey(HotKeyId id);

    HotKeyId fixedId(int index) const { return m_fixedIds.at(index); }
    HotKeyId mainKeyId(int index) const { return m_mainIds.at(index); }
    HotKeyId numpadKeyId(int index) const { return m_numpadIds.at(index); }

    // The keypad cannot compose or send without the digits, the mode letters A, V, B and
    // keypad Enter. The others have a twin (Backspace and keypad minus both clear, Space and
    // the keypad point both append "All", the keypad's / + * stand in for A V B) or, as
    // Alt+F4, do not drive the keypad at all.
    static bool isRequiredKeypadKey(int index, bool numpad);

    // The error box text when a keypad hot key the keypad needs is refused.
    static QString keypadKeyHeldMessage(const HotKeyDef &def);
    // The notice beside chk3 when the desktop keeps some keypad keys that it can do without.
    static QString keysLeftWithDesktopNotice(const QList<HotKeyDef> &defs);
    // The message box text when other programs hold fixed hot keys.
    static QString fixedKeysHeldMessage(const QList<HotKeyDef> &defs);
    // The standard-error line when a fixed hot key is refused.
    static QString fixedKeyHeldLine(const HotKeyDef &def);
    // The message and tip when the desktop's hot-key service goes away while the program runs.
    static QString serviceLostMessage();

private:
    void handleHotKey(HotKeyId id);
    void append(const char *text);
    // The refused keypad keys decide: all released with an error box, or a notice.
    void settleKeypadRefusals(const QList<HotKeyDef> &refused, bool allReleased);
    void reportHeldFixedKeys(const QList<HotKeyDef> &held);
    void keysRefusedLater(const QList<HotKeyId> &ids);
    void serviceLost();

    HotKeyService &m_service;
    Links &m_links;
    Prompts &m_prompts;
    KeypadDisplay &m_display;
    HotKeyHost &m_host;
    ErrorLine m_errorLine;
    std::array<HotKeyId, HotKeyTable::FixedCount> m_fixedIds {};
    std::array<HotKeyId, HotKeyTable::KeypadCount> m_mainIds {};
    std::array<HotKeyId, HotKeyTable::KeypadCount> m_numpadIds {};
    // What the notice beside chk3 says now, so that the operator is told once, not at every
    // CapsLock.
    QString m_notice;
    bool m_lost = false;
};
