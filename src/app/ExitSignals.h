#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C in the terminal) end the program the
// way its close box does, from the event loop, so that the serial port's lock file is
// removed rather than left behind. A second signal while the first is still waiting for the
// loop ends the process at once. Does nothing on Windows.
class ExitSignals final : public QObject
{
    Q_OBJECT
public:
    explicit ExitSignals(QObject *parent = nullptr);
    ~ExitSignals() override;

    bool requested() const { return m_requested; }

Q_SIGNALS:
    void exitRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
    bool m_requested = false;
};
