#include "PatrolPassWorker.h"

#include "AppError.h"
#include "HexText.h"
#include "Links.h"
#include "LiveControls.h"

#include <QMutexLocker>

#include <exception>
#include <utility>

void PatrolPassWorker::Gate::stop()
{
    m_stop.stop();
}

bool PatrolPassWorker::Gate::isStopped() const
{
    return m_stop.isStopped();
}

bool PatrolPassWorker::Gate::pause(int ms)
{
    if (m_stop.isStopped())
        return false;
    PaceClock::Clock::time_point due;
    {
        QMutexLocker lock(&m_paceMutex);
        due = m_pace.next(ms);
    }
    return m_stop.pauseUntil(due);
}

PatrolPassWorker::PatrolPassWorker(Links &links, LiveControls &live,
                                   std::shared_ptr<const PatrolTable> table,
                                   std::shared_ptr<Gate> gate, QObject *parent)
    : QThread(parent)
    , m_links(links)
    , m_live(live)
    , m_table(std::move(table))
    , m_gate(std::move(gate))
{
}

PatrolPassWorker::~PatrolPassWorker()
{
    wait();
}

bool PatrolPassWorker::running() const
{
    return m_live.patrolRunning.load() && !m_gate->isStopped();
}

void PatrolPassWorker::run()
{
    try {
        m_outcome = runPass();
    } catch (const LinkLost &) {
        m_outcome = Outcome::Failed;
    } catch (const AppError &e) {
        // An interval spoilt after the operator stopped the patrol is no failure of a run.
        m_outcome = running() ? Outcome::Failed : Outcome::Stopped;
        if (m_outcome == Outcome::Failed)
            m_error = e.message();
    } catch (const std::exception &e) {
        m_outcome = running() ? Outcome::Failed : Outcome::Stopped;
        if (m_outcome == Outcome::Failed)
            m_error = QString::fromLocal8Bit(e.what());
    }
    m_done.store(true);
    emit done();
}

PatrolPassWorker::Outcome PatrolPassWorker::runPass()
{
    const PatrolTable &table = *m_table;
    for (int l = 1; l <= table.PatrolStepCount; ++l) {
        if (!running())
            return Outcome::Stopped;
        for (int i = 1; i <= table.PatrolLineCount; ++i) {
            // Checked after every pause as well, so that nothing goes out after a stop.
            if (!m_gate->pause(LinePauseMs) || !running())
                return Outcome::Stopped;
            const QByteArray &entry = table.entries[l][i];
            emit sending(l, i);
            if (!sendUnlessStopped(m_live.patrolTemplate.load() ? HexTextToStr(entry) : entry))
                return Outcome::Stopped;
        }
        const int interval = PatrolPlan::decimal(m_live.sleepTimeText());
        if (!m_gate->pause(interval) || !running())
            return Outcome::Stopped;
    }
    return Outcome::Completed;
}

bool PatrolPassWorker::sendUnlessStopped(const QByteArray &bytes)
{
    // The stop is judged on the links' thread, which also handles the click on BtnGoon: a
    // command still waiting there when the operator stops the patrol is dropped, so nothing
    // goes out after the click.
    try {
        return m_links.sendIfWanted(bytes, [this] { return running(); });
    } catch (const LinkLost &) {
        // The runner heard of the failure before this send did: with no link left it has
        // stopped the patrol, otherwise the patrol goes on on the link still open.
        return running();
    }
}
