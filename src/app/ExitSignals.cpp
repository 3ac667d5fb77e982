/*
 * Carries Unix signals into the Qt event loop through a pipe: the handler writes a byte, the
 * notifier on the read end wakes the loop, and exitRequested is emitted from there, where ordinary
 * code may run.
 */
#include "ExitSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t signalled = 0;

extern "C" void onExitSignal(int number)
{
    // The flag is never cleared; a second SIGINT (2) exits with 130.
    if (signalled)
        _exit(128 + number);
    signalled = 1;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

} // namespace
#endif

ExitSignals::ExitSignals(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        // Empties the pipe; the read end must be non-blocking, or the last read would hang the
        // loop.
        while (::read(signalPipe[0], &byte, 1) > 0) { }
        m_requested = true;
        emit exitRequested();
    });
    struct sigaction action = {};
    action.sa_handler = onExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
#endif
}

ExitSignals::~ExitSignals()
{
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
#endif
}
