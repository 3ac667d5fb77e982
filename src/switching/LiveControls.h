#pragma once

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

// The few control values that workers read, published by the UI thread whenever the
// control changes. Workers never touch a widget.
struct LiveControls
{
    std::atomic<int> gridColumns {2}; // the routing grid's own column count
    std::atomic<int> hdIntervalMs {100}; // number shown in ComboTimeV
    std::atomic<bool> patrolRunning {false}; // BtnGoon reads something other than "执行方案"
    std::atomic<bool> patrolTemplate {
        false}; // the patrol sends the own template's commands (RadioButton6)

    void setSleepTimeText(const QByteArray &text)
    {
        QMutexLocker lock(&m_mutex);
        m_sleepTimeText = text;
    }
    QByteArray sleepTimeText() const
    {
        QMutexLocker lock(&m_mutex);
        return m_sleepTimeText;
    }

private:
    mutable QMutex m_mutex;
    QByteArray m_sleepTimeText = "10000"; // text of SleepTime
};
