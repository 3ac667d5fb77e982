/*
 * Binds the registered hot keys through asynchronous calls to the GlobalShortcuts portal and turns
 * its signals into those of HotKeyService. registerHotKey collects keys in m_pending; bindPending
 * moves them into m_sessions, createSession asks for a session, and requestAnswered then calls
 * bindShortcuts and sorts out which keys were granted. Sessions may be removed while calls are in
 * progress, so replies find theirs by token, request path or handle, not by a kept index or
 * reference. Once the portal leaves the bus, m_lost stays set and nothing more is registered.
 */
#include "PortalHotKeyService.h"

#include "PortalShortcut.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

namespace {
const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// CreateSession and BindShortcuts deliver their outcome in the Response signal of a request
// object, not in the method's own reply.
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// The desktop entry's name: newer portals know programs outside a sandbox by it.
const QString AppId = QStringLiteral("vantrelo");
} // namespace

std::unique_ptr<PortalHotKeyService> PortalHotKeyService::forSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !offeredOn(bus))
        return nullptr;
    return std::make_unique<PortalHotKeyService>(bus);
}

bool PortalHotKeyService::offeredOn(const QDBusConnection &bus, int timeoutMs)
{
    // The portal exports only the interfaces a desktop backend implements.
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << Interface << QStringLiteral("version");
    // A bus without the portal answers with an error message, and a value that is no number
    // converts to 0; both give false.
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().first().value<QDBusVariant>().variant().toUInt() >= 1;
}

PortalHotKeyService::PortalHotKeyService(const QDBusConnection &bus)
    : m_bus(bus)
    , m_watcher(std::make_unique<QDBusServiceWatcher>(Service, bus,
                                                      QDBusServiceWatcher::WatchForUnregistration))
{
    PortalShortcuts::registerTypes();
    // The portal's sessions end with its process, so losing the bus name loses the keys.
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { portalGone(); });
    m_bus.connect(Service, Path, Interface, QStringLiteral("Activated"), this,
                  SLOT(shortcutActivated(QDBusMessage)));
    // The empty path matches any object, because session paths are not known yet; sessionClosed
    // picks out our own by handle.
    m_bus.connect(Service, QString(), SessionInterface, QStringLiteral("Closed"), this,
                  SLOT(sessionClosed(QDBusMessage)));
    QDBusMessage reg = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.host.portal.Registry"),
        QStringLiteral("Register"));
    reg << AppId << QVariantMap();
    // Older portals do not have the registry; they know the program without it.
    m_bus.asyncCall(reg);
}

PortalHotKeyService::~PortalHotKeyService()
{
    // The bus connection can outlive this object, so the sessions are closed explicitly; one that
    // has no handle yet is skipped by closeSession.
    for (Session &session : m_sessions)
        closeSession(session);
}

HotKeyId PortalHotKeyService::addAtom(const QByteArray &name)
{
    if (name.isEmpty())
        return 0;
    if (const auto it = m_ids.constFind(name); it != m_ids.cend())
        return *it;
    // Names are never removed, so ids do not repeat: the first two names get 1 and 2, and asking
    // for the first again gives 1. 0 is kept for "no id", which is also what m_ids.value() gives
    // for an unknown name.
    const HotKeyId id = HotKeyId(m_ids.size() + 1);
    m_ids.insert(name, id);
    m_names.insert(id, name);
    return id;
}

