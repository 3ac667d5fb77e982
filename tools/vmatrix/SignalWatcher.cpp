/*
 * Turns process signals into Qt signals by way of a signalfd and a notifier. blockWatchedSignals()
 * and the constructor take their set from watchedSignals(), so both cover the same signals. The
 * blocking must come first: a signal that is not blocked takes its default action instead of
 * waiting in the descriptor.
 */
#include "SignalWatcher.h"

#include "AppError.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t watchedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void SignalWatcher::blockWatchedSignals()
{
    const sigset_t set = watchedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatcher::SignalWatcher(QObject *parent)
    : QObject(parent)
{
    const sigset_t set = watchedSignals();
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0)
        throw AppError(QStringLiteral("cannot watch signals"));
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::onReadable);
}

SignalWatcher::~SignalWatcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SignalWatcher::onReadable()
{
    signalfd_siginfo info;
    // Reads until the non-blocking descriptor is empty, as several signals may be waiting at one
    // wake-up. Whatever is not SIGUSR1 in the set asks to quit.
    while (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info)) {
        if (info.ssi_signo == SIGUSR1)
            emit tableRequested();
        else
            emit quitRequested();
    }
}
