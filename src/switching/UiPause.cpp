#include "UiPause.h"

#include <QEventLoop>
#include <QTimer>

namespace UiPause {

namespace {
void runFor(std::chrono::milliseconds span)
{
    QEventLoop loop;
    if (span.count() <= 0) {
        loop.processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(span);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

void wait(int ms)
{
    runFor(std::chrono::milliseconds(ms));
}

void waitUntil(std::chrono::steady_clock::time_point due)
{
    // Rounded up to the timer's whole milliseconds, so that a pause never ends before its
    // due time.
    runFor(std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()));
}

} // namespace UiPause
