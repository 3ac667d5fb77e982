#pragma once

#include "SerialSettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <functional>

// The serial port to the matrix. Lives on the UI thread; Links calls it only there.
//
// write() hands the bytes to the device at once, as far as it takes them without waiting, and
// returns; the rest go out through the event loop. The completion callback runs once all of
// them have left, or once the port failed or the write timed out. Nothing here ever waits on
// the device.
//
// QSerialPort reports an error for a read or write that merely would have blocked (errno
// EAGAIN, EINTR, or none at all), and such an error is no loss: it is cleared and the port
// goes on. A real loss (the device gone, the far end hung up) closes the port once, outside
// QSerialPort's own call stack, and names the system's error number.
class SerialLink final : public QObject
{
    Q_OBJECT
public:
    // Empty text: every byte left. Otherwise the reason the write did not complete.
    using WriteDone = std::function<void(const QString &failure)>;

    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    SerialSettings settings() const { return m_settings; }
    // Throws AppError when the port is open and a value cannot be applied to it.
    void applySettings(const SerialSettings &settings);

    // Throws AppError(SerialOpenError text); the port stays closed then.
    void open();
    void close();
    bool isOpen() const;
    // For the last moments of the process: drops what is still unsent (so that closing does
    // not wait for the line to drain) and closes, which also removes the port's lock file.
    // Nobody hears of it.
    void releaseAtExit();

    // Starts writing; done runs exactly once, later, on this thread. A failure closes the
    // port (closed(), failed()) before done hears of it. The caller checks isOpen() first.
    void write(const QByteArray &bytes, WriteDone done);

    QSerialPort *port() { return &m_port; }

Q_SIGNALS:
    void opened();
    void closed();
    void received(const QByteArray &bytes);
    void failed(const QString &message);

private:
    void onError(QSerialPort::SerialPortError error);
    void onBytesWritten();
    void onWriteTimeout();
    void readAvailable();
    void noteFailure(const QString &message);
    void settleFailure();
    void finishWrite(const QString &failure);
    bool applyLineSettings();
    int writeTimeoutMs(qsizetype bytes) const;
    QString lostText(const QString &what) const;

    QSerialPort m_port;
    SerialSettings m_settings;
    bool m_opening = false;
    int m_openErrno = 0;
    QSerialPort::SerialPortError m_openError = QSerialPort::NoError;
    bool m_failurePending = false;
    bool m_resumeQueued = false;
    bool m_inBytesWritten = false; // in our bytesWritten slot, where the next write may start
    QElapsedTimer m_spuriousClock;
    int m_spuriousCount = 0;
    QString m_failure;
    QTimer m_writeTimer;
    WriteDone m_writeDone;
};
