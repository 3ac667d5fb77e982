/*
 * Moves one due time forward by each interval, and restarts it from the current time when the work
 * has overrun it.
 */
#include "PaceClock.h"

#include <algorithm>

PaceClock::PaceClock(Clock::time_point start)
    : m_due(start)
{
}

PaceClock::Clock::time_point PaceClock::next(int intervalMs, Clock::time_point now)
{
    const std::chrono::milliseconds interval(std::max(intervalMs, 0));
    m_due += interval;
    if (interval.count() > 0 && now > m_due)
        m_due = now + interval;
    return m_due;
}
