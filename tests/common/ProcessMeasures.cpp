/*
 * Reads this process's CPU time from getrusage() and its memory figures from /proc. The CPU figure
 * is a difference around a running event loop, so it counts all threads of the process.
 */
#include "ProcessMeasures.h"

#include <QFile>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace ProcessMeasures {

namespace {

#ifdef Q_OS_UNIX
qint64 cpuMs()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    // Microseconds are summed before dividing: 1.7 s user and 0.6 s system give 1000 + 1300 = 2300
    // ms.
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000
        + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}
#endif

// A "Name:   1234 kB" line of /proc/self/status, in KiB.
qint64 statusKiB(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

#ifdef Q_OS_UNIX
qint64 cpuMsDuring(int ms)
{
    const qint64 before = cpuMs();
    QTest::qWait(ms);
    return cpuMs() - before;
}
#endif

qint64 residentKiB()
{
    return statusKiB("VmRSS:");
}

qint64 peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes the kernel lower VmHWM to the current resident size.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace ProcessMeasures
