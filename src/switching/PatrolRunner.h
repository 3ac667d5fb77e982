#pragma once

#include "PatrolPassWorker.h"

#include <QObject>
#include <QString>

#include <memory>

class Links;
struct LiveControls;

// Runs the patrol on the UI thread's behalf: one PatrolPassWorker pass at a time, the next pass
// started when one has gone through all its steps and the patrol still runs. Passes never
// overlap, and a run's table is never shared with another run.
class PatrolRunner final : public QObject
{
    Q_OBJECT
public:
    PatrolRunner(Links &links, LiveControls &live, QObject *parent = nullptr);
    ~PatrolRunner() override;

    // Ends a previous run first (stopAndWait), then starts the first pass. Throws AppError for
    // a table without steps or lines: such a pass would start its successor without a pause.
    void start(std::shared_ptr<const PatrolTable> table);
    // Ends every pause at once; nothing more is sent. Returns at once.
    void stop();
    // stop(), then waits for the pass to end while queued work (its sends) goes on; clicks and
    // keys wait meanwhile. The UI thread never blocks on the worker.
    void stopAndWait();
    bool isActive() const { return m_current != nullptr; }
    // Passes of the current run that went through all their steps.
    int passesDone() const { return m_passesDone; }

Q_SIGNALS:
    // The patrol ended by itself on an error; `message` is empty for a lost link, which was
    // reported when it failed. A link that fails while the patrol runs ends it, even when
    // the failure was found by the link's receive side.
    void failed(const QString &message);
    // Where the run is: the command of plan line `line` at step `step` (both from 1) is being
    // sent, after `passesDone` complete passes.
    void progressed(int step, int line, int passesDone);

private:
    void launch();
    void linkFailed();
    void passEnded(quint64 serial);
    void dispose();

    Links &m_links;
    LiveControls &m_live;
    std::shared_ptr<const PatrolTable> m_table;
    std::shared_ptr<PatrolPassWorker::Gate> m_gate;
    PatrolPassWorker *m_current = nullptr;
    quint64 m_serial = 0;
    int m_passesDone = 0;
};
