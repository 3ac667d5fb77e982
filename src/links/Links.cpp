/*
 * Queues commands and writes them one at a time, first to the serial link and then to the TCP link
 * when both are open. The queue and both links are worked on the thread the object lives on. A
 * sender there queues its command and goes on at once; a sender on another thread posts the
 * command over and blocks on a ticket until it is settled. From enqueue, control runs through pump
 * to the link's write, whose callback leads to finishCommand, which settles the ticket and starts
 * the next command. Atomic mirrors of the link states and a failure count can be read from other
 * threads.
 */
#include "Links.h"

#include "AppError.h"
#include "SerialLink.h"
#include "TcpLink.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

// Shared by a sender on another thread, who waits on it, and the queue, which settles it.
class Links::Ticket final
{
public:
    // What the waiting sender gets: Done returns true, Dropped returns false, Failed throws
    // AppError and Lost throws LinkLost. Pending keeps it waiting.
    enum class Outcome { Pending, Done, Dropped, Failed, Lost };

    void finish(Outcome outcome, const QString &message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The first outcome stands; a later call changes nothing, so a ticket may be finished from
        // several places.
        if (m_outcome != Outcome::Pending)
            return;
        m_outcome = outcome;
        m_message = message;
        m_settled.notify_all();
    }

    // Returns once the command was written (true), dropped unsent (false) or failed; throws
    // what the sender must know.
    bool awaitAndThrow()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate also covers a ticket settled before the wait began, whose notification
        // nobody heard.
        m_settled.wait(lock, [this] { return m_outcome != Outcome::Pending; });
        if (m_outcome == Outcome::Lost)
            throw LinkLost(m_message);
        if (m_outcome == Outcome::Failed)
            throw AppError(m_message);
        return m_outcome == Outcome::Done;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_settled;
    Outcome m_outcome = Outcome::Pending;
    QString m_message;
};

struct Links::Command
{
    QByteArray bytes;
    bool serialOnly = false;
    std::shared_ptr<Ticket> ticket; // null for a sender on the UI thread
};

struct Links::Private
{
    SerialLink serial;
    TcpLink tcp;
    // Only ever rises, so comparing two readings shows whether a link failed between them.
    std::atomic<quint64> failures {0};
    // Mirrors of the two link states for other threads, kept by the state signals.
    std::atomic<bool> serialUp {false};
    std::atomic<bool> tcpUp {false};
    std::deque<Command> queue;
    Command current;
    // True from taking a command off the queue until finishCommand; current is meaningful only in
    // that time.
    bool busy = false;
    // True while the loop in pump runs, so that a nested call leaves the work to it.
    bool pumping = false;
};

namespace {
const QString closedBeforeSent
    = QStringLiteral("The links were closed before the command was sent");
}

Links::Links(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    connect(&d->serial, &SerialLink::opened, this, &Links::serialOpened);
    connect(&d->serial, &SerialLink::closed, this, &Links::serialClosed);
    connect(&d->serial, &SerialLink::received, this, &Links::serialReceived);
    connect(&d->serial, &SerialLink::failed, this, &Links::countFailure);
    connect(&d->tcp, &TcpLink::connected, this, &Links::tcpConnected);
    connect(&d->tcp, &TcpLink::connectFailed, this, &Links::tcpConnectFailed);
    connect(&d->tcp, &TcpLink::disconnected, this, &Links::tcpDisconnected);
    connect(&d->tcp, &TcpLink::failed, this, &Links::countFailure);
    // Connected here, before anyone outside can connect, so the mirrors are already up to date
    // when other direct listeners hear the same signal.
    connect(this, &Links::serialOpened, this, [this] { d->serialUp = true; });
    connect(this, &Links::serialClosed, this, [this] { d->serialUp = false; });
    connect(this, &Links::tcpConnected, this, [this] { d->tcpUp = true; });
    connect(this, &Links::tcpDisconnected, this, [this] { d->tcpUp = false; });
}

Links::~Links()
{
    // The links close with their objects; nobody is to hear about it any more, and a sender
    // still waiting learns that its command went nowhere.
    d->serial.disconnect(this);
    d->tcp.disconnect(this);
    d->serial.releaseAtExit();
    d->tcp.releaseAtExit();
    if (d->busy && d->current.ticket)
        d->current.ticket->finish(Ticket::Outcome::Lost, closedBeforeSent);
    for (const Command &c : d->queue)
        if (c.ticket)
            c.ticket->finish(Ticket::Outcome::Lost, closedBeforeSent);
    d->queue.clear();
}

void Links::releaseAtExit()
{
    // The mirrors are cleared by hand, so anyOpen is false afterwards whether or not the links
    // emit their closing signals.
    d->serial.releaseAtExit();
    d->tcp.releaseAtExit();
    d->serialUp = false;
    d->tcpUp = false;
}

