/*
 * Listens on a free loopback port and records what clients send. Accepting and reading both happen
 * in Qt signal handlers, so nothing is recorded unless the event loop runs.
 */
#include "TcpPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>

TcpPeer::TcpPeer(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            m_client = s;
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                const QByteArray b = s->readAll();
                m_received += b;
                m_chunks.push_back({m_clock.elapsed(), b});
            });
        }
    });
}

// Counts and returns everything since the last clear(), so bytes received before the call can
// satisfy it at once.
QByteArray TcpPeer::readAtLeast(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_received.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return m_received;
}

void TcpPeer::abortClient()
{
    if (m_client)
        m_client->abort();
}
