/*
 * Forks a child to run a test's body and brings its answer back through a pipe. run() reads to end
 * of file and reaps the child, while runAndHold() leaves it paused until end() kills and reaps it.
 */
#include "ChildAnswer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray answerOf(const std::function<QByteArray()> &body, bool hold, pid_t *child)
{
    int out[2];
    if (::pipe(out) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        const QByteArray answer = body();
        [[maybe_unused]] ssize_t n = ::write(out[1], answer.constData(), answer.size());
        ::close(out[1]);
        if (hold) // hold on until the parent is done
            ::pause();
        ::_exit(0);
    }
    ::close(out[1]);
    // The parent's own write end must be closed by now, or read() would never report end of file.
    QByteArray answer;
    char buf[1024];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
        answer += QByteArray(buf, int(n));
        if (hold)
            break; // the child stays alive, holding what it opened
    }
    ::close(out[0]);
    if (hold)
        *child = pid;
    else
        ::waitpid(pid, nullptr, 0);
    return answer;
}

} // namespace

namespace ChildAnswer {

QByteArray run(const std::function<QByteArray()> &body)
{
    return answerOf(body, false, nullptr);
}

QByteArray runAndHold(const std::function<QByteArray()> &body, pid_t &child)
{
    return answerOf(body, true, &child);
}

void end(pid_t &child)
{
    // After a failed fork the pid is -1, which kill() would take as every process it may signal.
    if (child <= 0)
        return;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    child = 0;
}

QByteArray dropRoot()
{
    if (::geteuid() != 0)
        return {};
    // The group changes first: once the user is no longer root, setgid() would be refused.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
        return "could not become nobody: " + QByteArray(std::strerror(errno));
    return {};
}

} // namespace ChildAnswer
