#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <vector>

class Links;
class LogWindow;

// What the log window shows, gathered until the window is first built: the command log's
// lines and the serial port's received data, each receive as it came (one shown line each in
// hex). The window is built when the operator first opens it; it then takes all of this, in
// order, and from then on listens to the port itself.
class LogBacklog final : public QObject
{
    Q_OBJECT
public:
    explicit LogBacklog(Links &links, QObject *parent = nullptr);

    void appendLog(const QByteArray &line);
    // Hands everything gathered to the window and stops gathering; the backlog is then done.
    void handTo(LogWindow &window);

private:
    void receive(const QByteArray &bytes);

    QList<QByteArray> m_logLines;
    // The received bytes back to back, and where each receive ends: no block per receive.
    QByteArray m_received;
    std::vector<qsizetype> m_receiveEnds;
};
