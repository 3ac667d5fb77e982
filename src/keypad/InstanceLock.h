#pragma once

#include <QLockFile>
#include <QString>

// Keeps the program to one running copy where no global hot keys exist to do it (there the
// second copy's fixed hot keys are refused). A lock file in the settings folder; a lock left
// by a copy that died is taken over. Released when the object is destroyed.
class InstanceLock final
{
public:
    explicit InstanceLock(const QString &folder);
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // false: another running copy holds the lock. true also when no lock file can be
    // written there (the program then runs without the guard).
    bool tryLock();
    bool isLocked() const { return m_lock.isLocked(); }
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    QLockFile m_lock;
};
