#pragma once

#include "HotKeyService.h"
#include "HotKeyTable.h"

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

    // errorLine receives the line written to standard error when a fixed hot key is
    // refused; by default it goes to stderr.
    HotKeys(HotKeyService &service, Links &links, Prompts &prompts, KeypadDisplay &display,
            HotKeyHost &host, QObject *parent = nullptr, ErrorLine errorLine = {});

    // The atom of the name, registered as a hot key; 0 when the system refuses it.
    HotKeyId AddHotKey(const QByteArray &name, quint32 key, quint32 modifiers);

    // Start-up: the 20 fixed hot keys in table order. false at the first one refused, after
    // one line on standard error names it (the program then ends with exit code 0).
    // true without registering anything where the desktop offers no hot keys.
    bool RegisterFixedHotKeys();
    // The 32 keypad hot keys. When one is refused, those registered are released again and
    // the refused key's definition is returned through `refused`.
    bool RegisterKeypadHotKeys(HotKeyDef *refused = nullptr);
    void UnregisterKeypadHotKeys();
    // chk3 changed (by a click or by code).
    void chk3Click(bool checked);
    // A hot key was pressed.
    void WMHotKey(HotKeyId id);

    HotKeyId fixedId(int index) const { return m_fixedIds.at(index); }
    HotKeyId mainKeyId(int index) const { return m_mainIds.at(index); }
    HotKeyId numpadKeyId(int index) const { return m_numpadIds.at(index); }

    // The error box text when a keypad hot key is refused.
    static QString keypadKeyHeldMessage(const HotKeyDef &def);
    // The standard-error line when a fixed hot key is refused.
    static QString fixedKeyHeldLine(const HotKeyDef &def);

private:
    void handleHotKey(HotKeyId id);
    void append(const char *text);

    HotKeyService &m_service;
    Links &m_links;
    Prompts &m_prompts;
    KeypadDisplay &m_display;
    HotKeyHost &m_host;
    ErrorLine m_errorLine;
    std::array<HotKeyId, HotKeyTable::FixedCount> m_fixedIds {};
    std::array<HotKeyId, HotKeyTable::KeypadCount> m_mainIds {};
    std::array<HotKeyId, HotKeyTable::KeypadCount> m_numpadIds {};
};
