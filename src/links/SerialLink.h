#pragma once

#include "SerialSettings.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

// ComPort1: the serial port to the matrix. Lives on the UI thread; Links calls it only there.
//
// A device that vanishes while the port is open makes QSerialPort report ReadError again and
// again (its notifier fires on every loop iteration) while isOpen() stays true, so the first
// such error closes the port. The close happens outside QSerialPort's own call stack: from a
// queued call, or in write() once QSerialPort has returned.
class SerialLink final : public QObject
{
    Q_OBJECT
public:
    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    SerialSettings settings() const { return m_settings; }
    // Throws AppError when the port is open and a value cannot be applied to it.
    void applySettings(const SerialSettings &settings);

    // Throws AppError(Messages::unableToOpenPort(errno)); the port stays closed then.
    void open();
    void close();
    bool isOpen() const;

    // Writes every byte before it returns. A failure closes the port, emits closed() and
    // failed() once, and throws LinkLost. The caller checks isOpen() first.
    void write(const QByteArray &bytes);

    QSerialPort *port() { return &m_port; }

Q_SIGNALS:
    void opened();
    void closed();
    void received(const QByteArray &bytes);
    void failed(const QString &message);

private:
    void onError(QSerialPort::SerialPortError error);
    void noteFailure(const QString &message);
    void settleFailure();
    bool applyLineSettings();
    int writeTimeoutMs(qsizetype bytes) const;

    QSerialPort m_port;
    SerialSettings m_settings;
    bool m_opening = false;
    int m_openErrno = 0;
    QSerialPort::SerialPortError m_openError = QSerialPort::NoError;
    bool m_writing = false;
    bool m_failurePending = false;
    QString m_failure;
};
