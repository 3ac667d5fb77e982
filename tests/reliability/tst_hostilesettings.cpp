// Settings files made to hurt, in front of the whole program: it must start within a second
// (measured generously here), correct what it cannot use, and go on working on top of them.
#include "Gbk.h"
#include "HostileFiles.h"
#include "InputMenu.h"
#include "MainWindowFixture.h"
#include "MatrixProfile.h"
#include "ProfileBox.h"
#include "RoutingGridView.h"
#include "SwitchCommand.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

using namespace HostileFiles;

// QTest::addColumn and QFETCH need the column type known to Qt's meta-type system. The macro has
// to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(HostileFiles::Files)

class TestHostileSettings final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this slot with the next by the _data suffix and runs the test once for each
    // row added here.
    void startsAndCorrects_data();
    void startsAndCorrects();
};

// Expected sizes are list positions plus 2, and the keys cross over: 行 sets the columns and 列 the
// rows. So 行=3 with 列=1 shows 5 columns and 3 rows.
void TestHostileSettings::startsAndCorrects_data()
{
    QTest::addColumn<Files>("files");
    // -1 or empty: whatever it is, as long as it is usable.
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    // An empty text here also switches off the exact checks of interval and tab.
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("tab");

    // The leading line end closes whatever huge line or value comes before it, so the section
    // header starts a line of its own.
    const QString tail = QStringLiteral("\n[行列设置]\n行=3\n列=1\n");
    QTest::newRow("binary junk in all three files") << Files {{"Config", junk(65536, 1)},
                                                              {"ConfigVGA", junk(65536, 2)},
                                                              {"Save", junk(65536, 3)}}
                                                    << -1 << -1 << QString() << QString() << -1;
    QTest::newRow("a 10 MB line before the settings")
        << Files {{"ConfigVGA", QByteArray(TenMiB, 'x') + ini(tail)}} << 5 << 3 << "24"
        << "100" << 1;
    // The Config value runs to the end of the file with no line end after it.
    QTest::newRow("a 10 MB value")
        << Files {{"ConfigVGA",
                   ini(QStringLiteral("[输入名称设置]\nINPUT1=")) + QByteArray(TenMiB, 'y')
                       + ini(tail)},
                  {"Config", ini(QStringLiteral("[串口设置]\n串口=")) + QByteArray(TenMiB, 'z')}}
        << 5 << 3 << "24"
        << "100" << 1;
    QString manySections;
    for (int n = 1; n <= 10000; ++n)
        manySections += QStringLiteral("[区%1]\nk=v\n").arg(n);
    QTest::newRow("10 000 sections") << Files {{"Config", ini(manySections + tail)},
                                               {"ConfigVGA", ini(manySections + tail)},
                                               {"Save", ini(manySections)}}
                                     << 5 << 3 << "24"
                                     << "100" << 1;
    QString sameSection = QStringLiteral("[行列设置]\n行=5\n");
    // The later copies carry a 列 the first one lacks. Rows stay at the default 2 instead of 9 + 2
    // = 11, which shows that keys are not gathered from repeated sections.
    for (int n = 1; n < 10000; ++n)
        sameSection += QStringLiteral("[行列设置]\n行=9\n列=9\n");
    QTest::newRow("10 000 sections of one name: the first counts")
        << Files {{"ConfigVGA", ini(sameSection)}} << 7 << 2 << "24"
        << "100" << 1;
    // A number that does not fit is treated like text that is no number: the defaults 2 x 2, "100"
    // and tab 1 appear.
    QTest::newRow("integers beyond int") << allIntegers("99999999999") << 2 << 2 << "24"
                                         << "100" << 1;
    // This one does parse, so it is limited rather than replaced by the default: sizes and
    // interval go to the top of their lists, while the tab goes to 0.
    QTest::newRow("the largest int") << allIntegers("2147483647") << 16 << 16 << "24"
                                     << "1000" << 0;
    // Parses too, and ends at the first entry of each list: interval "50" and tab 0, not the
    // defaults "100" and 1.
    QTest::newRow("negative integers") << allIntegers("-5") << 2 << 2 << "24"
                                       << "50" << 0;
    QTest::newRow("non-numeric integers") << allIntegers("abc") << 2 << 2 << "24"
                                          << "100" << 1;
    // Reading just the leading 12 would show 14 columns, so 2 proves that the whole value is
    // rejected.
    QTest::newRow("digits then letters") << allIntegers("12abc") << 2 << 2 << "24"
                                         << "100" << 1;
    QTest::newRow("a bare 0x") << allIntegers("0x") << 2 << 2 << "24"
                               << "100" << 1;
    // 0x3 counts as 3 for the list positions: 3 + 2 = 5 cells each way, interval "120", tab 3. The
    // input count does not follow and keeps its default 24.
    QTest::newRow("hexadecimal integers") << allIntegers("0x3") << 5 << 5 << "24"
                                          << "120" << 3;
    QTest::newRow("empty integers") << allIntegers("") << 2 << 2 << "24"
                                    << "100" << 1;
    QTest::newRow("input count 0")
        << Files {{"ConfigVGA", ini("[行列设置]\n输入=0\n")}} << 2 << 2 << "24"
        << "100" << 1;
    // With 0 above and 256 below, this marks both ends of the accepted range, 1 to 256; outside it
    // the count returns to 24.
    QTest::newRow("input count 257")
        << Files {{"ConfigVGA", ini("[行列设置]\n输入=257\n")}} << 2 << 2 << "24"
        << "100" << 1;
    QTest::newRow("input count 2.5")
        << Files {{"ConfigVGA", ini("[行列设置]\n输入=2.5\n")}} << 2 << 2 << "24"
        << "100" << 1;
    QTest::newRow("input count 256")
        << Files {{"ConfigVGA", ini("[行列设置]\n输入=256\n")}} << 2 << 2 << "256"
        << "100" << 1;
    const QString wide = QStringLiteral("[行列设置]\n行=3\n列=1\n[输出名称设置]\nOUTPUT1=电脑\n");
    QTest::newRow("UTF-16 LE with its mark")
        << Files {{"ConfigVGA", utf16(wide, false)}} << 5 << 3 << "24"
        << "100" << 1;
    QTest::newRow("UTF-16 BE with its mark")
        << Files {{"ConfigVGA", utf16(wide, true)}} << 5 << 3 << "24"
        << "100" << 1;
    // The odd length leaves half a UTF-16 unit at the end of each file.
    QTest::newRow("UTF-16 mark, then junk of odd length")
        << Files {{"ConfigVGA", QByteArray("\xFF\xFE", 2) + junk(4097, 4)},
                  {"Config", QByteArray("\xFE\xFF", 2) + junk(4097, 5)}}
        << -1 << -1 << QString() << QString() << -1;
    // Makes its own CR LF because ini() would encode the text as GBK.
    QTest::newRow("UTF-8 with its mark")
        << Files {{"ConfigVGA", "\xEF\xBB\xBF" + wide.toUtf8().replace("\n", "\r\n")}} << 5 << 3
        << "24"
        << "100" << 1;
}

