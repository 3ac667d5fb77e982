#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Matrices whose commands carry no terminator take a command as ended when the line has
// been quiet for a moment. This class does that framing on a clock the caller supplies
// (milliseconds, never going back), so tests can drive it with made-up times and the
// transports with a monotonic clock and a timer.
class CommandSplitter final
{
public:
    // A sender that never pauses still gets its bytes reported, in frames of maxFrameBytes,
    // instead of growing the pending frame without bound.
    explicit CommandSplitter(int gapMs, int maxFrameBytes = 4096);

    // Bytes that arrived at nowMs. Returns the frames they closed: the pending frame when
    // the gap had already passed before them (the timer may simply not have run yet), and
    // full-size frames of a sender that does not pause.
    QList<QByteArray> feed(const QByteArray &bytes, qint64 nowMs);
    // The pending frame, once the line has been quiet for the gap at nowMs.
    std::optional<QByteArray> takeIfIdle(qint64 nowMs);
    // Milliseconds from nowMs until the pending frame is due (0 when it is due now), or -1
    // when nothing is pending.
    qint64 msUntilDue(qint64 nowMs) const;
    // The pending bytes, however recent: the stream has ended.
    QByteArray flush();

    bool hasPending() const { return !m_pending.isEmpty(); }
    int gapMs() const { return m_gapMs; }

private:
    int m_gapMs;
    int m_maxFrameBytes;
    QByteArray m_pending;
    qint64 m_lastByteMs = 0;
};
