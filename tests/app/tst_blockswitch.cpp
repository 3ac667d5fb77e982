// Block switching end to end: a block dragged over the routing grid, an input picked from the
// menu, and the commands on a real pseudo-terminal and a TCP peer on 127.0.0.1, with the route
// record, the cells, ConfigVGA and the log window following.
#include "MainWindowFixture.h"

#include "Gbk.h"
#include "InputMenu.h"
#include "Lamp.h"
#include "OperationProgress.h"
#include "ProgressLine.h"
#include "Pty.h"
#include "RoutingGridView.h"
#include "TcpPeer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <sys/resource.h>

namespace {
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray joined(const QList<QByteArray> &commands)
{
    QByteArray all;
    for (const QByteArray &c : commands)
        all += c;
    return all;
}

QList<QByteArray> textCommands(int input, const QList<int> &outputs)
{
    QList<QByteArray> out;
    for (int o : outputs)
        out << QByteArray::number(input) + 'V' + QByteArray::number(o);
    return out;
}

// When the last byte of each command arrived, from time-stamped chunks.
template<typename Chunks>
QList<qint64> arrivalTimes(const Chunks &chunks, const QList<QByteArray> &commands)
{
    QList<qint64> times;
    qint64 received = 0;
    qint64 nextEnd = 0;
    int k = 0;
    for (const auto &chunk : chunks) {
        received += chunk.bytes.size();
        while (k < commands.size() && received >= nextEnd + commands[k].size()) {
            nextEnd += commands[k].size();
            times << chunk.msecs;
            ++k;
        }
    }
    return times;
}

double cpuSeconds()
{
    rusage r {};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The serial port's pty and a TCP peer on 127.0.0.1; declared before the window, so they go
// after it.
struct GridWires
{
    Pty pty;
    TcpPeer peer;
};

enum class Wires { SerialOnly, SerialAndTcp };

// Starts the window with its serial port on the pty, a grid of columns x rows and the HD
// interval at the given list index; with SerialAndTcp connects its TCP link to the peer as well
// (the test checks peer.hasClient()); and shows the grid tab.
MainWindow &startOnGrid(MainWindowFixture &f, GridWires &wires, int columns, int rows,
                        int intervalIndex, Wires links = Wires::SerialOnly)
{
    f.config().WriteString(u("串口设置"), u("串口"), wires.pty.slavePath().toUtf8());
    f.configVGA().WriteInteger(u("行列设置"), u("行"), columns - 2);
    f.configVGA().WriteInteger(u("行列设置"), u("列"), rows - 2);
    f.configVGA().WriteInteger(u("行列设置"), u("切换间隔时间"), intervalIndex);
    MainWindow &form = f.start();
    if (links == Wires::SerialAndTcp) {
        f.find<QLineEdit>("LedIP")->setText(QStringLiteral("127.0.0.1"));
        f.find<QLineEdit>("LedPort")->setText(QString::number(wires.peer.port()));
        QTest::mouseClick(f.find<QPushButton>("BtnNetSwitch"), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return wires.peer.hasClient(); }, 5000);
    }
    f.find<QTabWidget>("PageControl1")->setCurrentIndex(0);
    QTest::qWait(50);
    return form;
}

// Drags over the block from one corner cell to the other and picks the input from the menu,
// as a user switches a block.
void switchBlock(MainWindowFixture &f, int fromColumn, int fromRow, int toColumn, int toRow,
                 int input)
{
    f.dragCells(fromColumn, fromRow, toColumn, toRow);
    f.chooseInput(input);
}
} // namespace

Q_DECLARE_METATYPE(QList<QByteArray>)

