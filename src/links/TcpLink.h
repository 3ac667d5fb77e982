#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// The TCP client connection to the matrix. Lives on the UI thread.
//
// Connecting and writing go through the event loop, each with its time-out; nothing here
// waits on the socket. Nothing the matrix sends over TCP is used: it is read and dropped as
// it comes, and the read buffer is capped so that a peer that floods us stalls in TCP flow
// control instead of growing our memory.
class TcpLink final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 readBufferLimit = 1024 * 1024;
    static constexpr int writeTimeoutMs = 5000;
    // Empty text: every byte left. Otherwise the reason the write did not complete.
    using WriteDone = std::function<void(const QString &failure)>;

    explicit TcpLink(QObject *parent = nullptr);
    ~TcpLink() override;

    // Starts a connection attempt; it ends with connected() or connectFailed(text), where
    // the text names the address and port and the reason.
    void connectTo(const QString &host, quint16 port, int timeoutMs);
    bool isConnecting() const { return m_connecting; }
    void disconnectFrom();
    bool isConnected() const { return m_up && !m_failurePending; }
    // For the last moments of the process: drops the connection; nobody hears of it.
    void releaseAtExit();

    // Starts writing; done runs exactly once, later, on this thread. A failure drops the
    // connection (disconnected(), failed()) before done hears of it.
    void write(const QByteArray &bytes, WriteDone done);

    QTcpSocket *socket() { return &m_socket; }

Q_SIGNALS:
    void connected();
    void connectFailed(const QString &message);
    void disconnected();
    void failed(const QString &message);

private:
    void onConnected();
    void onSocketError();
    void onConnectTimeout();
    void failConnect(const QString &reason);
    void onSocketGone();
    void onBytesWritten();
    void noteFailure(const QString &message);
    void settleFailure();
    void finishWrite(const QString &failure);
    QString peer() const;

    QTcpSocket m_socket;
    QString m_host;
    quint16 m_port = 0;
    bool m_connecting = false;
    bool m_up = false;
    bool m_failurePending = false;
    bool m_inBytesWritten = false; // in our bytesWritten slot, where the next write may start
    bool m_flushing = false; // handing a write's bytes to the socket inside write()
    QString m_failure;
    QTimer m_connectTimer;
    QTimer m_writeTimer;
    WriteDone m_writeDone;
};
