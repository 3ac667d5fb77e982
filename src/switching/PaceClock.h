#pragma once

#include <chrono>

// The due times of a timed operation's commands: the first at the operation's start, each
// later one an interval after the one before. Pausing up to a due time, rather than for an
// interval counted from the end of the work, keeps the work (a send's round trip, a settings
// write, a repaint) out of the spacing of the commands as long as it fits in the interval.
class PaceClock final
{
public:
    using Clock = std::chrono::steady_clock;

    explicit PaceClock(Clock::time_point start = Clock::now());

    // The due time of the next command, `intervalMs` after the one before (below 0 counts as
    // 0). The interval is given anew for every command, so a change applies from the next one.
    // A command whose work ran past the next due time has fallen behind by more than its
    // interval (a stall): the schedule starts again a full interval after `now` instead of
    // sending the next commands at once to catch up. A zero interval is due at once and keeps
    // the schedule, so that the next interval still takes up the lateness (the patrol's 80 ms
    // pause after an interval of 0).
    Clock::time_point next(int intervalMs, Clock::time_point now = Clock::now());

    // The due time of the current command.
    Clock::time_point due() const { return m_due; }

private:
    Clock::time_point m_due;
};
