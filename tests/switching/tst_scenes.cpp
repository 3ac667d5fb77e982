/*
 * Checks what saving and recalling a switching scene does to the stored files, the route records,
 * the grid and the bytes on the serial line. Each test builds its own SwitchingRig, so no state
 * passes from one to the next. A save copies the current routes into a section of rig.save; a
 * recall walks that section output by output, updates record and file, sends a command and pauses
 * for the interval. Tests that look for bytes open the serial link first, then read the other end
 * through rig.pty. Tests of timing use onUpdateCell to queue work that runs inside a pause.
 */
#include "Gbk.h"
#include "HexText.h"
#include "OperationProgress.h"
#include "ScenePage.h"
#include "Scenes.h"
#include "SwitchCommand.h"
#include "SwitchingRig.h"
#include "UiPause.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

const QString RouteSection = QString::fromUtf8("切换过程记录");
// Section of rig.save that the buttons SaveV3 and LoadV3 work on. Tests write to it directly to
// set up a stored scene without a save.
const QString HdScene3 = QString::fromUtf8("高清场景3");

// Key of one output's route within a section. Outputs count from 1 here, while RouteRecord and the
// grid's cells count from 0, hence the n - 1 throughout.
QString routeKey(int n)
{
    return QString::fromUtf8("输出") + QString::number(n);
}

// Builds the bytes a whole recall should send: input, mode letter, output number, with nothing
// between commands. For inputs {"21", "22"} and letter "V" that gives "21V122V2".
QByteArray commands(const QList<QByteArray> &inputs, const QByteArray &letter)
{
    QByteArray all;
    for (int n = 1; n <= inputs.size(); ++n)
        all += inputs[n - 1] + letter + QByteArray::number(n);
    return all;
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data supplies the rows for the test
// of the same name. A renamed test therefore needs its _data slot renamed with it.
class TestScenes final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonsAndLayout();
    void resizeRule();
    void saveShrinksAndRecallRestoresAll();
    void neverSavedSceneSendsZero();
    void namedEntriesGoOutAsInputNumbers_data();
    void namedEntriesGoOutAsInputNumbers();
    void recallStopsAtConversionError_data();
    void recallStopsAtConversionError();
    void formatErrorOncePerOutput();
    void withoutLinkRecordsChangeAndGridIsRebuilt();
    void linkFailureEndsRecall();
    void sdSceneUsesConfigAndSendsAsStored();
    void neverBeyond256Outputs();
    void pausesKeepQueuedWorkRunning();
    void storedScenesAreMarked();
    void savingOverAStoredSceneAsks_data();
    void savingOverAStoredSceneAsks();
    void recallShowsProgressAndStops();
    void inputDuringRecallWaitsForItsEnd();
    void eachCommandLeavesBeforeTheRecallGoesOn();
    void stopEndsTheRunningPause();
};

void TestScenes::buttonsAndLayout()
{
    SwitchingRig rig;
    ScenePage page(rig.ctx);
    page.createSceneButtons();
    page.createSceneButtons(); // a second call must not make a second set

    // Four groups of 30 scenes. A second set from the repeated call would make this 240.
    QCOMPARE(page.findChildren<QPushButton *>().size(), 120);
    struct Group
    {
        const char *group;
        const char *prefix;
        const char *word;
    };
    // The word plus the scene number is expected as the button's hint, and the same text names the
    // scene's section in rig.save. SD buttons use the plain prefix, HD ones the prefix with a V.
    for (const Group g :
         {Group {"grp3", "Save", "标清场景"}, Group {"grp5", "SaveV", "高清场景"},
          Group {"grp4", "Load", "标清场景"}, Group {"grp6", "LoadV", "高清场景"}}) {
        auto *box = page.findChild<QGroupBox *>(QLatin1String(g.group));
        QVERIFY(box);
        // findChildren lists direct children in the order they were added, so the indexes below
        // test the order of creation and not the position on screen.
        const QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 30);
        // Made column by column: the first five are scenes 1, 7, 13, 19, 25.
        QCOMPARE(buttons[1]->objectName(), QLatin1String(g.prefix) + QLatin1String("7"));
        QCOMPARE(buttons[5]->objectName(), QLatin1String(g.prefix) + QLatin1String("2"));

        auto *b8 = box->findChild<QPushButton *>(QLatin1String(g.prefix) + QLatin1String("8"));
        QVERIFY(b8);
        // Buttons stand six to a row, 82 apart across and 40 apart down, starting at (8, 32).
        // Scene 8 is column 1, row 1, so 8 + 82 = 90 and 32 + 40 = 72; scene 30 is column 5, row
        // 4, so 418 and 192.
        QCOMPARE(b8->geometry(), QRect(90, 72, 80, 35));
        QCOMPARE(b8->text(), QString::fromUtf8("场景8"));
        QCOMPARE(b8->property("hint").toString(), QString::fromUtf8(g.word) + QLatin1String("8"));
        // The rig starts with no stored scenes, so no button has routes to list in a tooltip.
        QVERIFY(b8->toolTip().isEmpty());
        auto *b30 = box->findChild<QPushButton *>(QLatin1String(g.prefix) + QLatin1String("30"));
        QVERIFY(b30);
        QCOMPARE(b30->geometry(), QRect(418, 192, 80, 35));
    }
    page.resize(900, 600);
    // A child widget counts as visible only once its parent is shown, so without this the check on
    // grp2 would fail whatever its own state.
    page.show();
    QVERIFY(!page.findChild<QGroupBox *>("grp1")->isVisible());
    QVERIFY(page.findChild<QGroupBox *>("grp2")->isVisible());
}

