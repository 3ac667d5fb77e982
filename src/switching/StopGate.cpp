#include "StopGate.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

void StopGate::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stopped = true;
    m_wake.wakeAll();
}

bool StopGate::isStopped() const
{
    QMutexLocker lock(&m_mutex);
    return m_stopped;
}

bool StopGate::pauseUntil(PaceClock::Clock::time_point due)
{
    QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(due, Qt::PreciseTimer);
    // A wake that is not a stop (spurious) goes back to sleep for the time that is left.
    while (!m_stopped && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    return !m_stopped;
}
