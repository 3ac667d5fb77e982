#include "IdleGapFramer.h"

#include <algorithm>

IdleGapFramer::IdleGapFramer(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    // A coarse timer may fire several milliseconds late, which at a short gap would run the
    // next answer into this one.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &IdleGapFramer::onTimeout);
}

void IdleGapFramer::setGapMs(int ms)
{
    m_gapMs = std::max(1, ms);
}

void IdleGapFramer::push(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const qint64 now = m_clock.elapsed();
    // The gap may have passed before these bytes although the timer has not run yet.
    if (hasPending() && now - m_lastByteMs >= m_gapMs)
        flush();
    if (!hasPending())
        m_firstArrival = QDateTime::currentDateTime();
    m_pending += bytes;
    m_lastByteMs = now;
    while (m_pending.size() >= MaxFrameBytes) {
        const QByteArray frame = m_pending.left(MaxFrameBytes);
        m_pending.remove(0, MaxFrameBytes);
        const QDateTime arrived = m_firstArrival;
        m_firstArrival = QDateTime::currentDateTime();
        emit frameReady(frame, arrived);
    }
    if (hasPending())
        m_timer.start(m_gapMs);
    else
        m_timer.stop();
}

void IdleGapFramer::flush()
{
    m_timer.stop();
    if (!hasPending())
        return;
    QByteArray frame;
    frame.swap(m_pending);
    emit frameReady(frame, m_firstArrival);
}

void IdleGapFramer::onTimeout()
{
    // The timer can fire a little early; then it waits for the rest of the gap.
    const qint64 quiet = m_clock.elapsed() - m_lastByteMs;
    if (quiet >= m_gapMs)
        flush();
    else
        m_timer.start(int(m_gapMs - quiet));
}
