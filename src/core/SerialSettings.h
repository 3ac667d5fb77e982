#pragma once

#include <QString>

// What the serial settings dialog edits. The enum values are those of QSerialPort, so the
// links can cast them; core itself knows nothing of serial ports.
struct SerialSettings
{
    // "COM1" names a port on Windows only; elsewhere no port is the default.
#ifdef Q_OS_WIN
    static constexpr const char *defaultPortName = "COM1";
#else
    static constexpr const char *defaultPortName = "";
#endif
    QString portName = QString::fromLatin1(defaultPortName);
    int baudRate = 9600;
    int dataBits = 8; // 5..8
    int parity = 0; // QSerialPort::Parity: 0 none, 2 even, 3 odd, 4 space, 5 mark
    int stopBits = 1; // QSerialPort::StopBits: 1 one, 3 one and a half, 2 two
    int flowControl = 0; // QSerialPort::FlowControl: 0 none, 1 hardware, 2 software

    bool operator==(const SerialSettings &o) const
    {
        return portName == o.portName && baudRate == o.baudRate && dataBits == o.dataBits
            && parity == o.parity && stopBits == o.stopBits && flowControl == o.flowControl;
    }
    bool operator!=(const SerialSettings &o) const
    {
        return !(*this == o);
    }
};
