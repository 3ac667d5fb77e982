#include "UiPause.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <memory>
#include <thread>

namespace UiPause {

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// The input held by the holds of the UI thread. Input events are taken where they reach a
// window, before the window hands them to its widgets, and given to the window again when
// the holds end, so that the widgets see them as they would have.
class InputHolder final : public QObject
{
public:
    int depth = 0;
    std::deque<std::function<void()>> held;
    Triage triage;

    void begin()
    {
        if (depth++ == 0)
            QCoreApplication::instance()->installEventFilter(this);
    }

    void end()
    {
        if (--depth > 0)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        // Input carried out here may start an operation with a hold of its own; what is still
        // waiting then waits for that hold, and keeps its place before what comes meanwhile.
        while (depth == 0 && !held.empty()) {
            const std::function<void()> input = std::move(held.front());
            held.pop_front();
            input();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (depth == 0 || !watched->isWindowType() || !isUserInput(event->type()))
            return false;
        if (triage && triage(watched, event))
            return false;
        QPointer<QObject> window(watched);
        std::shared_ptr<QEvent> copy(event->clone());
        held.push_back([window, copy] {
            if (window)
                QCoreApplication::sendEvent(window, copy.get());
        });
        return true;
    }
};

InputHolder &holder()
{
    static InputHolder *const instance = new InputHolder;
    return *instance;
}

// The event loop of the innermost pause, for interrupt().
QEventLoop *runningLoop = nullptr;
bool interrupted = false;

// Runs the event loop for `span`; false when interrupt() ended it early.
bool runFor(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QEventLoop *const outer = runningLoop;
    runningLoop = &loop;
    interrupted = false;
    if (span.count() <= 0) {
        loop.processEvents();
    } else {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(span);
        loop.exec();
    }
    runningLoop = outer;
    const bool ended = interrupted;
    interrupted = false;
    return !ended;
}

// Timers of the event loop wake up to a millisecond late or more (the loop waits in whole
// milliseconds and rounds up), and that lateness would show in the spacing of timed commands.
// The loop therefore runs until this long before the due time, and the thread sleeps the
// rest: a short, bounded wait on a clock, never on a device.
constexpr std::chrono::microseconds SleepMargin(2000);
} // namespace

Hold::Hold()
{
    holder().begin();
}

Hold::~Hold()
{
    holder().end();
}

bool isHolding()
{
    return holder().depth > 0;
}

void deliver(std::function<void()> input)
{
    if (isHolding())
        holder().held.push_back(std::move(input));
    else
        input();
}

void setTriage(Triage triage)
{
    holder().triage = std::move(triage);
}

void wait(int ms)
{
    const Hold hold;
    runFor(std::chrono::milliseconds(ms));
}

bool waitUntil(std::chrono::steady_clock::time_point due)
{
    using Clock = std::chrono::steady_clock;
    const Hold hold;
    const auto loopSpan
        = std::chrono::floor<std::chrono::milliseconds>(due - SleepMargin - Clock::now());
    if (!runFor(loopSpan))
        return false;
    if (Clock::now() < due)
        std::this_thread::sleep_until(due);
    return true;
}

void interrupt()
{
    if (!runningLoop)
        return;
    interrupted = true;
    runningLoop->quit();
}

} // namespace UiPause