QString PortalHotKeyService::triggerFor(quint32 modifiers, quint32 vk)
{
    QString key;
    // Virtual keys of digits and letters equal their character codes; letters are named in lower
    // case, so 'Q' gives 81 - 65 + 97 = 113, 'q'.
    if (vk >= '0' && vk <= '9')
        key = QChar(char16_t(vk));
    else if (vk >= 'A' && vk <= 'Z')
        key = QChar(char16_t(vk - 'A' + 'a'));
    else if (vk >= VirtualKey::Numpad0 && vk <= VirtualKey::Numpad0 + 9)
        key = QStringLiteral("KP_%1").arg(vk - VirtualKey::Numpad0);
    else {
        switch (vk) {
        case VirtualKey::Back:
            key = QStringLiteral("BackSpace");
            break;
        case VirtualKey::Return:
            // Both Enter keys are this one virtual key; a trigger names a single key, and the
            // program's Enter hot key belongs to the numeric keypad.
            key = QStringLiteral("KP_Enter");
            break;
        case VirtualKey::Capital:
            key = QStringLiteral("Caps_Lock");
            break;
        case VirtualKey::Space:
            key = QStringLiteral("space");
            break;
        case VirtualKey::Multiply:
            key = QStringLiteral("KP_Multiply");
            break;
        case VirtualKey::Add:
            key = QStringLiteral("KP_Add");
            break;
        case VirtualKey::Subtract:
            key = QStringLiteral("KP_Subtract");
            break;
        case VirtualKey::Decimal:
            key = QStringLiteral("KP_Decimal");
            break;
        case VirtualKey::Divide:
            key = QStringLiteral("KP_Divide");
            break;
        case VirtualKey::F4:
            key = QStringLiteral("F4");
            break;
        case VirtualKey::NumLock:
            key = QStringLiteral("Num_Lock");
            break;
        default:
            // Without a key name the modifiers are dropped too; registerHotKey takes the empty
            // trigger as a refusal.
            return {};
        }
    }
    // The modifiers come in a fixed order whatever the flags' values: Shift and Control with 'Q'
    // give "CTRL+SHIFT+q".
    QString trigger;
    if (modifiers & HotKeyMod::Control)
        trigger += QStringLiteral("CTRL+");
    if (modifiers & HotKeyMod::Alt)
        trigger += QStringLiteral("ALT+");
    if (modifiers & HotKeyMod::Shift)
        trigger += QStringLiteral("SHIFT+");
    if (modifiers & HotKeyMod::Win)
        trigger += QStringLiteral("LOGO+");
    return trigger + key;
}

bool PortalHotKeyService::registerHotKey(HotKeyId id, quint32 modifiers, quint32 virtualKey)
{
    const QString trigger = triggerFor(modifiers, virtualKey);
    // An id must come from addAtom and can be registered once until it is released or refused.
    if (m_lost || !m_names.contains(id) || m_registered.contains(id) || trigger.isEmpty())
        return false;
    // Accepted for now: whether the desktop gives the key is known only once the user has
    // answered; a key declined then is reported by hotKeysRefused.
    m_registered << id;
    m_pending.ids << id;
    m_pending.triggers.insert(id, trigger);
    // One timer serves the keys registered before it fires: three calls in a row leave three ids
    // in m_pending and lead to one bindPending.
    if (!m_bindQueued) {
        m_bindQueued = true;
        QTimer::singleShot(0, this, &PortalHotKeyService::bindPending);
    }
    return true;
}

void PortalHotKeyService::unregisterHotKey(HotKeyId id)
{
    // An id that was refused earlier is no longer in the list, so releasing it again does nothing.
    if (!m_registered.removeOne(id))
        return;
    // If this empties m_pending, the queued bindPending finds no ids and starts no session.
    m_pending.ids.removeOne(id);
    // Runs backwards because dropSession shifts the entries behind the removed one.
    for (int i = m_sessions.size() - 1; i >= 0; --i) {
        Session &session = m_sessions[i];
        // While other keys remain, the session stays open and the portal still has this shortcut;
        // shortcutActivated ignores it because its id is gone from the session.
        if (!session.ids.removeOne(id) || !session.ids.isEmpty())
            continue;
        // A session still being created is closed once the portal says which it is.
        if (!session.handle.isEmpty()) {
            closeSession(session);
            dropSession(i);
        }
    }
}

void PortalHotKeyService::bindPending()
{
    // Cleared before the early return, or later registrations would never queue another bind.
    m_bindQueued = false;
    if (m_lost || m_pending.ids.isEmpty())
        return;
    Session session = m_pending;
    // Emptied so that keys registered from now on go into a new session; a session's shortcuts can
    // be bound just once.
    m_pending = Session();
    session.token = newToken();
    m_sessions << session;
    // Passes the stored entry, not the local copy, since the request path written there must be
    // found by requestAnswered.
    createSession(m_sessions.last());
}

QString PortalHotKeyService::newToken()
{
    // The counter is never reset, so a late answer cannot match a newer request. The first session
    // takes vantrelo1 for itself, vantrelo2 for its CreateSession request and, if no other session
    // starts meanwhile, vantrelo3 for BindShortcuts.
    return QStringLiteral("vantrelo%1").arg(++m_tokens);
}

QString PortalHotKeyService::requestPath(const QString &token) const
{
    // The portal builds a request's path from the caller's unique bus name and the token, so it
    // can be worked out ahead: ":1.42" with "vantrelo2" ends in "request/1_42/vantrelo2".
    QString sender = m_bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0)
        .replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