void TestScenes::resizeRule()
{
    SwitchingRig rig;
    ScenePage page(rig.ctx);
    page.createSceneButtons();
    // Odd sizes make the rounding visible: 601 / 2 - 1 is 299 in integer division.
    page.resize(1001, 601);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *grp1 = page.findChild<QGroupBox *>("grp1");
    auto *grp2 = page.findChild<QGroupBox *>("grp2");
    // The hidden panel is still given its size, and the width of grp3 is taken from it.
    QCOMPARE(grp1->height(), 601 / 2 - 1);
    QCOMPARE(page.findChild<QGroupBox *>("grp3")->width(), grp1->width() / 2);
    QCOMPARE(page.findChild<QGroupBox *>("grp5")->width(), grp2->width() / 2);
    // grp1 is hidden, so the HD panel has the whole page.
    QCOMPARE(grp2->geometry(), QRect(0, 0, 1001, 601));
}

void TestScenes::saveShrinksAndRecallRestoresAll()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    ScenePage page(rig.ctx);
    page.createSceneButtons();
    auto *save3 = page.findChild<QPushButton *>("SaveV3");
    auto *load3 = page.findChild<QPushButton *>("LoadV3");

    QList<QByteArray> first;
    for (int n = 1; n <= 16; ++n) {
        // Inputs run against the outputs, 16 for output 1 down to 1 for output 16, so a mix-up of
        // input and output numbers cannot pass unseen.
        first << QByteArray::number(17 - n);
        rig.configVga.WriteString(RouteSection, routeKey(n), first.last());
    }
    // Sixteen outputs, with the interval in the third field. The fields are text, as a user would
    // have typed them.
    rig.view.hd = {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("2")};
    save3->click();
    for (int n = 1; n <= 16; ++n)
        QCOMPARE(rig.save.ReadString(HdScene3, routeKey(n), "-"), first[n - 1]);

    // Saved again at 2 x 2: outputs 1..4 change, 5..16 keep the older save.
    QList<QByteArray> expected = first;
    // The new inputs 21 to 24 lie outside the first set, so each value tells which of the two
    // saves it came from.
    for (int n = 1; n <= 4; ++n) {
        expected[n - 1] = QByteArray::number(20 + n);
        rig.configVga.WriteString(RouteSection, routeKey(n), expected[n - 1]);
    }
    rig.view.hd = {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")};
    save3->click();
    // Output 5 still holds "12" from the first save. A save writes the outputs of the current
    // layout and does not clear the rest of the section.
    QCOMPARE(rig.save.ReadString(HdScene3, routeKey(5), "-"), first[4]);
    // The last argument is what ReadString returns for a missing key. "-" is used because a
    // missing route and a stored "0" must be told apart.
    QCOMPARE(rig.save.ReadString(HdScene3, routeKey(17), "-"), QByteArray("-"));
    QVERIFY(rig.pty.readFor(50).isEmpty()); // saving sends nothing

    // Spoils the current routes, so that the values found after the recall can only have come from
    // the stored scene.
    for (int n = 1; n <= 16; ++n)
        rig.configVga.WriteString(RouteSection, routeKey(n), "x");
    rig.view.hd = {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("2")};
    load3->click();

    const QByteArray wire = commands(expected, "V");
    // The wire starts "21V122V223V324V4" and goes on with "12V5" from the older save.
    QCOMPARE(rig.pty.readAtLeast(wire.size(), 3000), wire);
    for (int n = 1; n <= 16; ++n) {
        QCOMPARE(rig.hd.RouteRecord[size_t(n - 1)], expected[n - 1]);
        QCOMPARE(rig.configVga.ReadString(RouteSection, routeKey(n), "-"), expected[n - 1]);
    }
    // Each of the 16 outputs updates its cell once, the last being cell 15 for output 16; the grid
    // as a whole is rebuilt a single time.
    QCOMPARE(rig.view.updatedCells.size(), 16);
    QCOMPARE(rig.view.updatedCells.last(), 15);
    QCOMPARE(rig.view.rebuilds, (QList<QPair<int, int>> {{4, 4}}));
    // Saving over the stored scene asked once; nothing else was shown.
    QCOMPARE(rig.prompts.texts(QStringLiteral("yesNo")),
             QStringList {QStringLiteral("场景3已保存过，是否覆盖？")});
    QCOMPARE(rig.prompts.shown.size(), 1);
}

