#pragma once

#include "PaceClock.h"

#include <QMutex>
#include <QWaitCondition>

// The stop of a worker's run and the pauses it makes: stop() (from any thread) ends every
// pause at once, while a pause that is not stopped lasts until its due time.
class StopGate final
{
public:
    void stop();
    bool isStopped() const;
    // Waits until `due` on the calling thread. False when the gate was stopped before or
    // during the pause.
    bool pauseUntil(PaceClock::Clock::time_point due);

private:
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopped = false;
};
