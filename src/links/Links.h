#pragma once

#include "SerialSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSerialPort;
class QTcpSocket;

// The two links to the matrix: the serial port and the TCP client.
// The object lives on the UI thread, which never waits on a link. Commands go into one queue
// and out through the event loop, one at a time: a command is written whole to the serial
// port, then whole to the TCP link, before the next one starts, so the bytes of two commands
// never interleave or change places on a link.
//
// A call on the UI thread returns as soon as its command is queued. A call from another
// thread (a block switch, a patrol) returns once its command has been written, and throws
// when the write failed, so such a sender learns of a lost link before its next send.
//
// A link that fails while in use (device gone, peer reset) is closed at once, its state
// signals are emitted and linkFailed() is emitted once with the error text. Data arriving
// over TCP is read and discarded. Everything except SendToLinks, sendIfWanted, writeSerial,
// failureCount and anyOpen is called on the UI thread only.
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

    // TCP client. Starts a connection attempt that ends, through the event loop, with
    // tcpConnected or tcpConnectFailed(text naming the address, the port and the reason)
    // within timeoutMs. A call while an attempt runs does nothing.
    void connectTcp(const QString &host, quint16 port, int timeoutMs = 3000);
    bool isTcpConnecting() const;
    void disconnectTcp(); // emits tcpDisconnected when it was connected
    bool isTcpConnected() const;

    // For the last moments of the process: closes both links at once, dropping what is still
    // unsent, so that the port's lock file goes with the process. No signal is emitted.
    void releaseAtExit();

    // Every command goes out this way: serial port if open, then TCP if connected, byte for byte,
    // nothing added; an empty s writes nothing; no open link drops it silently. Whether a
    // link is open is looked at when the command's turn comes.
    // A write that fails closes that link and emits linkFailed once; the command then goes no
    // further. A call from another thread waits for its command and throws LinkLost when
    // its write failed or the links were destroyed before it could run.
    void SendToLinks(const QByteArray &s);
    // SendToLinks for a command that may no longer be wanted when its turn comes (a patrol
    // stopped meanwhile): `wanted` is asked on the links' thread just before the command is
    // queued there, so that a stop handled on that thread first keeps it off the wire. False
    // when it was dropped so; an empty s writes nothing but is asked about all the same.
    // `wanted` must be safe to call from the links' thread.
    bool sendIfWanted(const QByteArray &s, const std::function<bool()> &wanted);
    // The serial port alone: throws AppError("Port Not Open") when it is closed (a call from
    // another thread learns it once its turn came). Callable from any thread.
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
    void serialOpened();
    void serialClosed();
    void serialReceived(const QByteArray &bytes); // one receive event
    void tcpConnected();
    void tcpConnectFailed(const QString &message);
    void tcpDisconnected();
    void linkFailed(const QString &message);

private:
    struct Command;
    class Ticket;
    void countFailure(const QString &message);
    // Queues a command from any thread, unless `wanted` (when given) says no; from another
    // thread, waits for it. False when it was not wanted.
    bool submit(const QByteArray &s, bool serialOnly, const std::function<bool()> &wanted);
    void enqueue(Command command);
    void pump();
    void writeToTcp();
    void finishCommand(const QString &failure, bool lost);

    struct Private;
    std::unique_ptr<Private> d;
};
