#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVector>

// A matrix on 127.0.0.1: accepts one connection and records what arrives, time-stamped.
class TcpPeer final : public QObject
{
    Q_OBJECT
public:
    explicit TcpPeer(QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    bool hasClient() const { return m_client != nullptr; }
    QTcpSocket *client() const { return m_client; }

    // Runs the event loop until at least `count` bytes have arrived or the time is up.
    QByteArray readAtLeast(int count, int timeoutMs);
    QByteArray received() const { return m_received; }
    void clear()
    {
        m_received.clear();
        m_chunks.clear();
    }

    struct Chunk
    {
        qint64 msecs;
        QByteArray bytes;
    };
    const QVector<Chunk> &chunks() const { return m_chunks; }

    // Resets the connection (the peer goes away abruptly).
    void abortClient();

private:
    QTcpServer m_server;
    QTcpSocket *m_client = nullptr;
    QByteArray m_received;
    QVector<Chunk> m_chunks;
    QElapsedTimer m_clock;
};