class TestBlockSwitch final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blockOnBothLinks();
    void templateCommandsOnTheWire();
    void formatErrorShownForEachCell();
    void blockCorners_data();
    void blockCorners();
    void rightClickKeepsTheCorners();
    void displayNameIsTheRouteEntry();
    void numberingFollowsTheGridNotTheCombo();
    void deviceVanishesInTheMiddle();
    void refusedRouteRecordEndsTheBlock();
    void blockStaysHighlightedWhileSwitched();
    void heldBlockRepaintedWhenItsSelectionIsGone();
    void inputChosenByKeysTwice();
    void progressShownAndStopEndsTheBlock_data();
    void progressShownAndStopEndsTheBlock();
    void unusedProgressLeavesTheWindowAsItWas();
    void progressCountFitsAndLaysOutNothing_data();
    void progressCountFitsAndLaysOutNothing();
};

namespace {
// Whether the cell is drawn in a highlight colour, from the pixels of the grid.
bool drawnHighlighted(RoutingGridView *grid, const QImage &image, int column, int row)
{
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    const QColor pixel = image.pixelColor(r.bottomRight() - QPoint(3, 3));
    const QPalette pal = grid->palette();
    return pixel == pal.color(QPalette::Active, QPalette::Highlight)
        || pixel == pal.color(QPalette::Inactive, QPalette::Highlight);
}

QImage gridImage(RoutingGridView *grid)
{
    return grid->viewport()->grab().toImage();
}

// The grid as it was last painted on screen (grab() paints it afresh, so a cell that was
// never repainted would still look right there).
QImage gridOnScreen(RoutingGridView *grid)
{
    QWidget *viewport = grid->viewport();
    const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
    return grid->screen()
        ->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(),
                     viewport->height())
        .toImage();
}
} // namespace

void TestBlockSwitch::blockOnBothLinks()
{
    GridWires wires;
    MainWindowFixture f;
    MainWindow &form = startOnGrid(f, wires, 4, 3, 2, Wires::SerialAndTcp); // 100 ms
    QVERIFY(wires.peer.hasClient());
    wires.pty.clearChunks();

    switchBlock(f, 0, 0, 1, 2, 3);

    const QList<int> outputs {1, 2, 5, 6, 9, 10};
    const QList<QByteArray> commands = textCommands(3, outputs);
    const QByteArray wire = joined(commands);
    QCOMPARE(wires.pty.readAtLeast(wire.size(), 5000), wire);
    QCOMPARE(wires.peer.readAtLeast(wire.size(), 5000), wire);

    // One command per interval: never two at once, never stalled.
    const QList<qint64> times = arrivalTimes(wires.pty.chunks(), commands);
    QCOMPARE(times.size(), commands.size());
    for (int k = 1; k < times.size(); ++k) {
        const qint64 gap = times[k] - times[k - 1];
        QVERIFY2(gap >= 70 && gap < 1500, qPrintable(QStringLiteral("gap %1 ms").arg(gap)));
    }

    QStringList expectedLog;
    for (const QByteArray &c : commands)
        expectedLog << QString::fromLatin1(c);
    QTRY_COMPARE(f.logLines(), expectedLog);

    AppContext &ctx = form.context();
    IniFile vga = f.configVGA();
    for (int n = 0; n < 12; ++n) {
        const bool switched = outputs.contains(n + 1);
        const QByteArray route = switched ? QByteArray("3") : QByteArray();
        QCOMPARE(ctx.hd.RouteRecord[n], route);
        QCOMPARE(f.grid()->cellText(n % 4, n / 4),
                 QByteArray::number(n + 1) + (switched ? ".3" : ""));
        QCOMPARE(vga.ReadString(u("切换过程记录"), QStringLiteral("输出%1").arg(n + 1), "-"),
                 switched ? route : QByteArray("-"));
    }
    QVERIFY(f.prompts.shown.isEmpty());
}

