/*
 * Keeps a list of running operations, each found by the id that begin() hands out and dropped
 * again by end(). Edits to the list are announced with changed(), and the sums are worked out
 * afresh on each call.
 */
#include "OperationProgress.h"

int OperationProgress::begin(int total, Stop stop)
{
    const int id = ++m_lastId;
    m_running.append({id, 0, total, std::move(stop)});
    emit changed();
    return id;
}

void OperationProgress::advance(int id, int done, int total)
{
    for (Operation &op : m_running) {
        if (op.id == id) {
            op.done = done;
            op.total = total;
            emit changed();
            return;
        }
    }
}

void OperationProgress::end(int id)
{
    // An id that has already ended matches nothing, so a second call emits no signal.
    if (m_running.removeIf([id](const Operation &op) { return op.id == id; }) > 0)
        emit changed();
}

// Only calls the stops; an entry leaves the list through end().
void OperationProgress::stopAll()
{
    // A stop may end its operation at once and change the list.
    const QList<Operation> running = m_running;
    for (const Operation &op : running)
        if (op.stop)
            op.stop();
}

int OperationProgress::done() const
{
    int sum = 0;
    for (const Operation &op : m_running)
        sum += op.done;
    return sum;
}

int OperationProgress::total() const
{
    int sum = 0;
    for (const Operation &op : m_running)
        sum += op.total;
    return sum;
}
