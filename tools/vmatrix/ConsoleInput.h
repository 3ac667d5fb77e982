#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// Requests typed on standard input, one per line ("table"). The end of the input only
// stops the reading: the matrix goes on serving when started with its input closed.
class ConsoleInput final : public QObject
{
    Q_OBJECT
public:
    explicit ConsoleInput(int fd, QObject *parent = nullptr);

signals:
    void lineEntered(const QByteArray &line);

private:
    void onReadable();

    int m_fd;
    QByteArray m_partial;
    QSocketNotifier *m_notifier;
};