void TestBlockSwitch::templateCommandsOnTheWire()
{
    GridWires wires;
    MainWindowFixture f;
    IniFile vga = f.configVGA();
    const QString code = u("代码格式设置");
    const QList<QByteArray> slotTexts {"BB", "00", "01", "00"};
    for (int k = 0; k < slotTexts.size(); ++k)
        vga.WriteString(code, QStringLiteral("StrCode%1").arg(k + 1), slotTexts[k]);
    vga.WriteInteger(code, u("输入位于"), 2);
    vga.WriteInteger(code, u("输出位于"), 4);
    vga.WriteBool(code, u("0为1"), true);
    vga.WriteBool(code, u("校验和"), false);
    vga.WriteBool(code, u("是否使用第三方控制协议"), true);
    startOnGrid(f, wires, 2, 2, 0);

    switchBlock(f, 0, 0, 1, 0, 3);
    // Channels one lower: input 3 as 02, outputs 1 and 2 as 00 and 01.
    const QByteArray wire("\xBB\x02\x01\x00\xBB\x02\x01\x01", 8);
    QCOMPARE(wires.pty.readAtLeast(wire.size(), 5000), wire);
    QTRY_COMPARE(f.logLines(), (QStringList {"BB020100", "BB020101"}));
}

void TestBlockSwitch::formatErrorShownForEachCell()
{
    GridWires wires;
    MainWindowFixture f;
    IniFile vga = f.configVGA();
    vga.WriteString(u("代码格式设置"), u("StrCode1"), "BB");
    vga.WriteString(u("代码格式设置"), u("转换形式-15转为"), "FF");
    vga.WriteBool(u("代码格式设置"), u("是否使用第三方控制协议"), true);
    MainWindow &form = startOnGrid(f, wires, 2, 2, 0);
    int routesWhenShown = -1;
    f.prompts.onShown = [&](const RecordingPrompts::Shown &) {
        if (routesWhenShown < 0)
            routesWhenShown = int(!form.context().hd.RouteRecord[0].isEmpty());
    };

    switchBlock(f, 0, 0, 1, 0, 2);
    QTRY_COMPARE(form.context().hd.RouteRecord[1], QByteArray("2"));
    QTRY_COMPARE(f.prompts.messages().size(), 2);
    QVERIFY(f.prompts.messages().first().startsWith(u("代码格式不正确！请重新设置。")));
    QCOMPARE(routesWhenShown, 0); // the worker waits for the message before the cell's steps
    QCOMPARE(form.context().hd.RouteRecord[0], QByteArray("2"));
    QCOMPARE(f.grid()->cellText(1, 0), QByteArray("2.2"));
    QCOMPARE(f.configVGA().ReadString(u("切换过程记录"), u("输出2"), "-"), QByteArray("2"));
    QTest::qWait(200);
    QVERIFY(wires.pty.readFor(100).isEmpty());
    QVERIFY(f.logLines().isEmpty());
}

void TestBlockSwitch::blockCorners_data()
{
    // Corners as cells of a 4 x 5 grid; column -1 is a point above and left of the grid,
    // column 99 a point right of the last cell in the given row.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QList<int>>("outputs");
    // Whichever way the block is dragged, it is switched row by row, left to right.
    const QList<int> block {6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19, 20};
    QTest::newRow("single click") << QPoint(2, 3) << QPoint(2, 3) << QList<int> {15};
    QTest::newRow("down-right drag") << QPoint(1, 1) << QPoint(3, 4) << block;
    QTest::newRow("up-left drag") << QPoint(3, 4) << QPoint(1, 1) << block;
    QTest::newRow("down-left drag") << QPoint(3, 1) << QPoint(1, 4) << block;
    QTest::newRow("up-right drag") << QPoint(1, 4) << QPoint(3, 1) << block;
    QTest::newRow("up-right drag over two rows")
        << QPoint(1, 1) << QPoint(3, 0) << QList<int> {2, 3, 4, 6, 7, 8};
    QTest::newRow("release above-left of the grid")
        << QPoint(1, 1) << QPoint(-1, -1) << QList<int> {1, 2, 5, 6};
    QTest::newRow("release right of the last column")
        << QPoint(2, 0) << QPoint(99, 0) << QList<int> {3, 4};
}