bool PortalHotKeyService::watchRequest(Session &session, const QString &token)
{
    // Watched before the call, so that an answer cannot come before we listen.
    session.requestPath = requestPath(token);
    return m_bus.connect(Service, session.requestPath, RequestInterface, QStringLiteral("Response"),
                         this, SLOT(requestAnswered(QDBusMessage)));
}

void PortalHotKeyService::createSession(Session &session)
{
    const QString token = newToken();
    watchRequest(session, token);
    QDBusMessage call
        = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CreateSession"));
    // The first token names the request object, the second the session that it creates.
    call << QVariantMap {{QStringLiteral("handle_token"), token},
                         {QStringLiteral("session_handle_token"), session.token}};
    // The callback takes the token by value: by the time the reply comes, the entry may have moved
    // or gone.
    const QString sessionToken = session.token;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, sessionToken] {
        watcher->deleteLater();
        for (int i = 0; i < m_sessions.size(); ++i) {
            // A successful reply needs no action here, as the outcome comes through
            // requestAnswered.
            if (m_sessions[i].token != sessionToken || !watcher->isError())
                continue;
            refuse(m_sessions[i], m_sessions[i].ids);
            dropSession(i);
            return;
        }
    });
}

// Needs a session whose handle is set. The request path of CreateSession is replaced by that of
// the new request.
void PortalHotKeyService::bindShortcuts(Session &session)
{
    const QString token = newToken();
    watchRequest(session, token);
    PortalShortcutList shortcuts;
    for (HotKeyId id : std::as_const(session.ids)) {
        const QString trigger = session.triggers.value(id);
        // The portal gets the name as the shortcut's id; requestAnswered and shortcutActivated
        // turn it back into a HotKeyId through m_ids, so the Latin-1 conversion must be the same
        // both ways.
        shortcuts << PortalShortcut {
            QString::fromLatin1(m_names.value(id)),
            {{QStringLiteral("description"), QStringLiteral("Vantrelo: %1").arg(trigger)},
             {QStringLiteral("preferred_trigger"), trigger}}};
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(session.handle)) << QVariant::fromValue(shortcuts)
         << QString() << QVariantMap {{QStringLiteral("handle_token"), token}};
    const QString sessionToken = session.token;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, sessionToken] {
        watcher->deleteLater();
        for (int i = 0; i < m_sessions.size(); ++i) {
            if (m_sessions[i].token != sessionToken || !watcher->isError())
                continue;
            refuse(m_sessions[i], m_sessions[i].ids);
            // Unlike after a failed CreateSession, the portal has a session here, which has to be
            // closed before its handle is forgotten.
            closeSession(m_sessions[i]);
            dropSession(i);
            return;
        }
    });
}

void PortalHotKeyService::closeSession(Session &session)
{
    // Without a handle there is no object to call, and after portalGone there is no portal. The
    // entry itself stays in m_sessions until dropSession.
    if (session.handle.isEmpty() || m_lost)
        return;
    m_bus.asyncCall(QDBusMessage::createMethodCall(Service, session.handle, SessionInterface,
                                                   QStringLiteral("Close")));
}

void PortalHotKeyService::dropSession(int index)
{
    // A path is still set when the request has not been answered; its watch ends with the session.
    // References and later indexes into m_sessions are invalid after the removal.
    const QString path = m_sessions[index].requestPath;
    if (!path.isEmpty())
        m_bus.disconnect(Service, path, RequestInterface, QStringLiteral("Response"), this,
                         SLOT(requestAnswered(QDBusMessage)));
    m_sessions.removeAt(index);
}

void PortalHotKeyService::refuse(Session &session, const QList<HotKeyId> &ids)
{
    QList<HotKeyId> refused;
    for (HotKeyId id : ids) {
        session.ids.removeOne(id);
        // An id is reported only if it was still registered; taking it out lets the key be
        // registered again.
        if (m_registered.removeOne(id))
            refused << id;
    }
    // Reported from the event loop: the receiver releases keys, which changes the sessions.
    if (!refused.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, refused] { Q_EMIT hotKeysRefused(refused); }, Qt::QueuedConnection);
}

int PortalHotKeyService::sessionOfRequest(const QString &path) const
{
    for (int i = 0; i < m_sessions.size(); ++i)
        if (m_sessions[i].requestPath == path)
            return i;
    return -1;
}

