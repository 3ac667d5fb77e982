#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

// IdTCP: the TCP client connection to the matrix. Lives on the UI thread.
//
// Nothing the matrix sends over TCP is used: it is read and dropped as it comes, and the read
// buffer is capped so that a peer that floods us stalls in TCP flow control instead of
// growing our memory.
class TcpLink final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 readBufferLimit = 1024 * 1024;

    explicit TcpLink(QObject *parent = nullptr);
    ~TcpLink() override;

    // Blocks up to timeoutMs; throws AppError with the socket's text on failure and stays
    // disconnected. connected() is emitted before it returns.
    void connectTo(const QString &host, quint16 port, int timeoutMs);
    void disconnectFrom();
    bool isConnected() const { return m_up && !m_failurePending; }

    // Sends every byte before it returns. A failure drops the connection, emits
    // disconnected() and failed() once, and throws LinkLost. The caller checks isConnected().
    void write(const QByteArray &bytes);

    QTcpSocket *socket() { return &m_socket; }

Q_SIGNALS:
    void connected();
    void disconnected();
    void failed(const QString &message);

private:
    void onSocketGone();
    void noteFailure(const QString &message);
    void settleFailure();

    QTcpSocket m_socket;
    bool m_up = false;
    bool m_writing = false;
    bool m_failurePending = false;
    QString m_failure;
};
