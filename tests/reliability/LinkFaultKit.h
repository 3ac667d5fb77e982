#pragma once

#include <QByteArray>
#include <QString>

class MainWindowFixture;

// What the link fault tests share: a settings folder with a 4 x 4 HD grid and a port, a check
// that memory, file and grid agree on the route record.
namespace LinkFaultKit {

inline constexpr int Outputs = 16; // the 4 x 4 grid

// Config names `serialPath` as the port (empty: no port at all); ConfigVGA gives 4 x 4 cells
// and the 100 ms interval.
void prepareFolder(const MainWindowFixture &app, const QString &serialPath);

// An empty text when the HD route record in memory, in ConfigVGA and on the grid agree for
// every output; else what differs.
QString routeDisagreement(MainWindowFixture &app);

// The commands of `expected` (in order) that `received` holds completely; -1 when `received`
// is not a beginning of their concatenation.
int completeCommands(const QByteArray &received, const QList<QByteArray> &expected);

} // namespace LinkFaultKit
