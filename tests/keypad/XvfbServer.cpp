/*
 * Runs Xvfb as a child process and learns its display number through a pipe. start() forks, hands
 * the pipe's write end to the server and blocks until a full line arrives; the destructor
 * terminates the child and reaps it.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::~XvfbServer()
{
    // kill() with -1 would signal every process it may reach, so the initial m_pid must not get
    // there.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

bool XvfbServer::start(QString *error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *error = QStringLiteral("pipe failed");
        return false;
    }
    char fdText[16];
    std::snprintf(fdText, sizeof fdText, "%d", fds[1]);
    const pid_t pid = fork();
    if (pid < 0) {
        *error = QStringLiteral("fork failed");
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        // -displayfd: the server takes a free display number and writes it to the pipe once
        // it accepts connections.
        execlp("Xvfb", "Xvfb", "-displayfd", fdText, "-nolisten", "tcp", "-noreset", "-screen", "0",
               "1024x768x24", static_cast<char *>(nullptr));
        _exit(127);
    }
    m_pid = pid;
    // With the parent's copy closed, a child that exits early ends the pipe, and read() returns 0
    // at once instead of poll() waiting out its timeout.
    close(fds[1]);

    QByteArray number;
    pollfd p {fds[0], POLLIN, 0};
    while (!number.endsWith('\n')) {
        const int ready = poll(&p, 1, 15000);
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[32];
        const ssize_t n = ready > 0 ? read(fds[0], buffer, sizeof buffer) : 0;
        if (n <= 0)
            break;
        number.append(buffer, int(n));
    }
    close(fds[0]);
    number = number.trimmed();
    if (number.isEmpty()) {
        *error = QStringLiteral("Xvfb did not report a display (is the xvfb package installed?)");
        return false;
    }
    // A reported "99" and newline become ":99".
    m_display = ':' + number;
    return true;
}
