/*
 * Runs one thread that reads commands from a descriptor and answers each once all its bytes are
 * in. The test thread supplies the lengths through expect() and looks at the results; m_mutex
 * guards the lengths and the received bytes, while the stop flag and the answer count are atomic.
 */
#include "ReplyingPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p {fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

ReplyingPeer::ReplyingPeer(int fd)
    : m_fd(fd)
{
    // Started in the body, when all the members that run() uses are initialised.
    m_thread = std::thread([this] { run(); });
}

ReplyingPeer::ReplyingPeer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    // The port is left at zero, so the system picks a free one and getsockname() reads it back.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listener >= 0 && ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::listen(m_listener, 1) == 0
        && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        m_port = ntohs(a.sin_port);
    m_ownsFd = true;
    m_thread = std::thread([this] { run(); });
}

ReplyingPeer::~ReplyingPeer()
{
    // The thread must have ended before the descriptors it polls are closed; its waits for input
    // last at most 50 ms, after which it sees the flag.
    m_stop = true;
    m_thread.join();
    if (m_ownsFd && m_fd >= 0)
        ::close(m_fd);
    if (m_listener >= 0)
        ::close(m_listener);
}

// Call it before sending the commands: lengths are matched only after a read has brought new
// bytes.
void ReplyingPeer::expect(const QList<int> &lengths)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lengths += lengths;
}

QByteArray ReplyingPeer::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void ReplyingPeer::run()
{
    qsizetype counted = 0; // bytes of the commands answered so far
    while (!m_stop) {
        if (m_fd < 0) {
            pollfd p {m_listener, POLLIN, 0};
            if (m_listener < 0 || ::poll(&p, 1, 50) <= 0)
                continue;
            m_fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            continue;
        }
        pollfd p {m_fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            return; // the other end is gone
        }
        QByteArray replies;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.append(buf, n);
            int k = m_answered.load();
            // With lengths 5 and 7, a read of 11 bytes answers the first command and leaves
            // counted at 5; one more byte makes 12 and answers the second.
            while (k < m_lengths.size() && counted + m_lengths.at(k) <= m_received.size()) {
                counted += m_lengths.at(k);
                ++k;
                replies += "OK\r\n";
                if (k % 10 == 0)
                    replies += QByteArray(4096, 'R');
            }
            m_answered = k;
        }
        // Written after the lock is released, so a slow reader does not block expect() or
        // received().
        if (!replies.isEmpty() && !writeAll(m_fd, replies))
            return;
    }
}
