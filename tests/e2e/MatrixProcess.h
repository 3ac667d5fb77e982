#pragma once

#include "ChildProcess.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The virtual matrix as the device at the other end of both links: a pseudo-terminal behind
// a symbolic link that the program opens as its serial port, and a TCP port on 127.0.0.1.
// Its key=value lines are read back as events.
class MatrixProcess final
{
public:
    struct Event
    {
        QHash<QByteArray, QByteArray> fields; // event, source, input, output, mode, code ...
        QByteArray value(const char *key) const { return fields.value(key); }
        // The command as the matrix understood it: "3V5", "12B5", "*HK05"; empty otherwise.
        QByteArray command() const;
    };

    // Starts it with the link at `linkPath` and a free TCP port; false with the reason.
    // `arguments` replace the key=value output (events are then not parsed).
    bool start(const QString &program, const QString &linkPath,
               const QProcessEnvironment &environment, QString *error,
               const QStringList &arguments = {});
    quint16 tcpPort() const { return m_port; }

    // Every command event (route, panel, unknown ...) seen so far, in order.
    QList<Event> commands();
    // The commands from one link ("pty" or "tcp") from index `from` of commands() on.
    QList<QByteArray> commandsFrom(const QByteArray &source, int from = 0);
    // Waits until `source` has delivered at least `count` commands from `from` on.
    bool waitForCommands(const QByteArray &source, int count, int timeoutMs, int from = 0);
    bool waitForConnection(int timeoutMs);
    // The routing table as the matrix prints it: output -> video input (0 for none).
    QMap<int, int> videoRoutes();

    ChildProcess &process() { return *m_process; }

private:
    static Event parse(const QByteArray &line);

    std::unique_ptr<ChildProcess> m_process;
    quint16 m_port = 0;
};
