/*
 * Keeps both ends of a raw pseudo-terminal pair and moves bytes through the non-blocking master.
 * The reading methods note the length of m_chunks on entry, let drain() append what has arrived,
 * and return the chunks added since, so the time-stamped record stays whole for chunks().
 */
#include "Pty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

Pty::Pty()
{
    m_clock.start();
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Raw mode on both ends stops the terminal layer from echoing, translating line ends or
    // holding input back until a line is complete.
    termios tio {};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    tcgetattr(m_master, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_master, TCSANOW, &tio);
    // Without O_NONBLOCK the loop in drain() would hang in read() once the buffer is empty.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
}

Pty::~Pty()
{
    closeMaster();
    releaseSlave();
}

// Carries on after partial writes and waits in 10 ms steps while the buffer is full. Other errors,
// such as EBADF after closeMaster(), end it silently.
void Pty::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p {m_master, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
}

void Pty::drain()
{
    if (m_master < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        // Ends on an empty buffer (EAGAIN) as well as on end of file or an error.
        if (n <= 0)
            break;
        m_chunks.push_back({m_clock.elapsed(), QByteArray(buf, int(n))});
    }
}

static QByteArray joined(const QVector<Pty::Chunk> &chunks, int from)
{
    QByteArray all;
    for (int i = from; i < chunks.size(); ++i)
        all += chunks[i].bytes;
    return all;
}

QByteArray Pty::readAtLeast(int count, int timeoutMs)
{
    const int first = m_chunks.size();
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        drain();
        const QByteArray got = joined(m_chunks, first);
        // With count 4, the chunks "OK" and "\r\n" together are enough; bytes beyond the count are
        // returned too.
        if (got.size() >= count || deadline.hasExpired())
            return got;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd p {m_master, POLLIN, 0};
        ::poll(&p, 1, 1);
    }
}

QByteArray Pty::readFor(int ms)
{
    const int first = m_chunks.size();
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd p {m_master, POLLIN, 0};
        ::poll(&p, 1, 1);
    }
    // Picks up what came in during the last wait, after the loop's final drain.
    drain();
    return joined(m_chunks, first);
}

QByteArray Pty::readAvailable()
{
    const int first = m_chunks.size();
    drain();
    return joined(m_chunks, first);
}

void Pty::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // The reset makes a second close, here or from the destructor, do nothing.
    m_master = -1;
}

void Pty::releaseSlave()
{
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
}