// Writes the files, starts the program on them, checks that the controls, grid and menu agree with
// each other, and then uses the program. Rows with junk get the range checks alone, as their exact
// values are not foretold.
void TestHostileSettings::startsAndCorrects()
{
    QFETCH(Files, files);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, inputs);
    QFETCH(QString, interval);
    QFETCH(int, tab);

    MainWindowFixture app;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        app.writeFile(it.key(), it.value());
    app.start();
    const qint64 startMs = app.startupMs();
    // A recorded code would mean that the program asked to exit during start-up.
    QVERIFY(app.exitCodes.isEmpty());

    auto *hd = app.find<ProfileBox>(QStringLiteral("GroupBox4"));
    QVERIFY(hd);
    const int shownColumns = hd->shownColumns();
    const int shownRows = hd->shownRows();
    const QString shownInputs = hd->inputs()->currentText();
    const QString shownInterval = hd->interval()->currentText();
    const int shownTab = app.find<QTabWidget>(QStringLiteral("PageControl1"))->currentIndex();
    qInfo("%lld ms; %d x %d, %s inputs, %s ms, tab %d; shown: %s", startMs, shownColumns, shownRows,
          qPrintable(shownInputs), qPrintable(shownInterval), shownTab,
          qPrintable(app.prompts.texts(QStringLiteral("error")).join(QStringLiteral(" | "))));
    QVERIFY2(startMs < TakeInLimitMs, qPrintable(QString::number(startMs)));

    // Whatever the files said, what is shown is usable.
    QVERIFY(shownColumns >= 2 && shownColumns <= 16);
    QVERIFY(shownRows >= 2 && shownRows <= 16);
    // The grid has to be built from the corrected sizes, not from the raw ones in the file.
    QCOMPARE(app.grid()->columnCount(), shownColumns);
    QCOMPARE(app.grid()->rowCount(), shownRows);
    const int inputCount = parseInputCount(Gbk::encode(shownInputs));
    QVERIFY(inputCount >= 1);
    int visibleItems = 0;
    // All 256 items must exist whatever the input count is; the count decides how many are
    // visible.
    for (int n = 1; n <= 256; ++n) {
        QAction *item = app.form().findChild<InputMenu *>(QStringLiteral("PM2"))->item(n);
        QVERIFY(item);
        visibleItems += item->isVisible();
        // Matters for the row whose INPUT1 value is 10 MB long.
        QVERIFY(item->text().size() <= 2047);
    }
    QCOMPARE(visibleItems, inputCount);
    QVERIFY(hd->shownInterval() > 0);
    QVERIFY(shownTab >= 0 && shownTab <= 3);
    if (columns >= 0) {
        QCOMPARE(shownColumns, columns);
        QCOMPARE(shownRows, rows);
    }
    if (!inputs.isEmpty()) {
        QCOMPARE(shownInputs, inputs);
        QCOMPARE(shownInterval, interval);
        QCOMPARE(shownTab, tab);
    }
    // At most the missing port is reported.
    QVERIFY(app.prompts.errors().size() <= 1);

    // The program works on top of them: a block switch, a scene saved and recalled, a tab.
    app.prompts.shown.clear();
    hd->interval()->setCurrentIndex(0); // 50 ms between commands: a 16 x 16 recall stays short
    // The block is 2 x 2, which fits even the smallest grid a row can produce.
    app.switchBlock(0, 0, 1, 1, 1);
    // Four cells at 50 ms apart need about 200 ms, so this leaves ample room.
    QTest::qWait(1500);
    const MatrixProfile &profile = app.form().context().hd;
    // Records count from 0 and menu inputs from 1: index 0 is output 1, the top left cell of the
    // block.
    QCOMPARE(profile.RouteRecord[0], app.form().inputMenuCaption(1));
    app.showTab(3);
    app.click(QStringLiteral("SaveV1"));
    app.click(QStringLiteral("LoadV1"));
    // Checked after both the save and the recall, so it also shows that the recall left output 1
    // as it was saved.
    QCOMPARE(app.file(QStringLiteral("Save"))
                 .ReadString(QStringLiteral("高清场景1"), QStringLiteral("输出1"), {}),
             profile.RouteRecord[0]);
    qInfo("in use: %s", qPrintable(app.prompts.messages().join(QStringLiteral(" | ")).left(100)));
    // The list was cleared after start-up, so an error counted here comes from using the program.
    QVERIFY(app.prompts.errors().isEmpty());
}

// Supplies main() with the application object that widgets need before they can be built.
QTEST_MAIN(TestHostileSettings)

#include "tst_hostilesettings.moc"