void TestScenes::neverSavedSceneSendsZero()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    ScenePage page(rig.ctx);
    page.createSceneButtons();
    page.findChild<QPushButton *>("LoadV9")->click();
    // The default layout is 2 x 2, so four commands go out, and an output without a stored route
    // is switched to input 0 instead of being skipped.
    QCOMPARE(rig.pty.readAtLeast(12, 3000), QByteArray("0V10V20V30V4"));
    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(rig.hd.RouteRecord[size_t(n - 1)], QByteArray("0"));
        QCOMPARE(rig.configVga.ReadString(RouteSection, routeKey(n), "-"), QByteArray("0"));
    }
    QCOMPARE(rig.view.rebuilds.size(), 1);
}

void TestScenes::namedEntriesGoOutAsInputNumbers_data()
{
    QTest::addColumn<QByteArray>("conv"); // empty: the default text command
    QTest::addColumn<QByteArray>("entry1"); // the scene's entries for outputs 1 and 2
    QTest::addColumn<QByteArray>("entry2");
    QTest::addColumn<QByteArray>("wire");

    // Input 5 is named "DVD"; inputs 3 and 7 are both named "PC".
    QTest::newRow("text command") << QByteArray() << QByteArray("DVD") << QByteArray("PC")
                                  << QByteArray("5V13V2");
    // In this form input and output are sent as plain byte values: DVD on output 1 becomes AA 05
    // 01. The entry "2" matches no name and is taken as the number itself.
    QTest::newRow("form 0F") << QByteArray("0F") << QByteArray("DVD") << QByteArray("2")
                             << HexTextToStr("AA 05 01 AA 02 02");
    // Here the numbers go out as ASCII digits: input 3 is 33, output 1 is 31, and likewise 35 32
    // for input 5 on output 2.
    QTest::newRow("form 3135") << QByteArray("3135") << QByteArray("PC") << QByteArray("DVD")
                               << HexTextToStr("AA 33 31 AA 35 32");
    // Names are matched with regard to case, so "dvd" is not input 5. The text command needs no
    // number and carries the entry unchanged.
    QTest::newRow("unnamed text goes as stored")
        << QByteArray() << QByteArray("dvd") << QByteArray("9") << QByteArray("dvdV19V2");
    // Input 8's name was cleared; a block switch to it stored the empty name.
    QTest::newRow("cleared name") << QByteArray("0F") << QByteArray("1") << QByteArray()
                                  << HexTextToStr("AA 01 01 AA 08 02");
}

