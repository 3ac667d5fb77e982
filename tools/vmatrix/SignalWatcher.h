#pragma once

#include <QObject>

class QSocketNotifier;

// SIGUSR1 asks for the routing table; SIGINT, SIGTERM and SIGHUP end the program cleanly
// (so that the link to the pseudo-terminal is removed). The signals are read from a
// signalfd in the event loop, so no handler runs in signal context.
class SignalWatcher final : public QObject
{
    Q_OBJECT
public:
    // Blocks the watched signals for the calling thread and every thread it starts later;
    // call it first thing in main, before any thread exists.
    static void blockWatchedSignals();

    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

signals:
    void tableRequested();
    void quitRequested();

private:
    void onReadable();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
