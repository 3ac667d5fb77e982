#pragma once

#include <QString>

#ifdef Q_OS_WIN
#include <QLockFile>
#endif

// Keeps the program to one running copy where no global hot keys exist to do it (there the
// second copy's fixed hot keys are refused). A lock file in the settings folder; a lock left
// by a copy that died is taken over. Released when the object is destroyed.
class InstanceLock final
{
public:
    explicit InstanceLock(const QString &folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // false: another running copy holds the lock. true also when no lock file can be
    // written there (the program then runs without the guard).
    bool tryLock();
    bool isLocked() const;
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
#ifdef Q_OS_WIN
    QLockFile m_lock;
#else
    // The file held with flock(): the system lets go of it when the process ends, however
    // it ends, and taking it writes nothing and waits for no disk.
    int m_fd = -1;
#endif
};
