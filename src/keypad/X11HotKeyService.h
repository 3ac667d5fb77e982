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
    // The application's hot keys; null when the application runs on no X display. They are
    // grabbed on a connection of their own to the application's display (DISPLAY), whose
    // events the UI thread reads as soon as they arrive; only when that connection cannot be
    // made, on the application's connection, whose key events come through its native event
    // filter.
    static std::unique_ptr<X11HotKeyService> forApplication();

    // On a connection of its own (a second instance, tests): it reads its events itself.
    // Takes ownership of the connection.
    static std::unique_ptr<X11HotKeyService> connect(const char *displayName);

    ~X11HotKeyService() override;

    bool available() const override { return true; }
    HotKeyId addAtom(const QByteArray &name) override;
    bool registerHotKey(HotKeyId id, quint32 modifiers, quint32 virtualKey) override;
    void unregisterHotKey(HotKeyId id) override;
    // Every atom asked for, then every grab sent, before any answer is read: two round trips
    // for the whole list. Each name comes once in the list.
    QList<HotKeyId> registerHotKeys(const QList<HotKeyRequest> &requests) override;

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

    // The grabs of one key sent, their answers not yet read.
    struct PendingGrabs
    {
        HotKeyId id;
        QVector<Grab> grabs;
        QVector<xcb_void_cookie_t> cookies;
    };

    X11HotKeyService(xcb_connection_t *connection, int screen, bool ownConnection);
    PendingGrabs sendGrabs(HotKeyId id, quint32 modifiers, quint32 virtualKey);
    bool settleGrabs(const PendingGrabs &pending);
    void releaseGrabs(HotKeyId id);
    // After a registration: what was sent goes out, and events read with the answers are
    // handled. When a refused key was let go, the server has done so before this returns:
    // another program that asks for the key next finds it free.
    void finishRequests(bool releasedRefused);
    // Returns once the server has carried out every request sent so far.
    void waitForServer();
    void readModifierMapping();
    QVector<Grab> grabsFor(quint32 modifiers, quint32 virtualKey) const;
    QVector<quint16> lockVariants(const Grab &grab) const;
    void ungrab(const QVector<Grab> &grabs);
    // reportAtOnce: the event was read by this service itself, outside Qt's event reading, so
    // the press is reported before the function returns.
    bool handleEvent(const xcb_generic_event_t *event, bool reportAtOnce);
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
