#include "SerialLink.h"

#include "AppError.h"
#include "SerialOpenError.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <termios.h>
#endif

namespace {

// QSerialPort reports no system error number. A port locked by another QSerialPort fails
// with PermissionError before any system call on the device, so errno then holds whatever
// came before (often 2, which would read as "missing"): in use is what it means.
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

// The errors by which a device says that it is gone. QSerialPort reads errno after a read
// that returned nothing too, when errno still holds whatever an earlier call left there (a
// pseudo-terminal's refused modem-line ioctl, ENOTTY): any other number says nothing about
// the device, like EAGAIN, EINTR or none at all, and the device itself is asked instead.
bool deviceGone(int savedErrno)
{
    switch (savedErrno) {
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOENT:
    case EBADF:
    case EPIPE:
        return true;
    default:
        return false;
    }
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

QString kindText(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ReadError:
        return QStringLiteral("read error");
    case QSerialPort::WriteError:
        return QStringLiteral("write error");
    case QSerialPort::ResourceError:
        return QStringLiteral("device removed");
    default:
        return QStringLiteral("write failed");
    }
}

QString errnoText(int number)
{
    return QStringLiteral("%1, errno %2")
        .arg(QString::fromLocal8Bit(std::strerror(number)))
        .arg(number);
}

// More would-block errors than this within one second are no passing condition: the port
// is treated as lost rather than left to spin.
constexpr int spuriousLimitPerSecond = 1000;

} // namespace

SerialLink::SerialLink(QObject *parent)
    : QObject(parent)
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::readAvailable);
    connect(&m_port, &QSerialPort::bytesWritten, this, &SerialLink::onBytesWritten);
    m_writeTimer.setSingleShot(true);
    connect(&m_writeTimer, &QTimer::timeout, this, &SerialLink::onWriteTimeout);
    m_port.setPortName(m_settings.portName);
    applyLineSettings();
}

SerialLink::~SerialLink()
{
    // QSerialPort closes itself when destroyed, after our own part is gone: its last
    // signals must not reach us.
    m_port.disconnect(this);
    if (m_writeDone)
        finishWrite(QStringLiteral("Serial port %1 closed").arg(m_settings.portName));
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
        throw AppError(SerialOpenError::text(m_settings.portName, ENOENT));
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
        throw AppError(
            SerialOpenError::text(m_settings.portName, openErrorNumber(m_openError, m_openErrno)));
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
    if (m_writeDone)
        finishWrite(QStringLiteral("Serial port %1 closed").arg(m_settings.portName));
    emit closed();
}

void SerialLink::releaseAtExit()
{
    m_port.disconnect(this);
    m_writeTimer.stop();
    m_writeDone = nullptr;
    if (!m_port.isOpen())
        return;
#ifdef Q_OS_UNIX
    // A real UART's close waits until its output has drained; at exit nothing is waited for.
    if (m_port.handle() >= 0)
        ::tcflush(m_port.handle(), TCIOFLUSH);
#endif
    m_port.clear();
    m_port.close();
}

bool SerialLink::isOpen() const
{
    return m_port.isOpen() && !m_failurePending;
}

QString SerialLink::lostText(const QString &what) const
{
    return QStringLiteral("Serial port %1 lost (%2)").arg(m_settings.portName, what);
}

