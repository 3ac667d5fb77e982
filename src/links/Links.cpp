#include "Links.h"

#include "AppError.h"
#include "SerialLink.h"
#include "TcpLink.h"

#include <QThread>

struct Links::Private
{
    SerialLink serial;
    TcpLink tcp;
};

Links::Links(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    connect(&d->serial, &SerialLink::opened, this, &Links::serialOpened);
    connect(&d->serial, &SerialLink::closed, this, &Links::serialClosed);
    connect(&d->serial, &SerialLink::received, this, &Links::serialReceived);
    connect(&d->serial, &SerialLink::failed, this, &Links::linkFailed);
    connect(&d->tcp, &TcpLink::connected, this, &Links::tcpConnected);
    connect(&d->tcp, &TcpLink::disconnected, this, &Links::tcpDisconnected);
    connect(&d->tcp, &TcpLink::failed, this, &Links::linkFailed);
}

Links::~Links()
{
    // The links close with their objects; nobody is to hear about it any more.
    d->serial.disconnect(this);
    d->tcp.disconnect(this);
}

SerialSettings Links::serialSettings() const
{
    return d->serial.settings();
}

void Links::applySerialSettings(const SerialSettings &settings)
{
    d->serial.applySettings(settings);
}

void Links::setPortName(const QString &name)
{
    SerialSettings s = d->serial.settings();
    s.portName = name;
    d->serial.applySettings(s);
}

QString Links::portName() const
{
    return d->serial.settings().portName;
}

void Links::openSerial()
{
    d->serial.open();
}

void Links::closeSerial()
{
    d->serial.close();
}

bool Links::isSerialOpen() const
{
    return d->serial.isOpen();
}

void Links::connectTcp(const QString &host, quint16 port, int timeoutMs)
{
    d->tcp.connectTo(host, port, timeoutMs);
}

void Links::disconnectTcp()
{
    d->tcp.disconnectFrom();
}

bool Links::isTcpConnected() const
{
    return d->tcp.isConnected();
}

void Links::SendToLinks(const QByteArray &s)
{
    if (s.isEmpty())
        return;
    onOwnThread([this, &s] { sendHere(s); });
}

void Links::writeSerial(const QByteArray &s)
{
    onOwnThread([this, &s] { writeSerialHere(s); });
}

void Links::sendHere(const QByteArray &s)
{
    // A serial failure throws before TCP is tried: the caller learns of the lost link at once.
    if (d->serial.isOpen())
        d->serial.write(s);
    if (d->tcp.isConnected())
        d->tcp.write(s);
}

void Links::writeSerialHere(const QByteArray &s)
{
    if (!d->serial.isOpen())
        throw AppError(Messages::portNotOpen());
    d->serial.write(s);
}

void Links::onOwnThread(const std::function<void()> &work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    // The write runs on the links' thread while this thread waits; an exception must not
    // cross the queued call, so it comes back as its kind and text.
    enum class Outcome { Done, Failed, Lost };
    Outcome outcome = Outcome::Done;
    QString message;
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                work();
            } catch (const LinkLost &e) {
                outcome = Outcome::Lost;
                message = e.message();
            } catch (const AppError &e) {
                outcome = Outcome::Failed;
                message = e.message();
            } catch (const std::exception &e) {
                outcome = Outcome::Failed;
                message = QString::fromLocal8Bit(e.what());
            }
        },
        Qt::BlockingQueuedConnection);
    if (outcome == Outcome::Lost)
        throw LinkLost(message);
    if (outcome == Outcome::Failed)
        throw AppError(message);
}

QSerialPort *Links::serialPort() const
{
    return d->serial.port();
}

QTcpSocket *Links::tcpSocket() const
{
    return d->tcp.socket();
}
