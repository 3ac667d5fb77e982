#pragma once

#include <QList>
#include <QObject>

#include <functional>

// The long operations that run at this moment (block switches, scene recalls), how many of
// their outputs are done, and how to stop them. Lives on the UI thread.
class OperationProgress final : public QObject
{
    Q_OBJECT
public:
    using Stop = std::function<void()>;

    using QObject::QObject;

    // An operation of `total` outputs starts; `stop` ends it after the command being sent.
    // Returns the id for the calls below.
    int begin(int total, Stop stop);
    void advance(int id, int done, int total);
    void end(int id);
    // Asks every running operation to stop.
    void stopAll();

    bool isRunning() const { return !m_running.isEmpty(); }
    // Summed over the running operations.
    int done() const;
    int total() const;

Q_SIGNALS:
    void changed();

private:
    struct Operation
    {
        int id;
        int done;
        int total;
        Stop stop;
    };
    QList<Operation> m_running;
    int m_lastId = 0;
};
