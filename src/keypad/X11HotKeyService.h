#pragma once

#include "HotKeyService.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QVector>

#include <memory>

#include <xcb/xcb.h>

class QSocketNotifier;
typedef struct _XCBKeySymbols xcb_key_symbols_t;

// Global hot keys on X11: passive key grabs on the root window. X grabs match modifiers
// exactly while Windows hot keys ignore the lock keys, so each key is grabbed with every
// combination of CapsLock and NumLock; the keypad digits and decimal point are grabbed with
// NumLock on only, as Windows knows them only then. Ids are the X atoms of the names.
class X11HotKeyService final : public HotKeyService, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // On the application's own connection; null when the application runs on no X display.
    // Key events then come through the application's native event filter.
    static std::unique_ptr<X11HotKeyService> forApplication();

    // On a connection of its own (a second instance, tests): it reads its events itself.
    // Takes ownership of the connection.
    static std::unique_ptr<X11HotKeyService> connect(const char *displayName);

    ~X11HotKeyService() override;

    bool available() const override { return true; }
    HotKeyId addAtom(const QByteArray &name) override;
    bool registerHotKey(HotKeyId id, quint32 modifiers, quint32 virtualKey) override;
    void unregisterHotKey(HotKeyId id) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    xcb_connection_t *connection() const { return m_connection; }
    quint16 numLockMask() const { return m_numLockMask; }

private:
    struct Grab
    {
        xcb_keycode_t keycode;
        quint16 modifiers; // without the lock modifiers
        bool needsNumLock;
    };

    X11HotKeyService(xcb_connection_t *connection, int screen, bool ownConnection);
    void readModifierMapping();
    QVector<Grab> grabsFor(quint32 modifiers, quint32 virtualKey) const;
    QVector<quint16> lockVariants(const Grab &grab) const;
    void ungrab(const QVector<Grab> &grabs);
    bool handleEvent(const xcb_generic_event_t *event);
    void readOwnEvents();

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    bool m_ownConnection;
    xcb_key_symbols_t *m_symbols = nullptr;
    quint16 m_numLockMask = 0;
    quint16 m_altMask = XCB_MOD_MASK_1;
    QHash<HotKeyId, QVector<Grab>> m_grabs;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
