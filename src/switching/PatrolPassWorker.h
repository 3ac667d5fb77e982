#pragma once

#include "PaceClock.h"
#include "PatrolPlan.h"
#include "StopGate.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class Links;
struct LiveControls;

// One pass of the patrol: every step of the table once, each line's command after an 80 ms
// pause, then the interval. It only sends and pauses; it touches no widget and no setting.
// Whether a successor pass follows is decided by PatrolRunner from outcome().
class PatrolPassWorker final : public QThread
{
    Q_OBJECT
public:
    // The stop and the schedule of one run, shared by its passes: stop() ends every pause at
    // once, while a pause that is not stopped lasts until its due time. The schedule starts
    // when the gate is made and goes on from one pass to the next, so that neither the sends
    // nor the start of a successor pass make the patrol drift.
    class Gate final
    {
    public:
        void stop();
        bool isStopped() const;
        // Pauses until `ms` after the previous pause's due time. False when the gate was
        // stopped before or during the pause.
        bool pause(int ms);

    private:
        StopGate m_stop;
        QMutex m_paceMutex;
        PaceClock m_pace;
    };

    enum class Outcome { Completed, Stopped, Failed };

    PatrolPassWorker(Links &links, LiveControls &live, std::shared_ptr<const PatrolTable> table,
                     std::shared_ptr<Gate> gate, QObject *parent = nullptr);
    ~PatrolPassWorker() override;

    // Valid once isDone().
    Outcome outcome() const { return m_outcome; }
    QString errorText() const { return m_error; } // empty for a lost link (already reported)
    bool isDone() const { return m_done.load(); }

    static constexpr int LinePauseMs = 80;

Q_SIGNALS:
    // Emitted as the last thing run() does, after isDone() became true.
    void done();
    // The command of plan line `line` at step `step` (both from 1) is about to be sent.
    void sending(int step, int line);

protected:
    void run() override;

private:
    Outcome runPass();
    bool running() const;
    // False when the patrol was stopped before the command could go out.
    bool sendUnlessStopped(const QByteArray &bytes);

    Links &m_links;
    LiveControls &m_live;
    const std::shared_ptr<const PatrolTable> m_table;
    const std::shared_ptr<Gate> m_gate;
    Outcome m_outcome = Outcome::Stopped;
    QString m_error;
    std::atomic<bool> m_done {false};
};
