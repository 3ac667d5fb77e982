/*
 * Sets up a folder for the link tests and afterwards judges what happened on the link.
 * prepareFolder() writes the settings, routeDisagreement() compares three views of the same
 * routes, and completeCommands() measures how far a byte stream got through the expected commands.
 */
#include "LinkFaultKit.h"

#include "GridNumbering.h"
#include "MainWindowFixture.h"
#include "MatrixProfile.h"
#include "RoutingGridView.h"

namespace LinkFaultKit {

namespace {
QString key(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

void prepareFolder(const MainWindowFixture &app, const QString &serialPath)
{
    IniFile config = app.file(QStringLiteral("Config"));
    config.WriteString(key(Keys::SerialSection), key(Keys::SerialPort), serialPath.toLocal8Bit());
    IniFile vga = app.file(QStringLiteral("ConfigVGA"));
    // These values are positions in the lists, not sizes: position 2 in a list that starts at "2"
    // means 4 columns.
    vga.WriteInteger(key(Keys::Layout), key(Keys::Columns), 2); // HD list starts at "2"
    vga.WriteInteger(key(Keys::Layout), key(Keys::Rows), 2);
    vga.WriteInteger(key(Keys::Layout), key(Keys::Interval), 2); // "100"
}

QString routeDisagreement(MainWindowFixture &app)
{
    const MatrixProfile &hd = app.form().context().hd;
    const IniFile vga = app.file(QStringLiteral("ConfigVGA"));
    RoutingGridView *grid = app.grid();
    const int columns = grid->columnCount();
    for (int n = 0; n < Outputs; ++n) {
        const QByteArray inMemory = hd.RouteRecord[size_t(n)];
        const QByteArray inFile = vga.ReadString(key(Keys::RouteRecord), Keys::routeKey(n + 1), {});
        // Outputs fill the grid row by row: with 4 columns, output 6 has n = 5 and sits at column
        // 1, row 1.
        const QByteArray onGrid = grid->cellText(n % columns, n / columns);
        const QByteArray expectedCell
            = GridNumbering::cellText(hd.OutputNames[size_t(n)], inMemory);
        // Stops at the first output that differs. A key absent from the file reads as empty and so
        // matches an empty record.
        if (inMemory != inFile || onGrid != expectedCell)
            return QStringLiteral("output %1: memory '%2', file '%3', cell '%4'")
                .arg(n + 1)
                .arg(QString::fromLatin1(inMemory), QString::fromLatin1(inFile),
                     QString::fromLatin1(onGrid));
    }
    return {};
}

int completeCommands(const QByteArray &received, const QList<QByteArray> &expected)
{
    QByteArray all;
    for (const QByteArray &c : expected)
        all += c;
    // Also rejects bytes beyond the last expected command, since a longer text cannot be a
    // beginning of a shorter one.
    if (!all.startsWith(received))
        return -1;
    int complete = 0;
    qsizetype length = 0;
    for (const QByteArray &c : expected) {
        length += c.size();
        // A command cut off in the middle does not count: for AB, CDE and received ABC, length
        // goes 2, then 5 > 3, so the answer is 1.
        if (length > received.size())
            break;
        ++complete;
    }
    return complete;
}

} // namespace LinkFaultKit
