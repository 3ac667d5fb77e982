/*
 * Fills the accept queue of a loopback listener with connections it never accepts. The constructor
 * marks the object valid once an attempt goes unanswered; every earlier return leaves it invalid,
 * with the destructor closing whatever was opened.
 */
#include "FullBacklog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

FullBacklog::FullBacklog()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), len) != 0
        || ::listen(m_listener, 0) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return;
    // Binding to port 0 let the kernel choose; getsockname() wrote the choice into addr, which the
    // connects below reuse.
    m_port = ntohs(addr.sin_port);
    // Connect until one attempt stays unanswered: from then on the queue is full.
    for (int i = 0; i < 16; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return;
        m_fillers << fd;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        const int rc = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        if (rc == 0)
            continue;
        if (errno != EINPROGRESS)
            return;
        pollfd p {fd, POLLOUT, 0};
        // Zero means 300 ms passed without an answer. The pending socket stays open with the
        // others, keeping the queue full.
        if (::poll(&p, 1, 300) == 0) {
            m_valid = true;
            return;
        }
    }
}

FullBacklog::~FullBacklog()
{
    for (int fd : m_fillers)
        ::close(fd);
    if (m_listener >= 0)
        ::close(m_listener);
}
