#pragma once

#include <QByteArray>
#include <QString>

class AppUnderTest;

// What the link fault tests share: a settings folder with a 4 x 4 HD grid and a port, a check
// that memory, file and grid agree on the route record, and measures of the process itself.
namespace LinkFaultKit {

inline constexpr int Outputs = 16; // the 4 x 4 grid

// Config names `serialPath` as the port (empty: no port at all); ConfigVGA gives 4 x 4 cells
// and the 100 ms interval.
void prepareFolder(const AppUnderTest &app, const QString &serialPath);

// An empty text when the HD route record in memory, in ConfigVGA and on the grid agree for
// every output; else what differs.
QString routeDisagreement(AppUnderTest &app);

// The commands of `expected` (in order) that `received` holds completely; -1 when `received`
// is not a beginning of their concatenation.
int completeCommands(const QByteArray &received, const QList<QByteArray> &expected);

// CPU time (user + system) this process spends while the event loop runs for `ms`.
qint64 cpuMsDuring(int ms);
// Resident memory of this process in KiB.
qint64 residentKiB();

// Everything readable on a non-blocking descriptor now.
QByteArray drain(int fd);

} // namespace LinkFaultKit
