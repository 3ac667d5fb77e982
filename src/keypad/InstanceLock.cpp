#include "InstanceLock.h"

#include <QDir>
#include <QFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

InstanceLock::InstanceLock(const QString &folder)
    : m_fileName(QDir(folder).filePath(QStringLiteral("Vantrelo.lock")))
    , m_lock(m_fileName)
{
    // A running copy keeps the lock however long it runs; only a copy that is no longer
    // alive loses it (QLockFile checks the holder's process id).
    m_lock.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock()
{
    if (m_lock.isLocked() || m_lock.tryLock(0))
        return true;
    // Only a lock held by a running copy keeps this one from starting. A folder where no
    // lock file can be written must not end the program silently: it runs unguarded.
    return m_lock.error() != QLockFile::LockFailedError;
}

bool InstanceLock::isLocked() const
{
    return m_lock.isLocked();
}

#else

InstanceLock::InstanceLock(const QString &folder)
    : m_fileName(QDir(folder).filePath(QStringLiteral("Vantrelo.lock")))
{
}

InstanceLock::~InstanceLock()
{
    // The file stays: removing it could let a copy that opened it just now lock a file
    // that the next copy no longer sees.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool InstanceLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_fileName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A folder where no lock file can be written must not end the program silently: it
    // runs unguarded.
    if (fd < 0)
        return true;
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool heldByAnother = errno == EWOULDBLOCK;
        ::close(fd);
        // Only a lock held by a running copy keeps this one from starting.
        return !heldByAnother;
    }
    m_fd = fd;
    return true;
}

bool InstanceLock::isLocked() const
{
    return m_fd >= 0;
}

#endif
