#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Received bytes gathered into frames: a frame ends once the line has been quiet for the gap,
// however many receive events brought it. A sender that never pauses still gets its bytes
// shown, in frames of at most MaxFrameBytes.
class IdleGapFramer final : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxFrameBytes = 4096;

    explicit IdleGapFramer(QObject *parent = nullptr);

    void setGapMs(int ms);
    int gapMs() const { return m_gapMs; }
    void push(const QByteArray &bytes);
    // Whatever is pending is a frame now.
    void flush();
    bool hasPending() const { return !m_pending.isEmpty(); }

signals:
    // `arrived`: when the frame's first byte came in.
    void frameReady(const QByteArray &frame, const QDateTime &arrived);

private:
    void onTimeout();

    int m_gapMs = 20;
    QByteArray m_pending;
    QDateTime m_firstArrival;
    qint64 m_lastByteMs = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
