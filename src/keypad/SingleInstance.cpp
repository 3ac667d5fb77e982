#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {
constexpr int MaxRequest = 1024;
constexpr int MaxToken = 256;
constexpr int ServeTimeoutMs = 3000;
const QByteArray ShowRequest = "show";
const QByteArray ShownReply = "shown\n";

QByteArray printable(const QByteArray &text)
{
    if (text.size() > MaxToken)
        return {};
    for (char c : text)
        if (c < 0x21 || c > 0x7e)
            return {};
    return text;
}
} // namespace

SingleInstance::SingleInstance(const QString &settingsFolder, QObject *parent)
    : QObject(parent)
    , m_folder(settingsFolder)
    , m_name(serverName(settingsFolder))
    , m_lock(settingsFolder)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &settingsFolder)
{
#ifdef Q_OS_WIN
    const QByteArray user = qEnvironmentVariable("USERDOMAIN").toUtf8() + '\\'
        + qEnvironmentVariable("USERNAME").toUtf8();
#else
    const QByteArray user = QByteArray::number(qulonglong(::getuid()));
#endif
    const QByteArray folder
        = QDir::cleanPath(QFileInfo(settingsFolder).absoluteFilePath()).toUtf8();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(user + '\n' + folder, QCryptographicHash::Sha256)
            .toHex()
            .left(24));
#ifdef Q_OS_WIN
    return QStringLiteral("Vantrelo-") + key;
#else
    // The runtime folder belongs to the user alone (mode 0700): no other user can take the
    // name first or reach the socket.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("vantrelo-") + key + QStringLiteral(".sock"));
#endif
}

QByteArray SingleInstance::activationTokenOfThisStart()
{
    for (const char *name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
        if (const QByteArray token = printable(qgetenv(name)); !token.isEmpty())
            return token;
    return {};
}

bool SingleInstance::claim(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    if (askRunningCopy(timeoutMs))
        return false;
    // Nobody answered: this may be the first copy. The lock settles a race with a copy
    // starting at the same moment.
    QDir().mkpath(m_folder);
    if (!m_lock.tryLock()) {
        // A copy holds the lock but is not listening yet: it is starting up. Ask again until
        // the time is up; either way this copy ends.
        while (clock.elapsed() < timeoutMs) {
            if (askRunningCopy(int(timeoutMs - clock.elapsed())))
                return false;
            QThread::msleep(50);
        }
        return false;
    }
    listen();
    return true;
}

bool SingleInstance::askRunningCopy(int timeoutMs)
{
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray reply;
    bool shown = false;
    connect(&socket, &QLocalSocket::connected, &loop, [&] {
        QByteArray request = ShowRequest;
        if (const QByteArray token = activationTokenOfThisStart(); !token.isEmpty())
            request += ' ' + token;
        socket.write(request + '\n');
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        reply += socket.readAll();
        if (reply.contains('\n') || reply.size() > MaxRequest) {
            shown = reply.startsWith(ShownReply);
            loop.quit();
        }
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] { loop.quit(); });
    connect(&socket, &QLocalSocket::disconnected, &loop, [&] { loop.quit(); });
    QTimer::singleShot(qMax(1, timeoutMs), &loop, [&] { loop.quit(); });
    socket.connectToServer(m_name);
    // No socket at all (the usual first start) fails at once.
    if (socket.state() != QLocalSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    socket.abort();
    return shown;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // This copy holds the lock, so a socket left behind belongs to a copy that died.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name)) {
        // The program still runs alone (the lock holds); later starts just end quietly.
        std::fprintf(stderr,
                     "Vantrelo: cannot listen on %s (%s); a second start cannot bring "
                     "this window to the front.\n",
                     qPrintable(m_name), qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

void SingleInstance::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that says nothing useful is dropped; the program never waits on it.
    QTimer::singleShot(ServeTimeoutMs, socket, [socket] { socket->abort(); });
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, request] {
        *request += socket->read(MaxRequest + 1 - request->size());
        const int end = request->indexOf('\n');
        if (end < 0) {
            if (request->size() > MaxRequest)
                socket->abort();
            return;
        }
        const QByteArray line = request->left(end);
        if (line != ShowRequest && !line.startsWith(ShowRequest + ' ')) {
            socket->abort();
            return;
        }
        const QByteArray token = printable(line.mid(ShowRequest.size() + 1));
        Q_EMIT showRequested(token);
        socket->write(ShownReply);
        socket->disconnectFromServer();
    });
}