void TestBlockSwitch::blockCorners()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QList<int>, outputs);
    GridWires wires;
    MainWindowFixture f;
    MainWindow &form = startOnGrid(f, wires, 4, 5, 0); // 50 ms
    RoutingGridView *grid = f.grid();
    auto point = [&](const QPoint &cell) {
        if (cell.x() == -1)
            return QPoint(-4, -4);
        if (cell.x() == 99)
            return QPoint(grid->viewport()->width() - 2, f.cellCentre(0, cell.y()).y());
        return f.cellCentre(cell.x(), cell.y());
    };
    f.drag(point(from), point(to));
    f.chooseInput(3);

    const QByteArray wire = joined(textCommands(3, outputs));
    if (outputs.isEmpty()) {
        QVERIFY(wires.pty.readFor(400).isEmpty());
    } else {
        QCOMPARE(wires.pty.readAtLeast(wire.size(), 5000), wire);
        QVERIFY(wires.pty.readFor(150).isEmpty());
    }
    for (int n = 0; n < 20; ++n)
        QTRY_COMPARE(form.context().hd.RouteRecord[n],
                     outputs.contains(n + 1) ? QByteArray("3") : QByteArray());
}

void TestBlockSwitch::rightClickKeepsTheCorners()
{
    GridWires wires;
    MainWindowFixture f;
    startOnGrid(f, wires, 4, 5, 0);
    switchBlock(f, 0, 0, 1, 0, 1);
    QCOMPARE(wires.pty.readAtLeast(6, 5000), QByteArray("1V11V2"));

    RoutingGridView *grid = f.grid();
    // Through the window, so that the press also brings the context-menu event.
    const QPoint at = grid->viewport()->mapTo(&f.form(), f.cellCentre(3, 4));
    QTest::mouseClick(f.form().windowHandle(), Qt::RightButton, {}, at);
    // The highlight still shows the block that the menu switches.
    auto selected = [grid](int c, int r) { return grid->item(r, c)->isSelected(); };
    QVERIFY(selected(0, 0) && selected(1, 0) && !selected(3, 4));
    QTRY_VERIFY(f.find<QMenu>("PM2")->isVisible());
    f.chooseInput(4);
    QCOMPARE(wires.pty.readAtLeast(6, 5000), QByteArray("4V14V2"));
}

void TestBlockSwitch::displayNameIsTheRouteEntry()
{
    GridWires wires;
    MainWindowFixture f;
    f.configVGA().WriteString(u("输入名称设置"), u("INPUT3"), "DVD");
    f.configVGA().WriteString(u("输出名称设置"), u("OUTPUT4"), "1.5");
    MainWindow &form = startOnGrid(f, wires, 2, 2, 0);
    switchBlock(f, 1, 1, 1, 1, 3);
    QCOMPARE(wires.pty.readAtLeast(3, 5000), QByteArray("3V4"));
    QTRY_COMPARE(form.context().hd.RouteRecord[3], QByteArray("DVD"));
    QCOMPARE(f.grid()->cellText(1, 1), QByteArray("1.5.DVD"));
    QCOMPARE(f.configVGA().ReadString(u("切换过程记录"), u("输出4"), "-"), QByteArray("DVD"));
}

void TestBlockSwitch::numberingFollowsTheGridNotTheCombo()
{
    GridWires wires;
    MainWindowFixture f;
    MainWindow &form = startOnGrid(f, wires, 4, 5, 0);
    // Picked but not confirmed with "确定": the grid still has four columns.
    f.find<QComboBox>("ComboColV")->setCurrentIndex(6); // "8"
    switchBlock(f, 1, 1, 1, 1, 2);
    QCOMPARE(wires.pty.readAtLeast(3, 5000), QByteArray("2V6"));
    QTRY_COMPARE(form.context().hd.RouteRecord[5], QByteArray("2"));
    QCOMPARE(f.grid()->cellText(1, 1), QByteArray("6.2"));
}

