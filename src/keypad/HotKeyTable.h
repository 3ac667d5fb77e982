#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

// One hot key: its name (whose atom is its id), its virtual-key code and its modifiers.
struct HotKeyDef
{
    const char *name;
    quint32 key;
    quint32 modifiers;
};

// What a keypad hot key does; index i of the main keys and of the numeric keypad share it,
// except at the last index (main: Alt+F4 closes the main window; keypad: Enter sends).
enum class KeypadHotKeyAction { Append, Clear, Enter };

struct KeypadHotKeyRow
{
    HotKeyDef mainKey;
    HotKeyDef numpadKey;
    KeypadHotKeyAction action;
    const char *text; // appended for Append
};

namespace HotKeyTable {
constexpr int FixedCount = 20;
constexpr int KeypadCount = 16; // per array
constexpr int CapsLockIndex = 18;
constexpr int EnterIndex = 15;

// The always-on hot keys in registration order; only CapsLock has an action.
const std::array<HotKeyDef, FixedCount> &fixedKeys();
// The keypad hot keys: index 0..15; all main keys are registered, then all numpad keys.
const std::array<KeypadHotKeyRow, KeypadCount> &keypadKeys();

// How a user names the key, for messages: "Ctrl+1", "Alt+F4", "CapsLock", "Num 5".
QString keyText(const HotKeyDef &def);
} // namespace HotKeyTable