void TestScenes::namedEntriesGoOutAsInputNumbers()
{
    QFETCH(QByteArray, conv);
    QFETCH(QByteArray, entry1);
    QFETCH(QByteArray, entry2);
    QFETCH(QByteArray, wire);

    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    // One row with the default two columns leaves two outputs, the two the rows have entries for.
    rig.view.hd.rows = QStringLiteral("1");
    rig.view.menuCaptions[5] = "DVD";
    rig.view.menuCaptions[3] = "PC";
    rig.view.menuCaptions[7] = "PC";
    rig.view.menuCaptions[8] = "";
    if (!conv.isEmpty()) {
        // The template must be set and UseTemplate switched on; rows with an empty conv leave both
        // alone and get the text command.
        setTemplate(rig.hd, "AA", conv);
        rig.hd.UseTemplate = true;
    }
    rig.save.WriteString(HdScene3, routeKey(1), entry1);
    rig.save.WriteString(HdScene3, routeKey(2), entry2);

    Scenes(rig.ctx).recall(MatrixProfile::Kind::HD, HdScene3);

    QCOMPARE(rig.pty.readAtLeast(wire.size(), 3000), wire);
    // The record and the file keep the names; only the command carries the number.
    QCOMPARE(rig.hd.RouteRecord[0], entry1);
    QCOMPARE(rig.configVga.ReadString(RouteSection, routeKey(2), "-"), entry2);
}

// Both rows expect an empty wire, but fail at different points: one when the command is built, the
// other when the interval is read. The second shows that the interval is converted before output 1
// is sent.
void TestScenes::recallStopsAtConversionError_data()
{
    QTest::addColumn<QByteArray>("conv");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("error");

    QTest::newRow("DVD with 0F, no input named DVD")
        << QByteArray("0F") << QStringLiteral("1") << QByteArray()
        << QStringLiteral("'DVD' is not a valid integer value");
    QTest::newRow("interval not a number") << QByteArray() << QStringLiteral("1.5") << QByteArray()
                                           << QStringLiteral("'1.5' is not a valid integer value");
}

void TestScenes::recallStopsAtConversionError()
{
    QFETCH(QByteArray, conv);
    QFETCH(QString, interval);
    QFETCH(QByteArray, wire);
    QFETCH(QString, error);

    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    rig.view.hd.interval = interval;
    if (!conv.isEmpty()) {
        setTemplate(rig.hd, "AA", conv);
        rig.hd.UseTemplate = true;
    }
    // A value that no stored route has, so that an untouched output 2 can be recognised.
    rig.hd.RouteRecord[1] = "old";
    rig.save.WriteString(HdScene3, routeKey(1), "DVD");
    rig.save.WriteString(HdScene3, routeKey(2), "2");

    ScenePage page(rig.ctx);
    page.createSceneButtons();
    // Recalled through the button, so the test also covers how the failed conversion reaches the
    // user as an error prompt.
    page.findChild<QPushButton *>("LoadV3")->click();

    QCOMPARE(rig.prompts.errors(), QStringList {error});
    // Reads for a fixed time, since silence cannot be shown by waiting for a number of bytes.
    QCOMPARE(rig.pty.readFor(100), wire);
    // Output 1 is restored but not sent; output 2 is untouched; the grid is not rebuilt.
    QCOMPARE(rig.hd.RouteRecord[0], QByteArray("DVD"));
    QCOMPARE(rig.configVga.ReadString(RouteSection, routeKey(1), "-"), QByteArray("DVD"));
    QCOMPARE(rig.hd.RouteRecord[1], QByteArray("old"));
    QCOMPARE(rig.configVga.ReadString(RouteSection, routeKey(2), "-"), QByteArray("-"));
    QVERIFY(rig.view.rebuilds.isEmpty());
}

void TestScenes::formatErrorOncePerOutput()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    setTemplate(rig.hd, "AA", "0f"); // the comparison is exact
    rig.hd.UseTemplate = true;
    for (int n = 1; n <= 4; ++n)
        rig.save.WriteString(HdScene3, routeKey(n), QByteArray::number(n));

    QElapsedTimer clock;
    clock.start();
    rig.view.hd.interval = QStringLiteral("30");
    Scenes(rig.ctx).recall(MatrixProfile::Kind::HD, HdScene3);

    // The recall goes on after a wrong format, so four outputs give four messages. This differs
    // from a conversion error, which ends the recall at once.
    QCOMPARE(rig.prompts.messages(), QStringList(4, FormatErrorMessage()));
    QVERIFY(rig.prompts.errors().isEmpty());
    // Four pauses of 30 ms make 120 ms; the bound of 100 leaves room for timers that fire a little
    // early.
    QVERIFY2(clock.elapsed() >= 100, "the interval is still waited after a format error");
    QVERIFY(rig.pty.readFor(100).isEmpty());
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(rig.hd.RouteRecord[size_t(n - 1)], QByteArray::number(n));
    QCOMPARE(rig.view.rebuilds.size(), 1);
}

