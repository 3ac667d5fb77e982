#include "PatrolRunner.h"

#include "AppError.h"
#include "Links.h"
#include "LiveControls.h"
#include "UiPause.h"

#include <QEventLoop>

PatrolRunner::PatrolRunner(Links &links, LiveControls &live, QObject *parent)
    : QObject(parent)
    , m_links(links)
    , m_live(live)
{
    connect(&m_links, &Links::linkFailed, this, [this] { linkFailed(); });
}

PatrolRunner::~PatrolRunner()
{
    stopAndWait();
}

void PatrolRunner::start(std::shared_ptr<const PatrolTable> table)
{
    if (!table || table->PatrolStepCount < 1 || table->PatrolLineCount < 1)
        throw AppError(QStringLiteral("巡检方案为空，请先输入方案。"));
    stopAndWait();
    m_table = std::move(table);
    m_gate = std::make_shared<PatrolPassWorker::Gate>();
    m_passesDone = 0;
    launch();
}

void PatrolRunner::stop()
{
    if (m_gate)
        m_gate->stop();
}

void PatrolRunner::launch()
{
    auto *pass = new PatrolPassWorker(m_links, m_live, m_table, m_gate);
    m_current = pass;
    const quint64 serial = ++m_serial;
    // Queued: the pass has left run() when this arrives, so deleting it does not wait long.
    connect(
        pass, &PatrolPassWorker::done, this, [this, serial] { passEnded(serial); },
        Qt::QueuedConnection);
    connect(
        pass, &PatrolPassWorker::sending, this,
        [this, serial](int step, int line) {
            if (serial == m_serial)
                emit progressed(step, line, m_passesDone);
        },
        Qt::QueuedConnection);
    pass->start();
}

void PatrolRunner::dispose()
{
    PatrolPassWorker *pass = m_current;
    m_current = nullptr;
    pass->wait();
    delete pass;
}

void PatrolRunner::passEnded(quint64 serial)
{
    // A pass that stopAndWait() already took care of, or one of an earlier run.
    if (serial != m_serial || !m_current)
        return;
    const PatrolPassWorker::Outcome outcome = m_current->outcome();
    const QString error = m_current->errorText();
    dispose();
    switch (outcome) {
    case PatrolPassWorker::Outcome::Completed:
        ++m_passesDone;
        if (!m_gate->isStopped() && m_live.patrolRunning.load())
            launch();
        break;
    case PatrolPassWorker::Outcome::Stopped:
        break;
    case PatrolPassWorker::Outcome::Failed:
        // A run already ended by linkFailed() has told the page.
        if (!m_gate->isStopped())
            emit failed(error);
        break;
    }
}

void PatrolRunner::linkFailed()
{
    if (!m_current || m_gate->isStopped() || m_links.anyOpen())
        return;
    // A link that fails is closed at once, often by its receive side before the patrol writes
    // again; the patrol's next commands would then be dropped without a word. With no link
    // left the run ends as if its own write had met the failure, which was reported when the
    // link failed; while another link is open the patrol goes on there.
    stop();
    emit failed(QString());
}

void PatrolRunner::stopAndWait()
{
    if (!m_current)
        return;
    stop();
    PatrolPassWorker *pass = m_current;
    ++m_serial; // the queued passEnded of this pass is now stale
    if (!pass->isDone()) {
        const UiPause::Hold hold;
        QEventLoop loop;
        connect(pass, &PatrolPassWorker::done, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        if (!pass->isDone())
            loop.exec();
    }
    // The loop may have run a queued passEnded; the serial made it a no-op.
    if (m_current == pass)
        dispose();
}
