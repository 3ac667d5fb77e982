/*
 * Cuts an unterminated byte stream into frames by silence or size, with all methods working on one
 * pending buffer.
 */
#include "CommandSplitter.h"

#include <algorithm>

CommandSplitter::CommandSplitter(int gapMs, int maxFrameBytes)
    : m_gapMs(std::max(1, gapMs))
    , m_maxFrameBytes(std::max(1, maxFrameBytes))
{
}

QList<QByteArray> CommandSplitter::feed(const QByteArray &bytes, qint64 nowMs)
{
    QList<QByteArray> frames;
    if (bytes.isEmpty())
        return frames;
    // Must precede the append, or the new bytes would join a frame that had already ended.
    if (auto due = takeIfIdle(nowMs))
        frames.append(*due);
    m_pending += bytes;
    m_lastByteMs = nowMs;
    // A frame of exactly the maximum size leaves at once, so fewer bytes than that stay pending.
    while (m_pending.size() >= m_maxFrameBytes) {
        frames.append(m_pending.left(m_maxFrameBytes));
        m_pending.remove(0, m_maxFrameBytes);
    }
    return frames;
}

std::optional<QByteArray> CommandSplitter::takeIfIdle(qint64 nowMs)
{
    if (m_pending.isEmpty() || nowMs - m_lastByteMs < m_gapMs)
        return std::nullopt;
    return flush();
}

qint64 CommandSplitter::msUntilDue(qint64 nowMs) const
{
    if (m_pending.isEmpty())
        return -1;
    return std::max<qint64>(0, m_lastByteMs + m_gapMs - nowMs);
}

QByteArray CommandSplitter::flush()
{
    QByteArray frame;
    frame.swap(m_pending);
    return frame;
}
