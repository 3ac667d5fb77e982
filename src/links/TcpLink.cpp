#include "TcpLink.h"

#include "AppError.h"

namespace {

// What went wrong, for the operator: Qt's own texts are English.
QString reasonText(QAbstractSocket::SocketError error, const QString &qtText)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝（对方端口未开放）");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到主机");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("连接超时");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("网络不可达（%1）").arg(qtText);
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("对方关闭了连接");
    default:
        return qtText;
    }
}

} // namespace

TcpLink::TcpLink(QObject *parent)
    : QObject(parent)
{
    m_socket.setReadBufferSize(readBufferLimit);
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_socket.readAll(); });
    connect(&m_socket, &QTcpSocket::connected, this, &TcpLink::onConnected);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TcpLink::onSocketGone);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpLink::onSocketError);
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &TcpLink::onBytesWritten);
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &TcpLink::onConnectTimeout);
    m_writeTimer.setSingleShot(true);
    connect(&m_writeTimer, &QTimer::timeout, this, [this] {
        if (m_writeDone && !m_failurePending)
            noteFailure(QStringLiteral("%1: write timed out after %2 ms, %3 bytes unsent")
                            .arg(peer())
                            .arg(writeTimeoutMs)
                            .arg(m_socket.bytesToWrite()));
    });
}

TcpLink::~TcpLink()
{
    // The socket aborts when destroyed, after our own part is gone.
    m_socket.disconnect(this);
    if (m_writeDone)
        finishWrite(QStringLiteral("%1: connection closed").arg(peer()));
}

QString TcpLink::peer() const
{
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

void TcpLink::connectTo(const QString &host, quint16 port, int timeoutMs)
{
    if (m_connecting)
        return;
    disconnectFrom();
    m_socket.abort();
    m_failurePending = false;
    m_host = host;
    m_port = port;
    m_connecting = true;
    m_socket.setReadBufferSize(readBufferLimit);
    m_connectTimer.start(timeoutMs);
    m_socket.connectToHost(host, port);
}

void TcpLink::onConnected()
{
    if (!m_connecting)
        return;
    m_connecting = false;
    m_connectTimer.stop();
    m_up = true;
    emit connected();
}

void TcpLink::failConnect(const QString &reason)
{
    m_connecting = false;
    m_connectTimer.stop();
    // Not from inside the socket's own signal: abort there would pull it from under Qt.
    QMetaObject::invokeMethod(
        this,
        [this, message = QStringLiteral("无法连接到 %1：%2").arg(peer(), reason)] {
            if (m_up || m_connecting)
                return;
            m_socket.abort();
            emit connectFailed(message);
        },
        Qt::QueuedConnection);
}

void TcpLink::onConnectTimeout()
{
    if (m_connecting)
        failConnect(reasonText(QAbstractSocket::SocketTimeoutError, QString()));
}

void TcpLink::onSocketError()
{
    if (m_connecting) {
        failConnect(reasonText(m_socket.error(), m_socket.errorString()));
        return;
    }
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        onSocketGone();
}

void TcpLink::disconnectFrom()
{
    m_failurePending = false;
    if (m_connecting) {
        m_connecting = false;
        m_connectTimer.stop();
        m_socket.abort();
        return;
    }
    if (!m_up)
        return;
    m_up = false;
    m_writeTimer.stop();
    // A graceful close sends what is still queued and then closes on its own; the link is
    // down for us at once.
    m_socket.disconnectFromHost();
    if (m_writeDone)
        finishWrite(QStringLiteral("%1: disconnected").arg(peer()));
    emit disconnected();
}

void TcpLink::releaseAtExit()
{
    m_socket.disconnect(this);
    m_connectTimer.stop();
    m_writeTimer.stop();
    m_writeDone = nullptr;
    m_socket.abort();
}

void TcpLink::onSocketGone()
{
    if (m_up)
        noteFailure(QStringLiteral("%1: %2").arg(peer(), m_socket.errorString()));
}

void TcpLink::noteFailure(const QString &message)
{
    if (m_failurePending)
        return;
    m_failurePending = true;
    m_failure = message;
    // Never tear the socket down from inside its own signal.
    QMetaObject::invokeMethod(this, &TcpLink::settleFailure, Qt::QueuedConnection);
}

void TcpLink::settleFailure()
{
    if (!m_failurePending)
        return;
    m_failurePending = false;
    if (!m_up)
        return;
    m_up = false;
    m_writeTimer.stop();
    m_socket.abort();
    emit disconnected();
    emit failed(m_failure);
    if (m_writeDone)
        finishWrite(m_failure);
}

void TcpLink::write(const QByteArray &bytes, WriteDone done)
{
    Q_ASSERT(!m_writeDone);
    m_writeDone = std::move(done);
    if (bytes.isEmpty() || !isConnected()) {
        const QString failure
            = bytes.isEmpty() ? QString() : QStringLiteral("%1: not connected").arg(peer());
        QMetaObject::invokeMethod(
            this, [this, failure] { finishWrite(failure); }, Qt::QueuedConnection);
        return;
    }
    if (m_socket.write(bytes) != bytes.size()) {
        noteFailure(QStringLiteral("%1: %2").arg(peer(), m_socket.errorString()));
        return;
    }
    m_writeTimer.start(writeTimeoutMs);
    // The socket only buffers the bytes until the event loop sees it writable: handed over
    // now, they leave at once. Not from inside bytesWritten, where the socket goes on writing
    // by itself and would not signal a nested write.
    if (!m_inBytesWritten) {
        m_flushing = true;
        m_socket.flush();
        m_flushing = false;
    }
}

void TcpLink::onBytesWritten()
{
    if (m_flushing) {
        // Signalled from inside write(): the caller hears of it later, as always.
        QMetaObject::invokeMethod(this, &TcpLink::onBytesWritten, Qt::QueuedConnection);
        return;
    }
    if (m_writeDone && !m_failurePending && m_socket.bytesToWrite() == 0) {
        m_writeTimer.stop();
        m_inBytesWritten = true;
        finishWrite(QString());
        m_inBytesWritten = false;
    }
}

void TcpLink::finishWrite(const QString &failure)
{
    WriteDone done = std::move(m_writeDone);
    m_writeDone = nullptr;
    if (done)
        done(failure);
}
