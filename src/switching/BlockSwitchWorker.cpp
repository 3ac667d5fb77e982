#include "BlockSwitchWorker.h"

#include "AppContext.h"
#include "AppError.h"
#include "Gbk.h"
#include "IniFile.h"
#include "LinkWatch.h"
#include "Links.h"
#include "LiveControls.h"
#include "MainView.h"
#include "MatrixProfile.h"
#include "ProfileSettings.h"
#include "Prompts.h"
#include "SettingsWatch.h"
#include "SwitchCommand.h"

#include <QString>

#include <algorithm>
#include <exception>
#include <utility>

BlockSwitchWorker::BlockSwitchWorker(AppContext &ctx, QObject *ui, const Job &job)
    : m_ctx(ctx)
    , m_ui(ui)
    , m_job(job)
{
}

BlockSwitchWorker *
BlockSwitchWorker::start(AppContext &ctx, QObject *ui, const Job &job,
                         const std::function<void(BlockSwitchWorker *)> &beforeStart)
{
    auto *worker = new BlockSwitchWorker(ctx, ui, job);
    if (beforeStart)
        beforeStart(worker);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->QThread::start();
    return worker;
}

void BlockSwitchWorker::run()
{
    // A lost link was already reported by the links; any other failure ends the block
    // silently, as a worker has no window to report to.
    try {
        switchBlock();
    } catch (const AppError &) {
    } catch (const std::exception &) {
    }
    flushPendingLog();
}

void BlockSwitchWorker::switchBlock()
{
    const LinkWatch watch(m_ctx.links);
    // A route record that cannot be committed was reported when its commit failed.
    const SettingsWatch records(m_ctx.ConfigVGAIni);
    // The cells are paced from the first send (switchCell): a later send's wait for the UI
    // thread and the cell's queued work come out of the pause instead of adding to it.
    m_firstSent = false;
    m_selectionMask.fill(false);
    GridNumbering::Cell start = m_job.blockStart;
    GridNumbering::Cell end = m_job.blockEnd;
    GridNumbering::normaliseCorners(start, end);
    GridNumbering::MarkSelection(m_selectionMask, start.column, end.column, start.row, end.row,
                                 m_ctx.live.gridColumns.load());
    const int total = int(std::count(m_selectionMask.begin(), m_selectionMask.end(), true));
    int done = 0;
    int lastOutput = 0;
    emit progressed(done, total);

    for (int r = start.row; r <= end.row; ++r) {
        for (int c = start.column; c <= end.column; ++c) {
            if (isInterruptionRequested() || m_recordRefused->load() || records.failed())
                return;
            // The column count is read again for every cell: a rebuild of the grid in the
            // middle of a block renumbers the remaining cells.
            const int n = GridNumbering::outputIndex(c, r, m_ctx.live.gridColumns.load());
            if (n < 0 || n >= GridNumbering::MaxOutputs || !m_selectionMask[n])
                continue;
            if (m_gate.isStopped()) {
                flushPendingLog();
                logStop(lastOutput, done, total);
                return;
            }
            const std::optional<QByteArray> logLine = switchCell(n, watch);
            lastOutput = n + 1;
            // Counted once its command is out, as a recall counts, and shown together with
            // the cell's own change.
            emit progressed(++done, qMax(total, done));
            pause(m_ctx.live.hdIntervalMs.load());
            // Logged once the interval is over: with the next cell's send, or when the block
            // ends.
            if (logLine)
                m_pendingLog = logLine;
        }
    }
}

void BlockSwitchWorker::logStop(int output, int done, int total)
{
    const QByteArray line = output > 0
        ? Gbk::encode(QStringLiteral("块切换已停止：已切换%1/%2个输出，停于输出%3之后")
                          .arg(done)
                          .arg(total)
                          .arg(output))
        : Gbk::encode(QStringLiteral("块切换已停止：未切换任何输出（0/%1）").arg(total));
    queueLog(line);
}

void BlockSwitchWorker::queueLog(const QByteArray &line)
{
    AppContext &ctx = m_ctx;
    const auto refused = m_recordRefused;
    QMetaObject::invokeMethod(
        m_ui,
        [&ctx, line, refused] {
            if (!refused->load())
                ctx.view.appendLog(line);
        },
        Qt::QueuedConnection);
}

void BlockSwitchWorker::flushPendingLog()
{
    if (const std::optional<QByteArray> line = std::exchange(m_pendingLog, std::nullopt))
        queueLog(*line);
}

std::optional<QByteArray> BlockSwitchWorker::switchCell(int n, const LinkWatch &watch)
{
    const int output = n + 1;
    const SwitchCommand cmd = BuildSwitchCommand(m_ctx.hd, m_job.chosenInput, output);
    const bool sent = cmd.form != SwitchCommand::Form::None;
    if (sent) {
        watch.check();
        m_ctx.links.SendToLinks(cmd.bytes);
    }
    // The previous cell's log line goes to the UI thread only now, after this cell's command
    // is out: appended earlier, it would sit between the end of the pause and this send.
    flushPendingLog();
    // The schedule starts when the first command has gone out, not when the block was chosen:
    // the first send waits for the UI thread (the menu closing, a repaint), and that wait must
    // not shorten the first interval.
    if (!m_firstSent) {
        m_pace = PaceClock();
        m_firstSent = true;
    }
    if (!sent) {
        // The worker waits until the message is closed; the cell is still recorded below.
        const QString text = cmd.error;
        AppContext &ctx = m_ctx;
        QMetaObject::invokeMethod(
            m_ui, [&ctx, text] { ctx.prompts.message(text); }, Qt::BlockingQueuedConnection);
    }

    AppContext &ctx = m_ctx;
    const QByteArray name = m_job.chosenInputName;
    const auto refused = m_recordRefused;
    QMetaObject::invokeMethod(
        m_ui,
        [&ctx, n, output, name, refused] {
            if (refused->load())
                return;
            ctx.hd.RouteRecord[n] = name;
            ctx.view.updateCell(n);
            try {
                ProfileSettings(ctx.ConfigVGAIni).setRouteEntry(output, ctx.hd.RouteRecord[n]);
            } catch (const WriteRefused &) {
                refused->store(true);
            } catch (const AppError &e) {
                // Set before the box is shown: the box's own event loop carries out the
                // next cell's queued steps, which must find the block already ended.
                refused->store(true);
                ctx.prompts.error(e.message());
            }
        },
        Qt::QueuedConnection);
    if (!sent)
        return std::nullopt;
    return cmd.text;
}

void BlockSwitchWorker::pause(int ms)
{
    // A stop or a window going away ends the pause at once.
    m_gate.pauseUntil(m_pace.next(ms));
}
