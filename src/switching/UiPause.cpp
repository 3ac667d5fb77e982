#include "UiPause.h"

#include <QEventLoop>
#include <QTimer>

namespace UiPause {

void wait(int ms)
{
    QEventLoop loop;
    if (ms <= 0) {
        loop.processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace UiPause