void Links::countFailure(const QString &message)
{
    // Counted before the signal goes out, so a listener that reads failureCount already sees this
    // failure.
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
    // Starts from the current settings so that only the port name changes.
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

bool Links::isTcpConnecting() const
{
    return d->tcp.isConnecting();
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
    submit(s, false, {});
}

bool Links::sendIfWanted(const QByteArray &s, const std::function<bool()> &wanted)
{
    return submit(s, false, wanted);
}

void Links::writeSerial(const QByteArray &s)
{
    // A sender on this thread has no ticket, so a closed port found later in pump could not be
    // reported to it. Other threads get the same error through their ticket.
    if (QThread::currentThread() == thread() && !d->serial.isOpen())
        throw AppError(Messages::portNotOpen());
    submit(s, true, {});
}

bool Links::submit(const QByteArray &s, bool serialOnly, const std::function<bool()> &wanted)
{
    // This thread must not wait on a ticket: the queued call that settles it runs in this thread's
    // own event loop. Here true means queued, not yet written.
    if (QThread::currentThread() == thread()) {
        if (wanted && !wanted())
            return false;
        // An empty serial-only command is still queued, while an empty command for both links
        // counts as done.
        if (!s.isEmpty() || serialOnly)
            enqueue(Command {s, serialOnly, nullptr});
        return true;
    }
    auto ticket = std::make_shared<Ticket>();
    // Settles the ticket when the queued call is dropped unrun (the links went first).
    struct Handoff
    {
        std::shared_ptr<Ticket> ticket;
        bool taken = false;
        ~Handoff()
        {
            if (ticket && !taken)
                ticket->finish(Ticket::Outcome::Lost, closedBeforeSent);
        }
    };
    // Shared because the callable may be copied on its way to the event queue; the destructor then
    // runs once, with the last copy.
    auto handoff = std::make_shared<Handoff>();
    handoff->ticket = ticket;
    QMetaObject::invokeMethod(
        this,
        [this, handoff, s, serialOnly, wanted] {
            // From here on the ticket is settled by this call or by the queue, no longer by the
            // Handoff's destructor.
            handoff->taken = true;
            if (wanted && !wanted())
                handoff->ticket->finish(Ticket::Outcome::Dropped, QString());
            else if (s.isEmpty() && !serialOnly)
                handoff->ticket->finish(Ticket::Outcome::Done, QString());
            else
                enqueue(Command {s, serialOnly, handoff->ticket});
        },
        Qt::QueuedConnection);
    // Gives up this thread's reference before waiting. If it were kept, a dropped call would not
    // destroy the Handoff, and the sender would wait forever.
    handoff.reset();
    return ticket->awaitAndThrow();
}

void Links::enqueue(Command command)
{
    d->queue.push_back(std::move(command));
    pump();
}

void Links::pump()
{
    // finishCommand calls pump again, possibly from within the loop below. With three serial-only
    // commands queued and the port closed, each nested call returns here and the loop takes the
    // next command, so the stack does not grow.
    if (d->pumping)
        return;
    d->pumping = true;
    while (!d->busy && !d->queue.empty()) {
        d->current = std::move(d->queue.front());
        d->queue.pop_front();
        // Set before the write, since a callback that comes at once clears it again through
        // finishCommand.
        d->busy = true;
        if (d->current.serialOnly) {
            if (!d->serial.isOpen()) {
                // Nothing was lost in mid-operation, so the sender gets AppError rather than
                // LinkLost.
                finishCommand(Messages::portNotOpen(), false);
                continue;
            }
            d->serial.write(d->current.bytes,
                            [this](const QString &failure) { finishCommand(failure, true); });
        } else if (d->serial.isOpen()) {
            // A serial failure ends the command there: it does not go on to TCP.
            d->serial.write(d->current.bytes, [this](const QString &failure) {
                if (failure.isEmpty())
                    writeToTcp();
                else
                    finishCommand(failure, true);
            });
        } else {
            writeToTcp();
        }
    }
    d->pumping = false;
}

void Links::writeToTcp()
{
    // No TCP link is no failure: the command ends as Done, even when serial was closed too.
    if (!d->tcp.isConnected()) {
        finishCommand(QString(), false);
        return;
    }
    d->tcp.write(d->current.bytes,
                 [this](const QString &failure) { finishCommand(failure, true); });
}

void Links::finishCommand(const QString &failure, bool lost)
{
    if (d->current.ticket) {
        if (failure.isEmpty())
            d->current.ticket->finish(Ticket::Outcome::Done, QString());
        else
            d->current.ticket->finish(lost ? Ticket::Outcome::Lost : Ticket::Outcome::Failed,
                                      failure);
    }
    // Clears the finished command and busy before pumping, otherwise the loop would not take the
    // next one. After a late callback this call restarts the queue.
    d->current = Command();
    d->busy = false;
    pump();
}

QSerialPort *Links::serialPort() const
{
    return d->serial.port();
}

QTcpSocket *Links::tcpSocket() const
{
    return d->tcp.socket();
}
