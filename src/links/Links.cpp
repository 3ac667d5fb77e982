#include "Links.h"

#include "AppError.h"
#include "SerialLink.h"
#include "TcpLink.h"

#include <QThread>

#include <atomic>

struct Links::Private
{
    SerialLink serial;
    TcpLink tcp;
    std::atomic<quint64> failures {0};
    // Mirrors of the two link states for other threads, kept by the state signals.
    std::atomic<bool> serialUp {false};
    std::atomic<bool> tcpUp {false};
};

Links::Links(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    connect(&d->serial, &SerialLink::opened, this, &Links::serialOpened);
    connect(&d->serial, &SerialLink::closed, this, &Links::serialClosed);
    connect(&d->serial, &SerialLink::received, this, &Links::serialReceived);
    connect(&d->serial, &SerialLink::failed, this, &Links::countFailure);
    connect(&d->tcp, &TcpLink::connected, this, &Links::tcpConnected);
    connect(&d->tcp, &TcpLink::disconnected, this, &Links::tcpDisconnected);
    connect(&d->tcp, &TcpLink::failed, this, &Links::countFailure);
    connect(this, &Links::serialOpened, this, [this] { d->serialUp = true; });
    connect(this, &Links::serialClosed, this, [this] { d->serialUp = false; });
    connect(this, &Links::tcpConnected, this, [this] { d->tcpUp = true; });
    connect(this, &Links::tcpDisconnected, this, [this] { d->tcpUp = false; });
}

Links::~Links()
{
    // The links close with their objects; nobody is to hear about it any more.
    d->serial.disconnect(this);
    d->tcp.disconnect(this);
}

void Links::countFailure(const QString &message)
{
    d->failures.fetch_add(1);
    Q_EMIT linkFailed(message);
}

quint64 Links::failureCount() const
{
    return d->failures.load();
}

bool Links::anyOpen() const
{
    return d->serialUp.load() || d->tcpUp.load();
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
    enum class Outcome { NotRun, Done, Failed, Lost };
    Outcome outcome = Outcome::NotRun;
    QString message;
    QMetaObject::invokeMethod(
        this,
        [&] {
            outcome = Outcome::Done;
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
    // The call is dropped unrun when the links go away first (the program is ending): the
    // bytes were not written, and the worker must stop rather than send on.
    if (outcome == Outcome::NotRun)
        throw LinkLost(QStringLiteral("The links were closed before the command was sent"));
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
