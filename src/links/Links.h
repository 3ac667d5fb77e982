#pragma once

#include "SerialSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSerialPort;
class QTcpSocket;

// The two links to the matrix: the serial port ComPort1 and the TCP client IdTCP.
// The object lives on the UI thread; SendToLinks may be called from any thread and is then
// carried out on the UI thread, returning once the bytes are written, so the bytes of two
// commands never interleave on a link.
//
// A link that fails while in use (device gone, peer reset) is closed at once, its state
// signals are emitted and linkFailed() is emitted once with the error text; the write that
// met the failure throws LinkLost. Data arriving over TCP is read and discarded.
// Everything except SendToLinks and writeSerial is called on the UI thread only.
class Links final : public QObject
{
    Q_OBJECT
public:
    explicit Links(QObject *parent = nullptr);
    ~Links() override;

    // Serial port.
    SerialSettings serialSettings() const;
    // Applies all values; when the port is open and its name changed, closes and reopens it
    // (serialClosed, serialOpened). Throws AppError when the reopen fails.
    void applySerialSettings(const SerialSettings &settings);
    void setPortName(const QString &name); // taken at the next open (reopens when open)
    QString portName() const;
    // Throws AppError("Unable to open com port (Error: <errno>)"); emits serialOpened.
    void openSerial();
    void closeSerial(); // emits serialClosed when it was open
    bool isSerialOpen() const;

    // TCP client. Blocks up to timeoutMs; throws AppError with the socket's error text on
    // failure. tcpConnected is emitted before it returns.
    void connectTcp(const QString &host, quint16 port, int timeoutMs = 3000);
    void disconnectTcp(); // emits tcpDisconnected when it was connected
    bool isTcpConnected() const;

    // The one sending rule: serial port if open, then TCP if connected, byte for byte,
    // nothing added; an empty s writes nothing; no open link drops it silently.
    // A write that fails closes that link, emits linkFailed once and throws LinkLost; a call
    // from another thread rethrows there what the write threw, and throws LinkLost when the
    // links were destroyed before its call could run.
    void SendToLinks(const QByteArray &s);
    // The serial port alone, without checking that it is open: throws AppError("Port Not Open").
    // Callable from any thread, like SendToLinks.
    void writeSerial(const QByteArray &s);

    // How often a link has failed in use so far; any thread may ask. An operation that sends
    // many commands compares it between sends (LinkWatch).
    quint64 failureCount() const;
    // Whether a link is open or connected; any thread may ask.
    bool anyOpen() const;

    // For tests and the benchmark.
    QSerialPort *serialPort() const;
    QTcpSocket *tcpSocket() const;

Q_SIGNALS:
    void serialOpened(); // ComPort1AfterOpen
    void serialClosed(); // ComPort1AfterClose
    void serialReceived(const QByteArray &bytes); // ComPort1RxChar: one receive event
    void tcpConnected(); // IdTCPConnected
    void tcpDisconnected(); // IdTCPDisconnected
    void linkFailed(const QString &message);

private:
    void countFailure(const QString &message);
    void sendHere(const QByteArray &s);
    void writeSerialHere(const QByteArray &s);
    // Runs work on this object's thread and returns when it is done; an AppError or LinkLost
    // it throws is thrown again on the calling thread.
    void onOwnThread(const std::function<void()> &work);

    struct Private;
    std::unique_ptr<Private> d;
};
