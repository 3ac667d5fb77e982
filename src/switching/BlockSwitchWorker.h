#pragma once

#include "GridNumbering.h"
#include "PaceClock.h"
#include "StopGate.h"

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class LinkWatch;

// Switches one dragged block of grid cells to one input, output by output, on the HD profile.
// It only builds, sends and pauses; every change to the route record, the grid, ConfigVGA and
// the log is handed to the UI thread (through `ui`, an object living there) in the order of
// the steps. Started at once by start(); it deletes itself when finished.
class BlockSwitchWorker final : public QThread
{
    Q_OBJECT
public:
    struct Job
    {
        GridNumbering::Cell blockStart;
        GridNumbering::Cell blockEnd;
        QByteArray chosenInput; // the input number sent in commands
        QByteArray chosenInputName; // the input's display name, recorded as the route entry
    };

    // Creates and starts the worker; the pointer is valid until `finished`. `beforeStart`
    // (on the calling thread) can connect to the worker before it runs.
    static BlockSwitchWorker *start(AppContext &ctx, QObject *ui, const Job &job,
                                    const std::function<void(BlockSwitchWorker *)> &beforeStart
                                    = {});

    // Ends the block after the command being sent: that output's steps are completed, the
    // outputs after it are left as they are, and the log says where the block stopped.
    // Callable from any thread.
    void stop() { m_gate.stop(); }
    // Ends the block at once and without a log line, for a window that is going away.
    // Callable from any thread.
    void cancel()
    {
        requestInterruption();
        m_gate.stop();
    }

Q_SIGNALS:
    // `done` of the block's `total` outputs are switched; emitted on the worker's thread once
    // the block is marked and after each output.
    void progressed(int done, int total);

protected:
    void run() override;

private:
    BlockSwitchWorker(AppContext &ctx, QObject *ui, const Job &job);

    void switchBlock();
    // Sends the cell's command and queues its changes; returns the line to log, none if no
    // command went out.
    std::optional<QByteArray> switchCell(int n, const LinkWatch &watch);
    // Hands a line to the log on the UI thread, unless the block ended on a refused record.
    void queueLog(const QByteArray &line);
    // Hands the log line of the last cell whose interval is over to the log, if any.
    void flushPendingLog();
    void logStop(int output, int done, int total);
    // Pauses until the next cell is due, `ms` after the one before.
    void pause(int ms);

    AppContext &m_ctx;
    QObject *m_ui;
    Job m_job;
    GridNumbering::SelectionMask m_selectionMask {};
    PaceClock m_pace;
    bool m_firstSent = false;
    std::optional<QByteArray> m_pendingLog; // the last sent cell's line, not yet logged
    StopGate m_gate;
    // Set on the UI thread when ConfigVGA refused a route entry: the block ends there, with one
    // error box rather than one per remaining cell.
    std::shared_ptr<std::atomic<bool>> m_recordRefused = std::make_shared<std::atomic<bool>>(false);
};
