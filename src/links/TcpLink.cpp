#include "TcpLink.h"

#include "AppError.h"

#include <QDeadlineTimer>

namespace {
// Loopback and a LAN take milliseconds; a peer that accepts nothing for this long is gone.
constexpr int writeTimeoutMs = 5000;
constexpr int closeTimeoutMs = 1000;
} // namespace

TcpLink::TcpLink(QObject *parent)
    : QObject(parent)
{
    m_socket.setReadBufferSize(readBufferLimit);
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_socket.readAll(); });
    connect(&m_socket, &QTcpSocket::disconnected, this, &TcpLink::onSocketGone);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            onSocketGone();
    });
}

TcpLink::~TcpLink()
{
    // The socket aborts when destroyed, after our own part is gone.
    m_socket.disconnect(this);
}

void TcpLink::connectTo(const QString &host, quint16 port, int timeoutMs)
{
    disconnectFrom();
    m_socket.abort();
    m_failurePending = false;
    m_socket.setReadBufferSize(readBufferLimit);
    m_socket.connectToHost(host, port);
    if (!m_socket.waitForConnected(timeoutMs)) {
        const QString message = m_socket.errorString();
        m_socket.abort();
        throw AppError(message);
    }
    m_up = true;
    emit connected();
}

void TcpLink::disconnectFrom()
{
    m_failurePending = false;
    if (!m_up)
        return;
    m_up = false;
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState
        && !m_socket.waitForDisconnected(closeTimeoutMs))
        m_socket.abort();
    emit disconnected();
}

void TcpLink::onSocketGone()
{
    if (m_up)
        noteFailure(m_socket.errorString());
}

void TcpLink::noteFailure(const QString &message)
{
    if (m_failurePending)
        return;
    m_failurePending = true;
    m_failure = message;
    // Never tear the socket down from inside its own signal; the write path settles itself.
    if (!m_writing)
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
    m_socket.abort();
    emit disconnected();
    emit failed(m_failure);
}

void TcpLink::write(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !isConnected())
        return;
    m_writing = true;
    if (m_socket.write(bytes) != bytes.size())
        noteFailure(m_socket.errorString());
    m_socket.flush();
    QDeadlineTimer deadline(writeTimeoutMs);
    while (!m_failurePending && m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            noteFailure(m_socket.errorString());
    }
    m_writing = false;
    if (m_failurePending) {
        const QString message = m_failure;
        settleFailure();
        throw LinkLost(message);
    }
}
