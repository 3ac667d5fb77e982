#pragma once

#include "HotKeyService.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class QDBusMessage;
class QDBusServiceWatcher;

// Global hot keys on Wayland, through the desktop's GlobalShortcuts portal on the session
// bus. The portal binds shortcuts per session, once, and may ask the user first; so the keys
// registered in one pass of the event loop become one session, bound in one call, and keys
// the user declines are reported afterwards as refused (hotKeysRefused). Releasing every key
// of a session closes it, which hands its keys back to the desktop. Ids are small numbers,
// one per name; the portal knows the shortcuts by their names.
class PortalHotKeyService final : public HotKeyService
{
    Q_OBJECT
public:
    // On the session bus; null when the bus offers no GlobalShortcuts portal.
    static std::unique_ptr<PortalHotKeyService> forSessionBus();
    // Whether the connection's bus offers the portal (asks it, waiting up to timeoutMs).
    static bool offeredOn(const QDBusConnection &bus, int timeoutMs = 3000);

    explicit PortalHotKeyService(const QDBusConnection &bus);
    ~PortalHotKeyService() override;

    bool available() const override { return !m_lost; }
    HotKeyId addAtom(const QByteArray &name) override;
    bool registerHotKey(HotKeyId id, quint32 modifiers, quint32 virtualKey) override;
    void unregisterHotKey(HotKeyId id) override;

    // The shortcut's preferred trigger in the notation of the XDG shortcut standard
    // ("CTRL+1", "ALT+F4", "Caps_Lock", "KP_Enter"); empty for a key it cannot name.
    static QString triggerFor(quint32 modifiers, quint32 virtualKey);

private Q_SLOTS:
    void requestAnswered(const QDBusMessage &message);
    void shortcutActivated(const QDBusMessage &message);
    void sessionClosed(const QDBusMessage &message);

private:
    struct Session
    {
        QString token;
        QString requestPath; // the request being answered, if any
        QString handle; // the session's object path once created
        QList<HotKeyId> ids;
        QHash<HotKeyId, QString> triggers;
        bool bound = false;
    };

    void bindPending();
    void createSession(Session &session);
    void bindShortcuts(Session &session);
    void closeSession(Session &session);
    void dropSession(int index);
    void refuse(Session &session, const QList<HotKeyId> &ids);
    QString requestPath(const QString &token) const;
    QString newToken();
    bool watchRequest(Session &session, const QString &token);
    int sessionOfRequest(const QString &path) const;
    int sessionOfHandle(const QString &handle) const;
    void portalGone();

    QDBusConnection m_bus;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    QHash<QByteArray, HotKeyId> m_ids;
    QHash<HotKeyId, QByteArray> m_names;
    QList<HotKeyId> m_registered;
    Session m_pending;
    bool m_bindQueued = false;
    QList<Session> m_sessions;
    int m_tokens = 0;
    bool m_lost = false;
};