// No openSerial here: with no link open the recall still updates record, file and grid, and shows
// no prompt. Compare linkFailureEndsRecall, where a link that is lost on the way ends it.
void TestScenes::withoutLinkRecordsChangeAndGridIsRebuilt()
{
    SwitchingRig rig;
    rig.save.WriteString(HdScene3, routeKey(2), "7");
    Scenes(rig.ctx).recall(MatrixProfile::Kind::HD, HdScene3);
    QCOMPARE(rig.hd.RouteRecord[1], QByteArray("7"));
    QCOMPARE(rig.configVga.ReadString(RouteSection, routeKey(2), "-"), QByteArray("7"));
    QCOMPARE(rig.view.rebuilds, (QList<QPair<int, int>> {{2, 2}}));
    QVERIFY(rig.prompts.shown.isEmpty());
}

void TestScenes::linkFailureEndsRecall()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    rig.pty.releaseSlave();
    rig.view.hd = {QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("100")};
    for (int n = 1; n <= 4; ++n)
        rig.save.WriteString(HdScene3, routeKey(n), "7");
    // The device goes in the pause after output 2; the port finds out by itself and closes.
    QByteArray before;
    // Cells count from 0, so n == 1 is output 2. The zero timer cannot run inside this callback;
    // it waits for the event loop of the pause, and it reads both commands before it closes the
    // line.
    rig.view.onUpdateCell = [&](int n) {
        if (n == 1)
            QTimer::singleShot(0, &rig.links, [&] {
                before = rig.pty.readAtLeast(6, 1000);
                rig.pty.closeMaster();
            });
    };

    ScenePage page(rig.ctx);
    page.createSceneButtons();
    page.findChild<QPushButton *>("LoadV3")->click();

    QCOMPARE(before, QByteArray("7V17V2"));
    QVERIFY(!rig.links.isSerialOpen());
    QCOMPARE(rig.hd.RouteRecord[1], QByteArray("7"));
    // Output 3 must show no trace at all in record, file or cells: the loss is noticed before the
    // next output is begun.
    QVERIFY(rig.hd.RouteRecord[2].isEmpty());
    QCOMPARE(rig.configVga.ReadString(RouteSection, routeKey(3), "-"), QByteArray("-"));
    QCOMPARE(rig.view.updatedCells, (QList<int> {0, 1}));
    // After a lost link the grid is not rebuilt, while a recall stopped by the user does rebuild
    // it.
    QVERIFY(rig.view.rebuilds.isEmpty());
    QVERIFY(rig.prompts.shown.isEmpty()); // the link reported its failure itself
}

void TestScenes::sdSceneUsesConfigAndSendsAsStored()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    // One by two, so the SD scene has two outputs. With the HD layout it would have six, and key 3
    // checked below would be stored.
    rig.view.sd = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")};
    rig.view.hd.columns = QStringLiteral("3"); // must not matter to the SD profile
    rig.view.menuCaptions[5] = "DVD";
    rig.sd.ModeLetter = "B";
    rig.config.WriteString(RouteSection, routeKey(1), "DVD");
    rig.config.WriteString(RouteSection, routeKey(2), "4");

    ScenePage page(rig.ctx);
    page.createSceneButtons();
    page.findChild<QPushButton *>("Save4")->click();
    const QString sdScene4 = QString::fromUtf8("标清场景4");
    QCOMPARE(rig.save.ReadString(sdScene4, routeKey(1), "-"), QByteArray("DVD"));
    QCOMPARE(rig.save.ReadString(sdScene4, routeKey(3), "-"), QByteArray("-"));

    rig.config.WriteString(RouteSection, routeKey(1), "x");
    page.findChild<QPushButton *>("Load4")->click();
    // The SD profile has no input menu: the name goes out as it is stored.
    QCOMPARE(rig.pty.readAtLeast(9, 3000), QByteArray("DVDB14B2"));
    QCOMPARE(rig.sd.RouteRecord[0], QByteArray("DVD"));
    QCOMPARE(rig.config.ReadString(RouteSection, routeKey(1), "-"), QByteArray("DVD"));
    // The grid shows the HD routes, so an SD recall may neither rebuild it nor touch its cells.
    QVERIFY(rig.view.rebuilds.isEmpty());
    QVERIFY(rig.view.updatedCells.isEmpty());
}

