#include "GapFramer.h"

GapFramer::GapFramer(int gapMs, QObject *parent)
    : QObject(parent)
    , m_splitter(gapMs)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    // A coarse timer may fire several milliseconds late, which at a 20 ms gap would let
    // the next command run into this one.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &GapFramer::onTimeout);
}

void GapFramer::push(const QByteArray &bytes)
{
    const QList<QByteArray> frames = m_splitter.feed(bytes, m_clock.elapsed());
    arm();
    for (const QByteArray &frame : frames)
        emit frameReady(frame);
}

void GapFramer::finish()
{
    m_timer.stop();
    if (m_splitter.hasPending())
        emit frameReady(m_splitter.flush());
}

void GapFramer::onTimeout()
{
    // The timer can fire a little early; then it is simply armed again for the rest.
    if (auto frame = m_splitter.takeIfIdle(m_clock.elapsed()))
        emit frameReady(*frame);
    arm();
}

void GapFramer::arm()
{
    const qint64 wait = m_splitter.msUntilDue(m_clock.elapsed());
    if (wait < 0)
        m_timer.stop();
    else
        m_timer.start(int(wait));
}