void TestBlockSwitch::deviceVanishesInTheMiddle()
{
    GridWires wires;
    MainWindowFixture f;
    MainWindow &form = startOnGrid(f, wires, 2, 2, 5, Wires::SerialAndTcp); // 200 ms
    QVERIFY(wires.peer.hasClient());
    wires.pty.releaseSlave();

    switchBlock(f, 0, 0, 1, 1, 3);
    QCOMPARE(wires.pty.readAtLeast(3, 5000), QByteArray("3V1"));
    wires.pty.closeMaster();

    // The serial port is given up at once; the block goes on over TCP.
    const QByteArray all = joined(textCommands(3, {1, 2, 3, 4}));
    QCOMPARE(wires.peer.readAtLeast(all.size(), 5000), all);
    QTRY_VERIFY(!form.context().links.isSerialOpen());
    QVERIFY(!f.find<Lamp>("ComLed1")->isLit());
    QCOMPARE(f.find<QPushButton>("BtnSwitch")->text(), u("打开串口"));
    QTRY_COMPARE(form.context().hd.RouteRecord[3], QByteArray("3"));

    const double before = cpuSeconds();
    QTest::qWait(500);
    const double used = cpuSeconds() - before;
    QVERIFY2(used < 0.3, qPrintable(QStringLiteral("%1 s of CPU while idle").arg(used)));
    QCOMPARE(f.prompts.errors().size(), 1);
}

void TestBlockSwitch::refusedRouteRecordEndsTheBlock()
{
    GridWires wires;
    MainWindowFixture f;
    MainWindow &form = startOnGrid(f, wires, 2, 2, 5); // 200 ms
    // ConfigVGA can no longer be replaced: a folder has taken its name.
    const QString vgaPath = QDir(f.folder()).filePath(QStringLiteral("ConfigVGA"));
    QVERIFY(QFile::remove(vgaPath));
    QVERIFY(QDir().mkdir(vgaPath));

    switchBlock(f, 0, 0, 1, 1, 3);
    QCOMPARE(wires.pty.readAtLeast(3, 5000), QByteArray("3V1"));
    QTRY_COMPARE(f.prompts.errors(),
                 QStringList {QStringLiteral("Unable to write to %1").arg(vgaPath)});
    // One box for the block, not one per cell: the block ends at the refused entry.
    QTest::qWait(1200);
    QCOMPARE(f.prompts.shown.size(), 1);
    QVERIFY(wires.pty.readFor(100).isEmpty());
    QVERIFY(f.logLines().isEmpty());
    QCOMPARE(form.context().hd.RouteRecord[1], QByteArray());
}

void TestBlockSwitch::blockStaysHighlightedWhileSwitched()
{
    GridWires wires;
    MainWindowFixture f;
    startOnGrid(f, wires, 3, 3, 5); // 200 ms
    RoutingGridView *grid = f.grid();
    // Released far outside the window: the block reaches the last column and row.
    const QPoint outside(grid->viewport()->width() + 300, grid->viewport()->height() + 300);
    f.drag(f.cellCentre(1, 1), outside);
    f.chooseInput(2);

    QCOMPARE(wires.pty.readAtLeast(3, 5000), QByteArray("2V5"));
    const QImage during = gridImage(grid);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            QVERIFY2(drawnHighlighted(grid, during, c, r) == (c >= 1 && r >= 1),
                     qPrintable(QStringLiteral("cell %1,%2").arg(c).arg(r)));

    const QByteArray rest("2V62V82V9");
    QCOMPARE(wires.pty.readAtLeast(rest.size(), 5000), rest);
    // Once the block is done, only the view's own selection is drawn highlighted.
    QTRY_VERIFY(!f.find<QWidget>("ProgressLine")->isVisible());
    const QImage after = gridImage(grid);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(drawnHighlighted(grid, after, c, r), grid->item(r, c)->isSelected());
}

