/*
 * Stores log lines and received bytes as they arrive and replays them into a LogWindow, the log
 * lines first.
 */
#include "LogBacklog.h"

#include "Links.h"
#include "LogWindow.h"

LogBacklog::LogBacklog(Links &links, QObject *parent)
    : QObject(parent)
{
    connect(&links, &Links::serialReceived, this, &LogBacklog::receive);
}

void LogBacklog::appendLog(const QByteArray &line)
{
    m_logLines << line;
}

void LogBacklog::receive(const QByteArray &bytes)
{
    m_received += bytes;
    // Receives of 3 and 2 bytes store the ends 3 and 5, from which handTo cuts them apart again.
    m_receiveEnds.push_back(m_received.size());
}

void LogBacklog::handTo(LogWindow &window)
{
    disconnect();
    for (const QByteArray &line : std::as_const(m_logLines))
        window.appendLog(line);
    qsizetype start = 0;
    for (const qsizetype end : m_receiveEnds) {
        window.appendReceived(m_received.mid(start, end - start));
        start = end;
    }
}
