#pragma once

#include "CommandSplitter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// A CommandSplitter on the real clock: bytes go in as they arrive, frames come out once the
// line has been quiet for the gap.
class GapFramer final : public QObject
{
    Q_OBJECT
public:
    GapFramer(int gapMs, QObject *parent = nullptr);

    void push(const QByteArray &bytes);
    // The stream has ended: whatever is pending is a frame now.
    void finish();

signals:
    void frameReady(const QByteArray &frame);

private:
    void onTimeout();
    void arm();

    CommandSplitter m_splitter;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
