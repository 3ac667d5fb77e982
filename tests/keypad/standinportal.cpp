// A stand-in for the desktop's GlobalShortcuts portal on a private session bus, following the
// portal's published D-Bus interface (version 1): CreateSession and BindShortcuts answer
// through org.freedesktop.portal.Request::Response on the request path the caller chose,
// sessions are objects with Close and Closed, and Activated reports a shortcut.
//
// Lines on standard input steer it as a user and a desktop would:
//   decline <id>...  the next BindShortcuts leaves these shortcuts out (the user declined)
//   cancel           the next BindShortcuts is cancelled (response 1)
//   activate <id>    the shortcut's trigger is pressed
//   revoke <id>      the desktop closes the session that holds the shortcut
// Lines on standard output say what the program asked:
//   ready | session <path> | bind <path> <id>=<trigger>... | closed <path>

#include "PortalShortcut.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");

// Flushed after each line because standard output is fully buffered on a pipe, and the reader
// waits for these lines.
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Turns a unique bus name into an element of an object path, where colons and dots are not
// allowed: ":1.42" becomes "1_42".
QString senderElement(const QString &sender)
{
    QString s = sender;
    if (s.startsWith(QLatin1Char(':')))
        s.remove(0, 1);
    return s.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// Sends the outcome of a request as a signal 20 ms later, so it needs the event loop to run. The
// lambda holds copies, since the caller's arguments are gone by then. The callers here use 0 for
// success with results, 1 for a cancelled bind and 2 for an unknown session.
void respond(const QString &requestPath, uint response, const QVariantMap &results)
{
    // After the method's reply, as the portal answers once the user has decided.
    QTimer::singleShot(20, [requestPath, response, results] {
        QDBusMessage signal = QDBusMessage::createSignal(
            requestPath, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        signal << response << results;
        QDBusConnection::sessionBus().send(signal);
    });
}
} // namespace

// One session, exported on the bus at its own path. The portal fills ids with the shortcuts it
// granted, and activate and revoke find their session through that list.
class StandInSession final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    StandInSession(const QString &path, QObject *parent)
        : QObject(parent)
        , m_path(path)
    {
    }
    QString path() const { return m_path; }
    QStringList ids;

public Q_SLOTS:
    // Called over the bus by the program. The path is withdrawn at once, but deletion waits for
    // the event loop because this slot is still running on the object.
    void Close()
    {
        say(QStringLiteral("closed ") + m_path);
        QDBusConnection::sessionBus().unregisterObject(m_path);
        deleteLater();
    }

Q_SIGNALS:
    // Declared as part of the exported interface; a revoke builds and sends the signal as a
    // message itself.
    void Closed(const QVariantMap &details);

private:
    QString m_path;
};

// Bus calls arrive in the slots and steering lines in command(), and the two meet in the members.
// decline and cancel are only remembered until the next BindShortcuts, while activate and revoke
// act at once on a session that holds the shortcut.
class StandInPortal final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    uint version() const { return 1; }

    void command(const QByteArray &line)
    {
        const QList<QByteArray> words = line.trimmed().split(' ');
        // value() gives an empty array for a missing word, so an empty line matches no verb and is
        // ignored.
        const QByteArray verb = words.value(0);
        if (verb == "decline") {
            for (int i = 1; i < words.size(); ++i)
                m_declined.insert(QString::fromLatin1(words[i]));
        } else if (verb == "cancel") {
            m_cancel = true;
        } else if (verb == "activate" || verb == "revoke") {
            StandInSession *session = holding(QString::fromLatin1(words.value(1)));
            // A shortcut that no session holds, because it was never bound, was declined or was
            // cancelled, is answered with an "unknown" line instead of a signal.
            if (!session)
                return say(QStringLiteral("unknown ") + QString::fromLatin1(words.value(1)));
            if (verb == "revoke") {
                QDBusMessage closed = QDBusMessage::createSignal(
                    session->path(), QStringLiteral("org.freedesktop.portal.Session"),
                    QStringLiteral("Closed"));
                closed << QVariantMap();
                QDBusConnection::sessionBus().send(closed);
                QDBusConnection::sessionBus().unregisterObject(session->path());
                session->deleteLater();
                return;
            }
            // One activate stands for a full press and release. The clock advances for each
            // signal, so the first activate carries the timestamps 1001 and 1002.
            for (const char *name : {"Activated", "Deactivated"}) {
                QDBusMessage signal = QDBusMessage::createSignal(
                    Path, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                    QString::fromLatin1(name));
                signal << QVariant::fromValue(QDBusObjectPath(session->path()))
                       << QString::fromLatin1(words.value(1)) << qulonglong(++m_clock)
                       << QVariantMap();
                QDBusConnection::sessionBus().send(signal);
            }
        }
    }