int PortalHotKeyService::sessionOfHandle(const QString &handle) const
{
    // Sessions still being created have an empty handle, so an empty argument must not match them.
    for (int i = 0; i < m_sessions.size(); ++i)
        if (!handle.isEmpty() && m_sessions[i].handle == handle)
            return i;
    return -1;
}

void PortalHotKeyService::requestAnswered(const QDBusMessage &message)
{
    // This slot serves both kinds of request: the path tells which session is meant, and an empty
    // handle tells that CreateSession is the one answered.
    const int index = sessionOfRequest(message.path());
    const QList<QVariant> args = message.arguments();
    if (index < 0 || args.size() < 2)
        return;
    // A request answers once. Clearing the path as well keeps dropSession from disconnecting it
    // again and leaves room for the next request.
    m_bus.disconnect(Service, message.path(), RequestInterface, QStringLiteral("Response"), this,
                     SLOT(requestAnswered(QDBusMessage)));
    Session &session = m_sessions[index];
    session.requestPath.clear();
    const uint response = args.at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(args.at(1));

    if (session.handle.isEmpty()) {
        // CreateSession answered. The handle is a string (an old mistake the portal keeps).
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        // Accepts an object path as well as a string, so either type of handle works.
        session.handle = handle.canConvert<QDBusObjectPath>()
            ? handle.value<QDBusObjectPath>().path()
            : handle.toString();
        if (response != 0 || session.handle.isEmpty()) {
            session.handle.clear();
            refuse(session, session.ids);
            dropSession(index);
        } else if (session.ids.isEmpty()) {
            // The keys were released while the session was being created; unregisterHotKey had no
            // handle to close then and left it to this step.
            closeSession(session);
            dropSession(index);
        } else {
            bindShortcuts(session);
        }
        // The entry may be gone by now, so nothing below may use the reference.
        return;
    }

    // BindShortcuts answered: what the user accepted; the others count as refused.
    if (response != 0) {
        refuse(session, session.ids);
        closeSession(session);
        dropSession(index);
        return;
    }
    QList<HotKeyId> bound;
    // A name that is not ours adds id 0, which no session holds. With keys 1, 2 and 3 asked for
    // and 1 and 3 in the answer, key 2 is declined and the session goes on with the other two.
    for (const PortalShortcut &s :
         PortalShortcuts::fromVariant(results.value(QStringLiteral("shortcuts"))))
        bound << m_ids.value(s.id.toLatin1());
    QList<HotKeyId> declined;
    for (HotKeyId id : std::as_const(session.ids))
        if (!bound.contains(id))
            declined << id;
    session.bound = true;
    refuse(session, declined);
    // With no key accepted, the session has no further use and is closed.
    if (m_sessions[index].ids.isEmpty()) {
        closeSession(m_sessions[index]);
        dropSession(index);
    }
}

void PortalHotKeyService::shortcutActivated(const QDBusMessage &message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2)
        return;
    // The signal carries the session's handle first and the shortcut's id second; activations of
    // sessions not in our list are ignored.
    const int index = sessionOfHandle(args.at(0).value<QDBusObjectPath>().path());
    if (index < 0)
        return;
    const HotKeyId id = m_ids.value(args.at(1).toString().toLatin1());
    // The portal may still report a key released on our side, so the session's own list decides.
    if (id != 0 && m_sessions[index].ids.contains(id))
        QMetaObject::invokeMethod(
            this, [this, id] { Q_EMIT hotKeyPressed(id); }, Qt::QueuedConnection);
}

void PortalHotKeyService::sessionClosed(const QDBusMessage &message)
{
    // The desktop ended a session of ours (the user revoked it): its keys are gone.
    const int index = sessionOfHandle(message.path());
    // Nothing is sent back on this path, since the portal has already ended the session.
    if (index < 0)
        return;
    refuse(m_sessions[index], m_sessions[index].ids);
    dropSession(index);
}

void PortalHotKeyService::portalGone()
{
    if (m_lost)
        return;
    // Nothing resets this flag: available() stays false and registerHotKey refuses, even if the
    // portal returns to the bus.
    m_lost = true;
    m_sessions.clear();
    m_registered.clear();
    // A bind that is still queued then finds nothing to do.
    m_pending = Session();
    // Emitted last and directly, so the receiver already sees the emptied state and may call back
    // into this object.
    Q_EMIT serviceLost();
}