void SerialLink::onError(QSerialPort::SerialPortError error)
{
    const int savedErrno = errno;
    if (m_opening) {
        // errno still belongs to the failed system call here; the last error is the one
        // that made open() give up.
        if (error != QSerialPort::NoError) {
            m_openErrno = savedErrno;
            m_openError = error;
        }
        return;
    }
    // close() on a closed port reports NotOpenError: closing again here would recurse.
    if (!endsUse(error) || !m_port.isOpen() || m_failurePending)
        return;
    if (!deviceGone(savedErrno)) {
#ifdef Q_OS_UNIX
        // Nothing failed, unless the device is in fact gone: a hang-up (a read that returns
        // nothing) or a removed node is a loss even when the call that noticed it said nothing.
        pollfd p {m_port.handle(), POLLIN | POLLOUT, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            const char *what = (p.revents & POLLHUP) ? "POLLHUP"
                : (p.revents & POLLERR)              ? "POLLERR"
                                                     : "POLLNVAL";
            noteFailure(
                lostText(kindText(error)
                         + QStringLiteral(": the device hung up (%1)").arg(QLatin1String(what))));
            return;
        }
        if (!QFileInfo::exists(systemLocation(m_settings.portName))) {
            noteFailure(lostText(kindText(error) + QStringLiteral(": ") + errnoText(ENOENT)));
            return;
        }
#endif
        if (!m_spuriousClock.isValid() || m_spuriousClock.elapsed() > 1000) {
            m_spuriousClock.start();
            m_spuriousCount = 0;
        }
        if (++m_spuriousCount > spuriousLimitPerSecond) {
            noteFailure(lostText(
                kindText(error)
                + QStringLiteral(": reported %1 times in one second").arg(m_spuriousCount)));
            return;
        }
        m_port.clearError();
        // QSerialPort stops watching for input after a read that would have blocked; a read
        // of our own starts it again.
        if (!m_resumeQueued) {
            m_resumeQueued = true;
            QMetaObject::invokeMethod(this, &SerialLink::readAvailable, Qt::QueuedConnection);
        }
        return;
    }
    noteFailure(lostText(kindText(error) + QStringLiteral(": ") + errnoText(savedErrno)));
}

void SerialLink::readAvailable()
{
    m_resumeQueued = false;
    if (!m_port.isOpen())
        return;
    const QByteArray bytes = m_port.readAll();
    if (!bytes.isEmpty())
        emit received(bytes);
}

void SerialLink::noteFailure(const QString &message)
{
    if (m_failurePending)
        return;
    m_failurePending = true;
    m_failure = message;
    QMetaObject::invokeMethod(this, &SerialLink::settleFailure, Qt::QueuedConnection);
}

void SerialLink::settleFailure()
{
    if (!m_failurePending)
        return;
    m_failurePending = false;
    m_writeTimer.stop();
    if (m_port.isOpen()) {
        m_port.close();
        m_port.clearError();
    }
    emit closed();
    emit failed(m_failure);
    if (m_writeDone)
        finishWrite(m_failure);
}

int SerialLink::writeTimeoutMs(qsizetype bytes) const
{
    // Room for the bytes to leave at the line rate twice over, plus a fixed margin.
    const qint64 bytesPerSecond = qMax<qint64>(1, m_settings.baudRate / 10);
    return int(qMin<qint64>(3000 + qint64(bytes) * 2000 / bytesPerSecond, 600000));
}

void SerialLink::write(const QByteArray &bytes, WriteDone done)
{
    Q_ASSERT(!m_writeDone);
    m_writeDone = std::move(done);
    if (bytes.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { finishWrite(QString()); }, Qt::QueuedConnection);
        return;
    }
    if (!isOpen()) {
        QMetaObject::invokeMethod(
            this, [this] { finishWrite(Messages::portNotOpen()); }, Qt::QueuedConnection);
        return;
    }
    if (m_port.write(bytes) != bytes.size()) {
        noteFailure(lostText(kindText(QSerialPort::WriteError) + QStringLiteral(": ")
                             + errnoText(errno ? errno : EIO)));
        return;
    }
    m_writeTimer.start(writeTimeoutMs(bytes.size()));
    // QSerialPort only buffers the bytes and writes them once the event loop sees the device
    // writable, after whatever else is waiting there (a repaint): handed to the device now,
    // they leave at once. Inside bytesWritten QSerialPort goes on writing by itself when the
    // signal returns, and a write of ours from there would lose the count of the next signal.
    // A failure here is reported through errorOccurred like any other.
    if (!m_inBytesWritten)
        m_port.flush();
}

void SerialLink::onBytesWritten()
{
    if (m_writeDone && !m_failurePending && m_port.bytesToWrite() == 0) {
        m_writeTimer.stop();
        m_inBytesWritten = true;
        finishWrite(QString());
        m_inBytesWritten = false;
    }
}

void SerialLink::onWriteTimeout()
{
    if (m_writeDone && !m_failurePending)
        noteFailure(lostText(QStringLiteral("write timed out after %1 ms, %2 bytes unsent")
                                 .arg(m_writeTimer.interval())
                                 .arg(m_port.bytesToWrite())));
}

void SerialLink::finishWrite(const QString &failure)
{
    WriteDone done = std::move(m_writeDone);
    m_writeDone = nullptr;
    if (done)
        done(failure);
}