void TestScenes::neverBeyond256Outputs()
{
    SwitchingRig rig;
    // The product is 10,000,000,000, more than a 32-bit int holds, so the limit has to hold for
    // products that overflow as well as for those that are merely large.
    rig.view.hd = {QStringLiteral("100000"), QStringLiteral("100000"), QStringLiteral("0")};
    Scenes scenes(rig.ctx);
    QCOMPARE(scenes.layout(MatrixProfile::Kind::HD).outputs, 256);
    scenes.save(MatrixProfile::Kind::HD, HdScene3);
    QCOMPARE(rig.save.ReadString(HdScene3, routeKey(256), "-"), QByteArray("0"));
    QCOMPARE(rig.save.ReadString(HdScene3, routeKey(257), "-"), QByteArray("-"));
    // A negative size gives no outputs, even though the column count is still 100000.
    rig.view.hd.rows = QStringLiteral("-3");
    QCOMPARE(scenes.layout(MatrixProfile::Kind::HD).outputs, 0);
}

void TestScenes::pausesKeepQueuedWorkRunning()
{
    SwitchingRig rig;
    rig.view.hd.interval = QStringLiteral("100");
    bool queuedRan = false;
    bool ranBeforeSecondOutput = false;
    // The timer is queued at output 1 and its effect is looked for at output 2. It can have run by
    // then only if the pause between them processes events instead of blocking.
    rig.view.onUpdateCell = [&](int n) {
        if (n == 0)
            QTimer::singleShot(0, &rig.links, [&] { queuedRan = true; });
        if (n == 1)
            ranBeforeSecondOutput = queuedRan;
    };
    QElapsedTimer clock;
    clock.start();
    // No link is open, yet the interval is still kept: four times 100 ms is 400, and the lower
    // bound stays just under it.
    Scenes(rig.ctx).recall(MatrixProfile::Kind::HD, HdScene3);
    QVERIFY(ranBeforeSecondOutput);
    // Four outputs, the interval after each (also after the last); generous bounds.
    QVERIFY2(clock.elapsed() >= 380, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

void TestScenes::storedScenesAreMarked()
{
    SwitchingRig rig;
    // Scene 5 was stored at 3 x 3, with input names; scene 6 never was.
    const QList<QByteArray> stored {"3", "3", "5", "DVD", "1", "2", "7", "8", "9"};
    // The scene must be stored before createSceneButtons, because the marks on the buttons are
    // expected right after that call.
    for (int n = 1; n <= stored.size(); ++n)
        rig.save.WriteString(QString::fromUtf8("高清场景5"), routeKey(n), stored[n - 1]);
    ScenePage page(rig.ctx);
    page.createSceneButtons();
    auto *load5 = page.findChild<QPushButton *>("LoadV5");
    auto *load6 = page.findChild<QPushButton *>("LoadV6");
    auto *plain = page.findChild<QPushButton *>("LoadV7");

    QVERIFY(load5->font().bold());
    // Each pair is output←input, with names shown as stored. Eight pairs are listed; the ninth
    // route is replaced by the ellipsis.
    QCOMPARE(load5->toolTip(), QStringLiteral("1←3, 2←3, 3←5, 4←DVD, 5←1, 6←2, 7←7, 8←8 …"));
    QCOMPARE(load5->property("hint").toString(), QString::fromUtf8("高清场景5"));
    // A scene without routes looks as every button always did.
    QVERIFY(!load6->font().bold());
    QVERIFY(load6->toolTip().isEmpty());
    QCOMPARE(load6->font(), plain->font());

    rig.configVga.WriteString(RouteSection, routeKey(1), "4");
    rig.configVga.WriteString(RouteSection, routeKey(2), "2");
    // Only outputs 1 and 2 have a current route. The save must also refresh the matching load
    // button at once, without the page being made again.
    page.findChild<QPushButton *>("SaveV6")->click();
    QVERIFY(rig.prompts.shown.isEmpty()); // a scene without routes saves without a question
    QVERIFY(load6->font().bold());
    // Routes never written are stored as "0".
    QCOMPARE(load6->toolTip(), QStringLiteral("1←4, 2←2, 3←0, 4←0"));
    QCOMPARE(load6->property("hint").toString(), QString::fromUtf8("高清场景6"));
    QVERIFY(!plain->font().bold());
}

void TestScenes::savingOverAStoredSceneAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("overwrite") << true;
    QTest::newRow("keep") << false;
}

void TestScenes::savingOverAStoredSceneAsks()
{
    QFETCH(bool, yes);
    SwitchingRig rig;
    for (int n = 1; n <= 4; ++n)
        rig.configVga.WriteString(RouteSection, routeKey(n), QByteArray::number(n));
    ScenePage page(rig.ctx);
    page.createSceneButtons();
    auto *save3 = page.findChild<QPushButton *>("SaveV3");
    save3->click();
    QVERIFY(rig.prompts.shown.isEmpty());
    // The file behind rig.save is compared byte by byte, which catches a change to any section or
    // key and not just to output 1.
    QFile file(rig.dir.filePath(QStringLiteral("Save")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    rig.configVga.WriteString(RouteSection, routeKey(1), "9");
    // Sets the answer the rig gives to the question. The first save needed none, as the scene had
    // no routes yet.
    rig.prompts.yesAnswer = yes;
    save3->click();
    QCOMPARE(rig.prompts.shown.size(), 1);
    QCOMPARE(rig.prompts.shown.first().kind, QStringLiteral("yesNo"));
    QCOMPARE(rig.prompts.shown.first().text, QStringLiteral("场景3已保存过，是否覆盖？"));
    QCOMPARE(rig.save.ReadString(HdScene3, routeKey(1), "-"), yes ? QByteArray("9") : "1");
    if (!yes) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before); // nothing of the save was written
    }
    // The first three characters are the pair for output 1, so the tooltip has to follow the file:
    // 9 after an overwrite, 1 after a refusal.
    QCOMPARE(page.findChild<QPushButton *>("LoadV3")->toolTip().left(3),
             yes ? QStringLiteral("1←9") : QStringLiteral("1←1"));
}

void TestScenes::recallShowsProgressAndStops()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    rig.view.hd = {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("400")};
    for (int n = 1; n <= 6; ++n) {
        rig.save.WriteString(HdScene3, routeKey(n), QByteArray::number(10 + n));
        rig.configVga.WriteString(RouteSection, routeKey(n), "x");
        // Record and file both start as "x", so the outputs the recall never reached can be told
        // from the restored ones.
        rig.hd.RouteRecord[size_t(n - 1)] = "x";
    }
    OperationProgress progress;
    QList<QPair<int, int>> seen;
    connect(&progress, &OperationProgress::changed, this, [&] {
        seen.append({progress.done(), progress.total()});
    });
    Scenes scenes(rig.ctx);
    // The progress object both reports and carries the stop request; recall is given it beforehand
    // and does not own it, so it must outlive the call.
    scenes.setProgress(&progress);
    // Stopped once the second command is on the wire, while the recall pauses after it.
    rig.view.onUpdateCell = [&](int n) {
        if (n == 1)
            QTimer::singleShot(50, &progress, [&] { progress.stopAll(); });
    };
    scenes.recall(MatrixProfile::Kind::HD, HdScene3);

    QCOMPARE(rig.pty.readFor(100), QByteArray("11V112V2"));
    // One change at the start, one after each output sent, and {0, 0} when the recall is over,
    // which is also the state in which isRunning is false.
    QCOMPARE(seen, (QList<QPair<int, int>> {{0, 6}, {1, 6}, {2, 6}, {0, 0}}));
    QVERIFY(!progress.isRunning());
    for (int n = 1; n <= 6; ++n) {
        const QByteArray route = n <= 2 ? QByteArray::number(10 + n) : QByteArray("x");
        QCOMPARE(rig.hd.RouteRecord[size_t(n - 1)], route);
        QCOMPARE(rig.configVga.ReadString(RouteSection, routeKey(n), "-"), route);
    }
    QCOMPARE(rig.view.logLines,
             QList<QByteArray> {
                 Gbk::encode(QStringLiteral("场景调用已停止：已调用2/6个输出，停于输出2之后"))});
    // A stopped recall still rebuilds the grid, because the first two routes really have changed.
    QCOMPARE(rig.view.rebuilds, (QList<QPair<int, int>> {{3, 2}}));

    // Without a stop the same recall sends every output and logs nothing of its own.
    rig.view.onUpdateCell = {};
    rig.view.logLines.clear();
    rig.view.hd.interval = QStringLiteral("1");
    // The stop does not stick: the same Scenes and progress objects run the next recall to its
    // end.
    scenes.recall(MatrixProfile::Kind::HD, HdScene3);
    QCOMPARE(rig.pty.readAtLeast(27, 3000), QByteArray("11V112V213V314V415V516V6"));
    QVERIFY(rig.view.logLines.isEmpty());
}

