/*
 * Holds the two constant key tables and turns a key definition into the text shown to users.
 * HotKeys registers the rows and stores the returned ids under the same indexes, so a press leads
 * from id to index to row and its action. Positions therefore carry meaning: CapsLock must stay at
 * index 18 of the fixed table.
 */
#include "HotKeyTable.h"

#include "HotKeyService.h"

namespace {
using namespace VirtualKey;
constexpr quint32 Ctrl = HotKeyMod::Control;
constexpr quint32 Alt = HotKeyMod::Alt;
constexpr quint32 NoMod = HotKeyMod::None;

// Ctrl+9 and Ctrl+0 follow the Alt keys; the order decides which key a second copy names as
// held when it ends.
const std::array<HotKeyDef, HotKeyTable::FixedCount> s_fixed {{
    {"HOTKEY_CTRL_1", '1', Ctrl},        {"HOTKEY_CTRL_2", '2', Ctrl},
    {"HOTKEY_CTRL_3", '3', Ctrl},        {"HOTKEY_CTRL_4", '4', Ctrl},
    {"HOTKEY_CTRL_5", '5', Ctrl},        {"HOTKEY_CTRL_6", '6', Ctrl},
    {"HOTKEY_CTRL_7", '7', Ctrl},        {"HOTKEY_CTRL_8", '8', Ctrl},
    {"HOTKEY_Alt_1", '1', Alt},          {"HOTKEY_Alt_2", '2', Alt},
    {"HOTKEY_Alt_3", '3', Alt},          {"HOTKEY_Alt_4", '4', Alt},
    {"HOTKEY_Alt_5", '5', Alt},          {"HOTKEY_Alt_6", '6', Alt},
    {"HOTKEY_Alt_7", '7', Alt},          {"HOTKEY_Alt_8", '8', Alt},
    {"HOTKEY_CTRL_9", '9', Ctrl},        {"HOTKEY_CTRL_0", '0', Ctrl},
    {"HOTKEY_CapsLock", Capital, NoMod}, {"HOTKEY_NumLock", NumLock, NoMod},
}};

using A = KeypadHotKeyAction;
// Row order matters: HotKeys treats indexes 0 to 9 as the digits, 10, 11 and 13 as the letters A,
// V and B, and 15 as the Enter row. It also recognises a refused key by comparing name pointers,
// which works because a copied definition keeps the pointer from its row. The text is read only
// for Append, so the other rows leave it empty.
const std::array<KeypadHotKeyRow, HotKeyTable::KeypadCount> s_keypad {{
    {{"HOTKEY_1", '1', NoMod}, {"HOTKEY_Nun1", Numpad0 + 1, NoMod}, A::Append, "1"},
    {{"HOTKEY_2", '2', NoMod}, {"HOTKEY_Nun2", Numpad0 + 2, NoMod}, A::Append, "2"},
    {{"HOTKEY_3", '3', NoMod}, {"HOTKEY_Nun3", Numpad0 + 3, NoMod}, A::Append, "3"},
    {{"HOTKEY_4", '4', NoMod}, {"HOTKEY_Nun4", Numpad0 + 4, NoMod}, A::Append, "4"},
    {{"HOTKEY_5", '5', NoMod}, {"HOTKEY_Nun5", Numpad0 + 5, NoMod}, A::Append, "5"},
    {{"HOTKEY_6", '6', NoMod}, {"HOTKEY_Nun6", Numpad0 + 6, NoMod}, A::Append, "6"},
    {{"HOTKEY_7", '7', NoMod}, {"HOTKEY_Nun7", Numpad0 + 7, NoMod}, A::Append, "7"},
    {{"HOTKEY_8", '8', NoMod}, {"HOTKEY_Nun8", Numpad0 + 8, NoMod}, A::Append, "8"},
    {{"HOTKEY_9", '9', NoMod}, {"HOTKEY_Nun9", Numpad0 + 9, NoMod}, A::Append, "9"},
    {{"HOTKEY_0", '0', NoMod}, {"HOTKEY_Nun0", Numpad0, NoMod}, A::Append, "0"},
    {{"HOTKEY_Audio", 'A', NoMod}, {"HOTKEY_NunAudio", Divide, NoMod}, A::Append, "A"},
    {{"HOTKEY_VGA", 'V', NoMod}, {"HOTKEY_NunVGA", Add, NoMod}, A::Append, "V"},
    {{"HOTKEY_Clear", Back, NoMod}, {"HOTKEY_NunClear", Subtract, NoMod}, A::Clear, ""},
    {{"HOTKEY_AV", 'B', NoMod}, {"HOTKEY_NunAV", Multiply, NoMod}, A::Append, "B"},
    {{"HOTKEY_All", Space, NoMod}, {"HOTKEY_NunAll", Decimal, NoMod}, A::Append, "All"},
    {{"HOTKEY_Enter", F4, Alt}, {"HOTKEY_NunEnter", Return, NoMod}, A::Enter, ""},
}};

// Names a key without its modifiers. A key added to the tables without a case here shows up as a
// hex code.
QString baseKeyText(quint32 key)
{
    // These codes equal ASCII, so the cast gives the character itself. Lower-case letters must
    // stay out: 0x73 is 's' in ASCII but F4 as a key code.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return QString(QChar(char16_t(key)));
    // The keypad digits are consecutive, so 0x65 - 0x60 gives "Num 5".
    if (key >= Numpad0 && key <= Numpad0 + 9)
        return QStringLiteral("Num %1").arg(key - Numpad0);
    switch (key) {
    case Back:
        return QStringLiteral("Backspace");
    case Return:
        return QStringLiteral("Enter");
    case Capital:
        return QStringLiteral("CapsLock");
    case Space:
        return QStringLiteral("Space");
    case Multiply:
        return QStringLiteral("Num *");
    case Add:
        return QStringLiteral("Num +");
    case Subtract:
        return QStringLiteral("Num -");
    case Decimal:
        return QStringLiteral("Num .");
    case Divide:
        return QStringLiteral("Num /");
    case F4:
        return QStringLiteral("F4");
    case NumLock:
        return QStringLiteral("NumLock");
    default:
        // Only the padded digits are upper-cased, not the prefix: 0x7b gives "0x7B" and 5 gives
        // "0x05".
        return QStringLiteral("0x")
            + QString::number(key, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
}
} // namespace

namespace HotKeyTable {
const std::array<HotKeyDef, FixedCount> &fixedKeys()
{
    return s_fixed;
}

const std::array<KeypadHotKeyRow, KeypadCount> &keypadKeys()
{
    return s_keypad;
}

// Each modifier bit is tested separately, so combinations come out in the fixed order Ctrl, Alt,
// Shift, Win. F4 with Alt gives "Alt+F4", and a key without modifiers gives its bare name.
QString keyText(const HotKeyDef &def)
{
    QString text;
    if (def.modifiers & HotKeyMod::Control)
        text += QStringLiteral("Ctrl+");
    if (def.modifiers & HotKeyMod::Alt)
        text += QStringLiteral("Alt+");
    if (def.modifiers & HotKeyMod::Shift)
        text += QStringLiteral("Shift+");
    if (def.modifiers & HotKeyMod::Win)
        text += QStringLiteral("Win+");
    return text + baseKeyText(def.key);
}
} // namespace HotKeyTable
