#include "InstanceLock.h"

#include <QDir>

InstanceLock::InstanceLock(const QString &folder)
    : m_fileName(QDir(folder).filePath(QStringLiteral("Vantrelo.lock")))
    , m_lock(m_fileName)
{
    // A running copy keeps the lock however long it runs; only a copy that is no longer
    // alive loses it (QLockFile checks the holder's process id).
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::tryLock()
{
    if (m_lock.isLocked() || m_lock.tryLock(0))
        return true;
    // Only a lock held by a running copy keeps this one from starting. A folder where no
    // lock file can be written must not end the program silently: it runs unguarded.
    return m_lock.error() != QLockFile::LockFailedError;
}