void TestScenes::inputDuringRecallWaitsForItsEnd()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    rig.view.hd.interval = QStringLiteral("200");
    ScenePage page(rig.ctx);
    page.createSceneButtons();
    page.resize(1001, 601);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *load1 = page.findChild<QPushButton *>("LoadV1");
    auto *load2 = page.findChild<QPushButton *>("LoadV2");
    // Only output 1 of scene 2 is stored, so its commands begin with "5V1", which tells them from
    // scene 1, where every input is 0.
    rig.save.WriteString(QString::fromUtf8("高清场景2"), routeKey(1), "5");

    // While scene 1 is recalled: a hot key's command, then a click on the next scene.
    QTimer::singleShot(300, &page, [&] {
        UiPause::deliver([&] { rig.links.SendToLinks("7B7"); });
        const QPoint at = load2->mapTo(&page, load2->rect().center());
        QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {}, at);
    });
    // Clicks are sent to the window at the button's place, so they pass through normal event
    // delivery. QPushButton::click() would call the button directly and miss any holding back of
    // input.
    QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {},
                      load1->mapTo(&page, load1->rect().center()));

    // Nothing may cut into scene 1, and nothing may be lost: the held command follows its last
    // output, then the click starts scene 2.
    const QByteArray expected = QByteArray("0V10V20V30V4") + "7B7" + "5V10V20V30V4";
    QCOMPARE(rig.pty.readAtLeast(expected.size(), 5000), expected);
    // Two rebuilds show that both recalls ran to their end.
    QCOMPARE(rig.view.rebuilds.size(), 2);
}