void TestBlockSwitch::heldBlockRepaintedWhenItsSelectionIsGone()
{
    GridWires wires;
    MainWindowFixture f;
    startOnGrid(f, wires, 3, 3, 5); // 200 ms
    RoutingGridView *grid = f.grid();
    switchBlock(f, 0, 0, 1, 1, 2);
    QCOMPARE(wires.pty.readAtLeast(3, 5000), QByteArray("2V1"));

    // Something else clears the view's selection while the block is being switched: the
    // block keeps its highlight, and loses it on screen when the switch ends.
    grid->clearSelection();
    auto blockDrawnOnScreen = [&](bool highlighted) {
        const QImage screen = gridOnScreen(grid);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (drawnHighlighted(grid, screen, c, r) != (highlighted && c <= 1 && r <= 1))
                    return false;
        return true;
    };
    QTRY_VERIFY(blockDrawnOnScreen(true));
    QTRY_VERIFY(!f.find<QWidget>("ProgressLine")->isVisible());
    QCOMPARE(wires.pty.readAtLeast(9, 5000), QByteArray("2V22V42V5"));
    QTRY_VERIFY(blockDrawnOnScreen(false));
}

void TestBlockSwitch::inputChosenByKeysTwice()
{
    GridWires wires;
    MainWindowFixture f;
    startOnGrid(f, wires, 2, 2, 0);
    auto *menu = f.find<InputMenu>("PM2");
    const void *firstWindow = nullptr;
    for (const QByteArray &expected : {QByteArray("1V1"), QByteArray("1V2")}) {
        const int column = expected.endsWith('1') ? 0 : 1;
        f.dragCells(column, 0, column, 0);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(!menu->isVisible());
        QCOMPARE(wires.pty.readAtLeast(expected.size(), 5000), expected);
        QTRY_VERIFY(!f.find<QWidget>("ProgressLine")->isVisible());
        // The menu keeps its window for the next popup instead of making it again.
        QVERIFY(menu->windowHandle() && menu->windowHandle()->handle());
        if (!firstWindow)
            firstWindow = menu->windowHandle()->handle();
        QCOMPARE(static_cast<const void *>(menu->windowHandle()->handle()), firstWindow);
    }
}

void TestBlockSwitch::progressShownAndStopEndsTheBlock_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Esc") << true;
    QTest::newRow("停止") << false;
}

void TestBlockSwitch::progressShownAndStopEndsTheBlock()
{
    QFETCH(bool, byEscape);
    GridWires wires;
    MainWindowFixture f;
    MainWindow &form = startOnGrid(f, wires, 3, 2, 9); // 500 ms
    auto *line = f.find<QWidget>("ProgressLine");
    auto *text = f.find<QLabel>("ProgressText");
    QVERIFY(!line->isVisible());
    const QRect gridBefore = f.grid()->geometry();
    const int rowHeightBefore = f.grid()->rowHeight(0);

    switchBlock(f, 0, 0, 2, 1, 4);
    QCOMPARE(wires.pty.readAtLeast(3, 5000), QByteArray("4V1"));
    QTRY_VERIFY(line->isVisible());
    // An output counts once its command is out, not when its interval of 500 ms is over.
    QTRY_COMPARE_WITH_TIMEOUT(text->text(), QStringLiteral("已切换 1/6"), 400);
    // The line takes no room from the grid: no cell moves while the block is switched.
    QCOMPARE(f.grid()->geometry(), gridBefore);
    QCOMPARE(f.grid()->rowHeight(0), rowHeightBefore);

    if (byEscape)
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    else
        QTest::mouseClick(f.find<QPushButton>("ProgressStop"), Qt::LeftButton);
    QTRY_VERIFY(!line->isVisible());
    QTest::qWait(700);

    // The block ends after the command that was going out; what it had switched stays.
    const QList<QByteArray> all = textCommands(4, {1, 2, 3, 4, 5, 6});
    const QByteArray wire = QByteArray("4V1") + wires.pty.readFor(100);
    int k = 1;
    while (k < all.size() && joined(all.mid(0, k)) != wire)
        ++k;
    QVERIFY2(k < all.size(), qPrintable("the stop did not end the block: " + wire));
    IniFile vga = f.configVGA();
    QStringList expectedLog;
    for (int n = 0; n < 6; ++n) {
        const QByteArray route = n < k ? QByteArray("4") : QByteArray();
        QCOMPARE(form.context().hd.RouteRecord[n], route);
        QCOMPARE(vga.ReadString(u("切换过程记录"), QStringLiteral("输出%1").arg(n + 1), ""), route);
        if (n < k)
            expectedLog << QString::fromLatin1(all[n]);
    }
    expectedLog << QStringLiteral("块切换已停止：已切换%1/6个输出，停于输出%1之后").arg(k);
    QTRY_COMPARE(f.logLines(), expectedLog);
}

