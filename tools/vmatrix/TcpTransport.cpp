/*
 * Accepts local clients and gives each socket a GapFramer of its own, whose frames all leave
 * through the one frameReady signal. That signal does not say which client sent the frame.
 */
#include "TcpTransport.h"

#include "AppError.h"
#include "GapFramer.h"

#include <QHostAddress>
#include <QTcpSocket>

TcpTransport::TcpTransport(int gapMs, QObject *parent)
    : QObject(parent)
    , m_gapMs(gapMs)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpTransport::onNewConnection);
}

void TcpTransport::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        throw AppError(QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                           .arg(port)
                           .arg(m_server.errorString()));
}

void TcpTransport::onNewConnection()
{
    // One notification may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Built now and captured below, because the socket no longer knows its peer's address
        // after the disconnect.
        const QString peer
            = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        // The socket owns the framer, so both go together.
        auto *framer = new GapFramer(m_gapMs, socket);
        connect(framer, &GapFramer::frameReady, this, &TcpTransport::frameReady);
        connect(socket, &QTcpSocket::readyRead, framer,
                [socket, framer] { framer->push(socket->readAll()); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, framer, peer] {
            // A command cut off by the hang-up is still reported, then the client goes.
            framer->push(socket->readAll());
            framer->finish();
            emit clientDisconnected(peer);
            // Deletion is deferred because the socket is still emitting the signal that runs this
            // code.
            socket->deleteLater();
        });
        emit clientConnected(peer);
    }
}