void TestScenes::eachCommandLeavesBeforeTheRecallGoesOn()
{
    // A command left in the port's buffer would go out only once the pause's event loop got
    // to it, after whatever waits there first (the repaint of the cell): its timing would
    // depend on that work.
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    rig.view.hd.interval = QStringLiteral("20");
    OperationProgress progress;
    QList<qint64> unsentAfterEachSend;
    connect(&progress, &OperationProgress::changed, this, [&] {
        // Leaves out the changes at start and end, where done is 0, so exactly one sample per
        // output remains.
        if (progress.done() > 0)
            unsentAfterEachSend << rig.links.serialPort()->bytesToWrite();
    });
    Scenes scenes(rig.ctx);
    scenes.setProgress(&progress);
    scenes.recall(MatrixProfile::Kind::HD, HdScene3);
    // Four samples, all 0: by the time an output is reported as done, the port has no byte of its
    // command left to write.
    QCOMPARE(unsentAfterEachSend, QList<qint64>(4, 0));
    QCOMPARE(rig.pty.readAtLeast(12, 3000), QByteArray("0V10V20V30V4"));
}

void TestScenes::stopEndsTheRunningPause()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    rig.view.hd.interval = QStringLiteral("20000");
    OperationProgress progress;
    Scenes scenes(rig.ctx);
    scenes.setProgress(&progress);
    // Output 1 is followed by a 20 s pause, and the stop comes about 50 ms into it. If it were
    // only checked between outputs, the recall would last the full pause.
    rig.view.onUpdateCell = [&](int n) {
        if (n == 0)
            QTimer::singleShot(50, &progress, [&] { progress.stopAll(); });
    };
    QElapsedTimer clock;
    clock.start();
    scenes.recall(MatrixProfile::Kind::HD, HdScene3);
    // Far less than the 20 s pause, however slow the machine.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // The command already sent stands; output 2 is never begun.
    QCOMPARE(rig.pty.readFor(100), QByteArray("0V1"));
    QCOMPARE(rig.view.logLines,
             QList<QByteArray> {
                 Gbk::encode(QStringLiteral("场景调用已停止：已调用1/4个输出，停于输出1之后"))});
}

// Supplies main with an application object, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestScenes)
#include "tst_scenes.moc"