void TestBlockSwitch::unusedProgressLeavesTheWindowAsItWas()
{
    GridWires wires;
    MainWindowFixture f;
    startOnGrid(f, wires, 2, 2, 0);
    auto *tabs = f.find<QTabWidget>("PageControl1");
    const QRect tabsBefore = tabs->geometry();
    const QSize cellBefore(f.grid()->columnWidth(0), f.grid()->rowHeight(0));
    // Esc while nothing runs stops nothing and says nothing.
    QTest::keyClick(f.form().windowHandle(), Qt::Key_Escape);

    switchBlock(f, 0, 0, 1, 1, 2);
    const QByteArray wire("2V12V22V32V4");
    QCOMPARE(wires.pty.readAtLeast(wire.size(), 5000), wire);
    QTRY_COMPARE(f.logLines(), (QStringList {"2V1", "2V2", "2V3", "2V4"}));
    QTRY_VERIFY(!f.find<QWidget>("ProgressLine")->isVisible());
    QTRY_COMPARE(tabs->geometry(), tabsBefore);
    QTRY_COMPARE(QSize(f.grid()->columnWidth(0), f.grid()->rowHeight(0)), cellBefore);
}

void TestBlockSwitch::progressCountFitsAndLaysOutNothing_data()
{
    QTest::addColumn<int>("total");
    QTest::newRow("one digit") << 9;
    QTest::newRow("a 16 x 16 block") << 256;
    QTest::newRow("two blocks at once") << 512;
}

void TestBlockSwitch::progressCountFitsAndLaysOutNothing()
{
    QFETCH(int, total);
    OperationProgress progress;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QWidget(&window), 1);
    auto *line = new ProgressLine(progress, &window);
    layout->addWidget(line);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int id = progress.begin(total, {});
    QCoreApplication::sendPostedEvents();

    struct LayoutRequests : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    window.installEventFilter(&requests);
    line->installEventFilter(&requests);
    auto *text = line->findChild<QLabel *>(QStringLiteral("ProgressText"));
    for (int done = 1; done <= total; ++done) {
        progress.advance(id, done, total);
        QCOMPARE(text->text(), QStringLiteral("已切换 %1/%2").arg(done).arg(total));
        QVERIFY2(text->contentsRect().width()
                     >= text->fontMetrics().horizontalAdvance(text->text()),
                 qPrintable(text->text()));
    }
    QCoreApplication::sendPostedEvents();
    // A new count repaints the text only: the window is not laid out again.
    QCOMPARE(requests.count, 0);
    progress.end(id);
    QVERIFY(!line->isVisible());
}

QTEST_MAIN(TestBlockSwitch)
#include "tst_blockswitch.moc"
