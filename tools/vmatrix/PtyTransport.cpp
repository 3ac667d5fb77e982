/*
 * Provides a pseudo-terminal as a serial line and turns the bytes that arrive on its master side
 * into frames. open() has to succeed before anything flows: it creates the pair, sets it up, makes
 * the link and only then starts the notifier. Incoming bytes go through onReadable() into the
 * framer, whose frames leave as this object's own signal, while write() sends directly to the
 * master. If open() throws after the pair exists, the destructor still closes both descriptors.
 */
#include "PtyTransport.h"

#include "AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Call it straight after the failing call, since later library calls may change errno.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

PtyTransport::PtyTransport(int gapMs, QObject *parent)
    : QObject(parent)
    , m_framer(gapMs, this)
{
    connect(&m_framer, &GapFramer::frameReady, this, &PtyTransport::frameReady);
}

PtyTransport::~PtyTransport()
{
    // The link goes before the descriptors are closed, so that it does not outlast the terminal it
    // names.
    removeLink();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void PtyTransport::open(const QString &linkPath)
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw AppError(QStringLiteral("cannot open a pseudo-terminal: %1").arg(errnoText()));
    // Raw until the program sets its own port settings: no echo, no line editing, no
    // translation of CR and LF, every byte value passes.
    termios tio {};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);

    if (!linkPath.isEmpty()) {
        const QFileInfo info(linkPath);
        // The link test comes first because exists() follows links and is false for one whose
        // target has gone, such as a leftover from an earlier run.
        if (info.isSymLink()) {
            if (!QFile::remove(linkPath))
                throw AppError(QStringLiteral("cannot replace the link %1").arg(linkPath));
        } else if (info.exists()) {
            throw AppError(QStringLiteral("%1 exists and is not a symbolic link; not replacing it")
                               .arg(linkPath));
        }
        if (::symlink(name, QFile::encodeName(linkPath).constData()) != 0)
            throw AppError(
                QStringLiteral("cannot make the link %1: %2").arg(linkPath, errnoText()));
        // Set only once the link has been made, so removeLink() has nothing to remove after a
        // failure.
        m_linkPath = linkPath;
    }

    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyTransport::onReadable);
}

void PtyTransport::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    // A partial write moves done forward: if 6 of 10 bytes are taken, the next round offers the
    // last 4. An interrupted call is repeated; a full buffer ends the loop.
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
}

void PtyTransport::onReadable()
{
    char buffer[4096];
    for (;;) {
        // The master is non-blocking, so the loop drains it until EAGAIN instead of stalling the
        // event loop.
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            m_framer.push(QByteArray(buffer, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        // A hang-up cannot happen while the slave is held, so this is a real fault; stop
        // watching rather than spin on it.
        m_notifier->setEnabled(false);
        // Bytes still waiting for their gap are sent on as a last frame.
        m_framer.finish();
        return;
    }
}

void PtyTransport::removeLink()
{
    if (m_linkPath.isEmpty())
        return;
    // Only our own link goes: someone may have put a new one there meanwhile.
    if (QFileInfo(m_linkPath).symLinkTarget() == QFileInfo(m_slavePath).absoluteFilePath())
        QFile::remove(m_linkPath);
    // Makes a second call do nothing.
    m_linkPath.clear();
}
