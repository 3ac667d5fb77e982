#pragma once

#include <QObject>
#include <QTcpServer>

// The matrix's network side: a server on 127.0.0.1 only. Every client gets its own framing,
// so two connections never run into one command.
class TcpTransport final : public QObject
{
    Q_OBJECT
public:
    TcpTransport(int gapMs, QObject *parent = nullptr);

    // Port 0 takes any free port. Throws AppError when the port cannot be had.
    void listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

signals:
    void frameReady(const QByteArray &frame);
    void clientConnected(const QString &peer);
    void clientDisconnected(const QString &peer);

private:
    void onNewConnection();

    QTcpServer m_server;
    int m_gapMs;
};