public Q_SLOTS:
    // The returned path only names the request; the result follows in its Response signal. Both
    // paths are built from the caller's name and tokens: sender ":1.42" with handle_token "t1"
    // gives a request path ending in "/request/1_42/t1", which the caller can work out and listen
    // on before it calls.
    QDBusObjectPath CreateSession(const QVariantMap &options)
    {
        const QString sender = senderElement(message().service());
        const QString request
            = QStringLiteral("%1/request/%2/%3")
                  .arg(Path, sender, options.value(QStringLiteral("handle_token")).toString());
        const QString path
            = QStringLiteral("%1/session/%2/%3")
                  .arg(Path, sender,
                       options.value(QStringLiteral("session_handle_token")).toString());
        auto *session = new StandInSession(path, this);
        QDBusConnection::sessionBus().registerObject(
            path, session, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        // The list holds guarded pointers; the portal owns the session as its parent.
        m_sessions << session;
        say(QStringLiteral("session ") + path);
        // The handle comes back as a string, as the published interface says.
        respond(request, 0, {{QStringLiteral("session_handle"), path}});
        return QDBusObjectPath(request);
    }

    // Reports every requested shortcut on standard output but grants only those not declined.
    // After "decline b", a request for a and b prints both, while the response and the session's
    // ids contain just a.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath &sessionHandle,
                                  const PortalShortcutList &shortcuts, const QString &,
                                  const QVariantMap &options)
    {
        const QString request = QStringLiteral("%1/request/%2/%3")
                                    .arg(Path, senderElement(message().service()),
                                         options.value(QStringLiteral("handle_token")).toString());
        QStringList line {QStringLiteral("bind"), sessionHandle.path()};
        PortalShortcutList bound;
        StandInSession *session = nullptr;
        for (StandInSession *s : std::as_const(m_sessions))
            if (s && s->path() == sessionHandle.path())
                session = s;
        for (const PortalShortcut &s : shortcuts) {
            line << s.id + QLatin1Char('=')
                    + s.properties.value(QStringLiteral("preferred_trigger")).toString();
            if (m_declined.contains(s.id))
                continue;
            // The answer repeats the preferred trigger as the trigger description, as if the
            // desktop had assigned the key that was asked for.
            bound << PortalShortcut {
                s.id,
                {{QStringLiteral("description"), s.properties.value(QStringLiteral("description"))},
                 {QStringLiteral("trigger_description"),
                  s.properties.value(QStringLiteral("preferred_trigger"))}}};
            if (session)
                session->ids << s.id;
        }
        say(line.join(QLatin1Char(' ')));
        // The loop above has already added the ids, so a cancelled bind has to clear them again,
        // or a later activate would still find the session.
        if (m_cancel || !session) {
            if (session)
                session->ids.clear();
            respond(request, m_cancel ? 1 : 2, {});
        } else {
            respond(request, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
        }
        // Both instructions are spent by one call, whatever its outcome, so the next bind starts
        // afresh.
        m_cancel = false;
        m_declined.clear();
        return QDBusObjectPath(request);
    }

Q_SIGNALS:
    void Activated(const QDBusObjectPath &session_handle, const QString &shortcut_id,
                   qulonglong timestamp, const QVariantMap &options);
    void Deactivated(const QDBusObjectPath &session_handle, const QString &shortcut_id,
                     qulonglong timestamp, const QVariantMap &options);
    void ShortcutsChanged(const QDBusObjectPath &session_handle,
                          const PortalShortcutList &shortcuts);

private:
    // Returns the first session that has the id, or null. Entries whose session has been deleted
    // read as null and are skipped.
    StandInSession *holding(const QString &id) const
    {
        for (StandInSession *s : std::as_const(m_sessions))
            if (s && s->ids.contains(id))
                return s;
        return nullptr;
    }

    // Entries are not removed when a session goes; QPointer turns them null instead.
    QList<QPointer<StandInSession>> m_sessions;
    QSet<QString> m_declined;
    bool m_cancel = false;
    qulonglong m_clock = 1000;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // QtDBus can marshal the shortcut list only once its type is registered, so this comes before
    // the object is exported.
    PortalShortcuts::registerTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "standinportal: no session bus\n");
        return 1;
    }
    StandInPortal portal;
    // The object is exported before the name is taken, so a client that sees the name appear finds
    // the interface already there.
    if (!bus.registerObject(Path, &portal,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                | QDBusConnection::ExportAllProperties)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "standinportal: cannot take the portal's name: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &portal, [&] {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input or a read error ends the process, so the controlling side can stop it by
        // closing the pipe.
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, int(n));
        int end;
        // A read may end in the middle of a line or bring several. With "activate a", a newline
        // and "rev" in the buffer, one command runs and "rev" stays until its rest arrives.
        while ((end = pending.indexOf('\n')) >= 0) {
            portal.command(pending.left(end));
            pending.remove(0, end + 1);
        }
    });
    // Printed only after the name is held, so whoever waits for this line can start the program
    // under test.
    say(QStringLiteral("ready"));
    return app.exec();
}

#include "standinportal.moc"
