#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

// The id of a registered hot key: the atom of its name.
using HotKeyId = quint32;

// Modifier bits of a hot key, as the Windows hot-key service numbers them.
namespace HotKeyMod {
enum : quint32 { None = 0x0, Alt = 0x1, Control = 0x2, Shift = 0x4, Win = 0x8 };
} // namespace HotKeyMod

// Windows virtual-key codes of the keys the program takes. Digits and letters are their
// ASCII codes ('0'..'9', 'A'..'Z').
namespace VirtualKey {
enum : quint32 {
    Back = 0x08,
    Return = 0x0D, // both Enter keys
    Capital = 0x14,
    Space = 0x20,
    Numpad0 = 0x60, // Numpad1..Numpad9 follow
    Multiply = 0x6A,
    Add = 0x6B,
    Subtract = 0x6D,
    Decimal = 0x6E,
    Divide = 0x6F,
    F4 = 0x73,
    NumLock = 0x90,
};
} // namespace VirtualKey

// A hot key to register: the name its id is the atom of, and the combination.
struct HotKeyRequest
{
    QByteArray name;
    quint32 modifiers = HotKeyMod::None;
    quint32 virtualKey = 0;
};

// The operating system's service of system-wide hot keys. A registered hot key reaches this
// program instead of the program that has the focus; each press is reported by
// hotKeyPressed with the id it was registered under. Everything runs on the UI thread.
class HotKeyService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~HotKeyService() override = default;

    // false where the desktop offers no global hot keys (Wayland without X, offscreen).
    virtual bool available() const = 0;
    // Adds the name to the system's atom table and returns its atom (0 on failure). The
    // same name gives the same atom; atoms are never deleted.
    virtual HotKeyId addAtom(const QByteArray &name) = 0;
    // false when the system refuses: another program already holds the combination.
    virtual bool registerHotKey(HotKeyId id, quint32 modifiers, quint32 virtualKey) = 0;
    // Releases the hot key; an id never registered is ignored.
    virtual void unregisterHotKey(HotKeyId id) = 0;
    // Adds each request's atom and registers it; the ids in the order of the requests, 0 for
    // one whose atom or combination was refused. The names differ. One after the other unless
    // the service can ask for them together.
    virtual QList<HotKeyId> registerHotKeys(const QList<HotKeyRequest> &requests);

Q_SIGNALS:
    void hotKeyPressed(HotKeyId id);
    // Keys that registerHotKey accepted while the desktop was still asking the user, and that
    // the desktop then did not give (the user declined them). They are no longer registered.
    void hotKeysRefused(const QList<HotKeyId> &ids);
    // The desktop's hot-key service went away: no key is held or reported any more.
    void serviceLost();
};
