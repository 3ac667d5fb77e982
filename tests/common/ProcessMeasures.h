#pragma once

#include <QtGlobal>

// Measures of this test process itself, for the tests that bound what the program costs
// while it runs in the process: CPU time (POSIX), resident memory and its peak (Linux, /proc).
namespace ProcessMeasures {

#ifdef Q_OS_UNIX
// CPU time (user + system) this process spends while the event loop runs for `ms`.
qint64 cpuMsDuring(int ms);
#endif
// Resident memory now, in KiB; -1 when it cannot be read.
qint64 residentKiB();
// The highest resident memory since the process started or since resetPeakResident(), in
// KiB; -1 when it cannot be read.
qint64 peakResidentKiB();
void resetPeakResident();

} // namespace ProcessMeasures
