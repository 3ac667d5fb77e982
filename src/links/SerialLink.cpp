#include "SerialLink.h"

#include "AppError.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <cerrno>

namespace {

// QSerialPort reports no system error number, and Messages::unableToOpenPort wants one. A
// port locked by another QSerialPort fails with PermissionError before any system call on the
// device, so errno then holds whatever came before (often 2, which would read as "missing").
int openErrorNumber(QSerialPort::SerialPortError error, int savedErrno)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return savedErrno ? savedErrno : ENOENT;
    case QSerialPort::PermissionError:
        if (savedErrno == EACCES || savedErrno == EPERM || savedErrno == EBUSY)
            return savedErrno;
        return EBUSY;
    default:
        return savedErrno ? savedErrno : EIO;
    }
}

bool endsUse(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ReadError || error == QSerialPort::WriteError
        || error == QSerialPort::ResourceError;
}

#ifdef Q_OS_UNIX
// Where QSerialPort looks for a port name on Unix: a bare name lives under /dev.
QString systemLocation(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./"))
        || name.startsWith(QLatin1String("../")))
        return name;
    return QLatin1String("/dev/") + name;
}
#endif

// QSerialPort builds its error text from errno, which after a vanished device often still
// holds an older, unrelated error; the kind of failure is what is reliable.
QString lostText(const QString &portName, QSerialPort::SerialPortError error)
{
    QString what;
    switch (error) {
    case QSerialPort::ReadError:
        what = QStringLiteral("read error");
        break;
    case QSerialPort::WriteError:
        what = QStringLiteral("write error");
        break;
    case QSerialPort::ResourceError:
        what = QStringLiteral("device removed");
        break;
    case QSerialPort::TimeoutError:
        what = QStringLiteral("write timed out");
        break;
    default:
        what = QStringLiteral("write failed");
        break;
    }
    return QStringLiteral("Serial port %1 lost (%2)").arg(portName, what);
}

} // namespace

SerialLink::SerialLink(QObject *parent)
    : QObject(parent)
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = m_port.readAll();
        if (!bytes.isEmpty())
            emit received(bytes);
    });
    m_port.setPortName(m_settings.portName);
    applyLineSettings();
}

SerialLink::~SerialLink()
{
    // QSerialPort closes itself when destroyed, after our own part is gone: its last
    // signals must not reach us.
    m_port.disconnect(this);
}

bool SerialLink::applyLineSettings()
{
    bool ok = m_port.setBaudRate(m_settings.baudRate);
    ok = m_port.setDataBits(QSerialPort::DataBits(m_settings.dataBits)) && ok;
    ok = m_port.setParity(QSerialPort::Parity(m_settings.parity)) && ok;
    ok = m_port.setStopBits(QSerialPort::StopBits(m_settings.stopBits)) && ok;
    ok = m_port.setFlowControl(QSerialPort::FlowControl(m_settings.flowControl)) && ok;
    return ok;
}

void SerialLink::applySettings(const SerialSettings &settings)
{
    const bool reopen = isOpen() && settings.portName != m_settings.portName;
    if (reopen)
        close();
    m_settings = settings;
    m_port.setPortName(m_settings.portName);
    if (!applyLineSettings() && isOpen())
        throw AppError(m_port.errorString());
    if (reopen)
        open();
}

void SerialLink::open()
{
    if (isOpen())
        return;
    m_port.setPortName(m_settings.portName);
    applyLineSettings();
#ifdef Q_OS_UNIX
    // QSerialPort takes its lock file before it looks at the device, so a missing port that
    // another process is trying at the same moment would read as "in use".
    const QFileInfo device(systemLocation(m_settings.portName));
    if (!device.exists() || device.isDir())
        throw AppError(Messages::unableToOpenPort(ENOENT));
#endif
    m_failurePending = false;
    m_openErrno = 0;
    m_openError = QSerialPort::NoError;
    m_opening = true;
    errno = 0;
    const bool ok = m_port.open(QIODevice::ReadWrite);
    if (!ok && m_openError == QSerialPort::NoError) {
        m_openErrno = errno;
        m_openError = m_port.error();
    }
    if (ok) {
        // The matrix needs no modem lines; a pseudo-terminal refuses these, which is harmless.
        m_port.setDataTerminalReady(false);
        if (m_port.flowControl() != QSerialPort::HardwareControl)
            m_port.setRequestToSend(false);
    }
    m_opening = false;
    if (!ok) {
        m_port.clearError();
        throw AppError(Messages::unableToOpenPort(openErrorNumber(m_openError, m_openErrno)));
    }
    m_port.clearError();
    emit opened();
}

void SerialLink::close()
{
    m_failurePending = false;
    if (!m_port.isOpen())
        return;
    m_port.close();
    m_port.clearError();
    emit closed();
}

bool SerialLink::isOpen() const
{
    return m_port.isOpen() && !m_failurePending;
}

void SerialLink::onError(QSerialPort::SerialPortError error)
{
    if (m_opening) {
        // errno still belongs to the failed system call here; the last error is the one
        // that made open() give up.
        if (error != QSerialPort::NoError) {
            m_openErrno = errno;
            m_openError = error;
        }
        return;
    }
    // close() on a closed port reports NotOpenError: closing again here would recurse.
    if (!endsUse(error) || !m_port.isOpen())
        return;
    noteFailure(lostText(m_settings.portName, error));
}

void SerialLink::noteFailure(const QString &message)
{
    if (m_failurePending)
        return;
    m_failurePending = true;
    m_failure = message;
    if (!m_writing)
        QMetaObject::invokeMethod(this, &SerialLink::settleFailure, Qt::QueuedConnection);
}

void SerialLink::settleFailure()
{
    if (!m_failurePending)
        return;
    m_failurePending = false;
    if (m_port.isOpen()) {
        m_port.close();
        m_port.clearError();
    }
    emit closed();
    emit failed(m_failure);
}

int SerialLink::writeTimeoutMs(qsizetype bytes) const
{
    // Room for the bytes to leave at the line rate twice over, plus a fixed margin.
    const qint64 bytesPerSecond = qMax<qint64>(1, m_settings.baudRate / 10);
    return int(qMin<qint64>(3000 + qint64(bytes) * 2000 / bytesPerSecond, 600000));
}

void SerialLink::write(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !isOpen())
        return;
    m_writing = true;
    if (m_port.write(bytes) != bytes.size())
        noteFailure(lostText(m_settings.portName, m_port.error()));
    QDeadlineTimer deadline(writeTimeoutMs(bytes.size()));
    while (!m_failurePending && m_port.bytesToWrite() > 0) {
        // False means timed out or failed; either way the bytes did not all leave.
        if (!m_port.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            noteFailure(lostText(m_settings.portName, m_port.error()));
    }
    m_writing = false;
    if (m_failurePending) {
        const QString message = m_failure;
        settleFailure();
        throw LinkLost(message);
    }
}
