#include "ConsoleInput.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

ConsoleInput::ConsoleInput(int fd, QObject *parent)
    : QObject(parent)
    , m_fd(fd)
    , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ConsoleInput::onReadable);
}

void ConsoleInput::onReadable()
{
    // One read per wake-up: the descriptor is shared with the shell, so it stays blocking,
    // and the notifier only wakes us when there is something to read.
    char buffer[1024];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
        return;
    if (n <= 0) {
        m_notifier->setEnabled(false);
        if (!m_partial.isEmpty())
            emit lineEntered(m_partial.trimmed());
        m_partial.clear();
        return;
    }
    m_partial.append(buffer, int(n));
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(end).trimmed();
        m_partial.remove(0, end + 1);
        emit lineEntered(line);
    }
    // No request is this long: a stream without line ends is not allowed to pile up.
    if (m_partial.size() > 4096)
        m_partial.clear();
}
