// The arithmetic of the routing grid: cell texts, their two drawn lines, and which outputs a
// dragged block covers.
#include "GridNumbering.h"

#include <QTest>

using GridNumbering::Cell;

// Makes Cell usable as a test data column. The macro must stand at global scope, ahead of the
// first addColumn<Cell> and QFETCH of that type.
Q_DECLARE_METATYPE(Cell)

class GridTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs each _data slot with the test of the same name and runs that test once per
    // row, so the two must be renamed together.
    void cellText_data();
    void cellText();
    void splitCellText_data();
    void splitCellText();
    void blockOutputs_data();
    void blockOutputs();
};

void GridTest::cellText_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("route");
    QTest::addColumn<QByteArray>("expected");
    // An empty route adds no dot, so the text is the bare name.
    QTest::newRow("no route yet") << QByteArray("7") << QByteArray() << QByteArray("7");
    QTest::newRow("routed") << QByteArray("7") << QByteArray("3") << QByteArray("7.3");
    // This text does not split back into its parts: splitCellText cuts "1.5.3" at the first dot,
    // giving "1" and "5.3".
    QTest::newRow("dotted name") << QByteArray("1.5") << QByteArray("3") << QByteArray("1.5.3");
    QTest::newRow("display name") << QByteArray("\xb5\xe7\xca\xd3") << QByteArray("DVD")
                                  << QByteArray("\xb5\xe7\xca\xd3.DVD");
}

void GridTest::cellText()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, route);
    QFETCH(QByteArray, expected);
    QCOMPARE(GridNumbering::cellText(name, route), expected);
}

void GridTest::splitCellText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("name and route") << QByteArray("7.3") << QByteArray("7") << QByteArray("3");
    QTest::newRow("first dot only") << QByteArray("1.5.3") << QByteArray("1") << QByteArray("5.3");
    QTest::newRow("no dot") << QByteArray("12") << QByteArray("12") << QByteArray();
    // A dot with nothing after it is no separator and stays in the first line, whereas "a.." below
    // is cut at its first dot because a second one follows.
    QTest::newRow("dot last") << QByteArray("12.") << QByteArray("12.") << QByteArray();
    QTest::newRow("two dots at end") << QByteArray("a..") << QByteArray("a") << QByteArray(".");
    QTest::newRow("dot first") << QByteArray(".5") << QByteArray() << QByteArray("5");
    QTest::newRow("lone dot") << QByteArray(".") << QByteArray(".") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    // GBK "电视" then ".DVD": no trail byte is ever taken for the dot.
    QTest::newRow("gbk name") << QByteArray("\xb5\xe7\xca\xd3.DVD")
                              << QByteArray("\xb5\xe7\xca\xd3") << QByteArray("DVD");
}

void GridTest::splitCellText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    const auto lines = GridNumbering::splitCellText(text);
    QCOMPARE(lines.first, first);
    QCOMPARE(lines.second, second);
}

void GridTest::blockOutputs_data()
{
    QTest::addColumn<Cell>("start");
    QTest::addColumn<Cell>("end");
    QTest::addColumn<int>("columns");
    QTest::addColumn<Cell>("normalisedStart");
    QTest::addColumn<QList<int>>("outputs"); // the marked outputs, from 1

    // A Cell is {column, row}, both from 0, and its output is row * columns + column + 1: the far
    // corner {1, 2} in 4 columns gives 2 * 4 + 1 + 1 = 10.
    QTest::newRow("2x3 block in 4 columns")
        << Cell {0, 0} << Cell {1, 2} << 4 << Cell {0, 0} << QList<int> {1, 2, 5, 6, 9, 10};
    QTest::newRow("single cell") << Cell {2, 1} << Cell {2, 1} << 4 << Cell {2, 1}
                                 << QList<int> {7};
    QTest::newRow("dragged up-left: corners swap")
        << Cell {3, 4} << Cell {1, 1} << 4 << Cell {1, 1}
        << QList<int> {6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19, 20};
    QTest::newRow("dragged down-left: each axis ordered")
        << Cell {3, 1} << Cell {1, 4} << 4 << Cell {1, 1}
        << QList<int> {6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19, 20};
    // Only the rows swap here: the corners become {1, 0} and {3, 1}.
    QTest::newRow("dragged up-right: each axis ordered")
        << Cell {1, 1} << Cell {3, 0} << 4 << Cell {1, 0} << QList<int> {2, 3, 4, 6, 7, 8};
    // Corners that reach past the 256 outputs mark only what lies inside.
    QTest::newRow("past the last output")
        << Cell {14, 15} << Cell {15, 17} << 16 << Cell {14, 15} << QList<int> {255, 256};
    // Normalising orders the corners but does not clamp them, so the start stays {-1, -1}. Of the
    // four cells covered, only {0, 0} has a number from 1 up.
    QTest::newRow("before the first output")
        << Cell {-1, -1} << Cell {0, 0} << 16 << Cell {-1, -1} << QList<int> {1};
}

void GridTest::blockOutputs()
{
    QFETCH(Cell, start);
    QFETCH(Cell, end);
    QFETCH(int, columns);
    QFETCH(Cell, normalisedStart);
    QFETCH(QList<int>, outputs);

    // Orders both corners in place. Only the start is compared directly; a wrong end shows up in
    // the marked outputs.
    GridNumbering::normaliseCorners(start, end);
    QCOMPARE(start, normalisedStart);

    // Cleared first, so that every mark found below comes from this call.
    GridNumbering::SelectionMask mask {};
    GridNumbering::MarkSelection(mask, start.column, end.column, start.row, end.row, columns);
    QList<int> marked;
    for (int n = 0; n < GridNumbering::MaxOutputs; ++n)
        if (mask[n])
            marked << n + 1;
    // The marks are collected in ascending order, so the expected lists must be ascending too.
    QCOMPARE(marked, outputs);
}

QTEST_GUILESS_MAIN(GridTest)
#include "grid_test.moc"
