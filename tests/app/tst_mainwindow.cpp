// The main window as the operator meets it: the first run, what start-up restores, the HD
// settings group, the tabs, the auxiliary windows and the close.
#include "MainWindowFixture.h"

#include "Gbk.h"
#include "HotKeyService.h"
#include "InputMenu.h"
#include "Lamp.h"
#include "MatrixProfile.h"
#include "ProgramSettings.h"
#include "Pty.h"
#include "RecordingHotKeyService.h"
#include "RoutingGridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>

namespace {
// Wraps UTF-8 bytes at run time, so it also takes constants such as Keys::OutputNames, which
// QStringLiteral cannot, since it needs a literal.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Counts the input items shown, numbers 1 to 256; item 0, the design-time entry, is left out. The
// menu need not have been opened: firstRun counts straight after start-up, so item(n) has to yield
// an action for each of these numbers even then.
int visibleInputs(MainWindow &form)
{
    auto *menu = form.findChild<InputMenu *>(QStringLiteral("PM2"));
    int visible = 0;
    for (int n = 1; n <= 256; ++n)
        if (menu->item(n)->isVisible())
            ++visible;
    return visible;
}
} // namespace

// Each test builds its own MainWindowFixture, so no stored state passes from one test to the next.
// Where a test needs stored values, it writes them before f.start(), because start-up is what
// reads them. A slot ending in _data fills the table of rows for the slot of the same name, which
// then runs once for each row.
class TestMainWindow final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRun();
    void restoresStoredState();
    void storedTab_data();
    void storedTab();
    void userTabChangeIsStored();
    void tabsAndPagesKeepTheirLook();
    void hdSetButtonStoresLayoutAndNames();
    void hdRebuildRemovesOutputNamesBeyondTheGrid_data();
    void hdRebuildRemovesOutputNamesBeyondTheGrid();
    void hotKeyDuringRecallWaitsForItsEnd();
    void recallShowsProgressAndStops_data();
    void recallShowsProgressAndStops();
    void closingDuringRecallStillEnds();
    void setButtonsRefuseBadInputCount_data();
    void setButtonsRefuseBadInputCount();
    void sdSetButtonStoresItsLayout();
    void intervalChange();
    void keyFilters_data();
    void keyFilters();
    void keyFilterJudgesWholeCharacters();
    void pasteIsNotFiltered();
    void templateCheckBoxes();
    void inputMenuCaptionsShownAsTheyAre();
    void resizeRule();
    void auxiliaryWindows_data();
    void auxiliaryWindows();
    void logWindowIsModeless();
    void namesDialogBuiltAtFirstOpening();
    void sceneButtonsMadeWhenTheirTabIsChosen();
    void closeEndsWithExitCodeZero();
    void closeCommitsWhatIsPending();
    void refusedHotKeysLeaveStartUpGoingOn();
};

// Starts with no stored files at all, so the values checked here are the built-in defaults that
// the other tests build on: a 2 x 2 grid, 24 visible inputs, a 100 ms interval and TabSheet2 in
// front.
void TestMainWindow::firstRun()
{
    MainWindowFixture f;
    MainWindow &form = f.start();

    QCOMPARE(form.windowTitle(), QStringLiteral("Vantrelo  6.1.3  "));
    QCOMPARE(form.minimumSize(), QSize(1024, 710));
    QCOMPARE(f.find<QTabWidget>("PageControl1")->currentWidget()->objectName(),
             QStringLiteral("TabSheet2"));
    QCOMPARE(f.grid()->columnCount(), 2);
    QCOMPARE(f.grid()->rowCount(), 2);
    // Cells are addressed as column, then row, both from 0, while outputs count from 1 along the
    // rows: row 1 * 2 columns + column 1 + 1 = output 4. With neither a name nor a route stored,
    // the cell shows just that number.
    QCOMPARE(f.grid()->cellText(1, 1), QByteArray("4"));
    QCOMPARE(visibleInputs(form), 24);
    QCOMPARE(f.find<QLineEdit>("LedIP")->text(), QStringLiteral("192.168.1.11"));
    QCOMPARE(f.find<QLineEdit>("LedPort")->text(), QStringLiteral("1024"));
    QVERIFY(f.find<QRadioButton>("RadioButton4")->isChecked());
    QCOMPARE(f.find<QComboBox>("ComboTimeV")->currentText(), QStringLiteral("100"));
    QCOMPARE(form.context().live.hdIntervalMs.load(), 100);
#ifdef Q_OS_WIN
    // On Windows the default port is really tried, and exactly one error is expected, so this
    // branch needs a machine on which COM1 cannot be opened.
    QCOMPARE(form.context().links.portName(), QStringLiteral("COM1"));
    QCOMPARE(f.prompts.errors().size(), 1);
    QVERIFY(f.prompts.errors().first().startsWith(
        QStringLiteral("Unable to open com port (Error: 2)\n")));
#else
    // "COM1" is no port name here: a first start tries no port and says nothing.
    QCOMPARE(form.context().links.portName(), QString());
    QVERIFY(f.prompts.errors().isEmpty());
    QVERIFY(!f.find<Lamp>("ComLed1")->isLit());
#endif
    QCOMPARE(f.find<QPushButton>("BtnSwitch")->text(), u("打开串口"));
    // The caption keeps its CR and is drawn on two lines.
    auto *btn1 = f.find<QPushButton>("btn1");
    QCOMPARE(btn1->text(), u("EDIE\r编辑"));
    // The same words on one line and in the same font give the height to compare with. Half a text
    // line more is enough to prove a second line, without depending on the exact line spacing of
    // the style.
    QPushButton oneLine(u("EDIE 编辑"));
    oneLine.setFont(btn1->font());
    QVERIFY(btn1->sizeHint().height()
            >= oneLine.sizeHint().height() + btn1->fontMetrics().height() / 2);

    // The SD settings and the template check boxes exist but are never shown.
    QVERIFY(!f.find<QWidget>("GroupBox2")->isVisible());
    // Only the existence of the combo is checked: other tests set it by code and click the hidden
    // BtnSet, so the SD widgets have to be there although the operator does not see them.
    QVERIFY(f.find<QComboBox>("ComboCol"));
    QVERIFY(!f.find<QCheckBox>("CheckCode")->isVisible());
    QVERIFY(!f.find<QCheckBox>("CheckCodeV")->isVisible());
    QVERIFY(f.find<QWidget>("GroupBox4")->isVisible());

    // Start-up reads; it writes nothing.
    QVERIFY(!f.fileExists("Config"));
    QVERIFY(!f.fileExists("ConfigVGA"));
    QVERIFY(!f.fileExists("Save"));
}

// Fills both files before start-up and then checks that widgets, grid, menu and the shared live
// values agree with them. Config holds the connection and the SD profile, ConfigVGA the HD
// profile.
void TestMainWindow::restoresStoredState()
{
    MainWindowFixture f;
    IniFile config = f.config();
    IniFile vga = f.configVGA();
    config.WriteString(u("网络设置"), u("IP"), "10.0.0.7");
    config.WriteString(u("网络设置"), u("Port"), "4001");
    config.WriteString(u("巡检方案"), u("切换指令"), "B");
    // The layout keys store combo indexes, not counts, and "行" holds the columns. The two profiles
    // count differently: index 3 is 4 columns in the SD list, while index 14 is 16 columns in the
    // HD list, which starts at 2.
    config.WriteInteger(u("行列设置"), u("行"), 3);
    vga.WriteInteger(u("行列设置"), u("行"), 14); // 16 columns
    vga.WriteInteger(u("行列设置"), u("列"), 0); // 2 rows
    vga.WriteString(u("行列设置"), u("输入"), "8");
    // An index again: 0 is the first entry, 50 ms, which is checked below through
    // live.hdIntervalMs.
    vga.WriteInteger(u("行列设置"), u("切换间隔时间"), 0);
    // Names are stored as GBK bytes, and inputMenuCaption() gives the same bytes back, so the
    // comparison below is made in GBK and not in Unicode.
    vga.WriteString(u("输入名称设置"), u("INPUT2"), Gbk::encode(u("电脑")));
    // Cell text is the name, a dot and the routed input. A name with a dot of its own shows that
    // the text is not cut at the first dot: "1.5" with input 3 becomes "1.5.3".
    vga.WriteString(u("输出名称设置"), u("OUTPUT17"), "1.5");
    vga.WriteString(u("切换过程记录"), u("输出17"), "3");
    vga.WriteBool(u("代码格式设置"), u("是否使用第三方控制协议"), true);
    // Taken after the writes above and before start-up, so the comparison at the end fails if
    // start-up changes Config.
    const QByteArray configBefore = f.fileBytes("Config");

    MainWindow &form = f.start();
    QCOMPARE(f.find<QLineEdit>("LedIP")->text(), QStringLiteral("10.0.0.7"));
    QCOMPARE(f.find<QLineEdit>("LedPort")->text(), QStringLiteral("4001"));
    QVERIFY(f.find<QRadioButton>("RadioButton3")->isChecked());
    QCOMPARE(f.find<QComboBox>("ComboCol")->currentText(), QStringLiteral("4"));
    QCOMPARE(f.grid()->columnCount(), 16);
    QCOMPARE(f.grid()->rowCount(), 2);
    QCOMPARE(form.context().live.gridColumns.load(), 16);
    QCOMPARE(form.context().live.hdIntervalMs.load(), 50);
    QCOMPARE(visibleInputs(form), 8);
    QCOMPARE(form.inputMenuCaption(2), Gbk::encode(u("电脑")));
    // Output 17 is the first cell of the second row; its name holds a dot.
    QCOMPARE(f.grid()->cellText(0, 1), QByteArray("1.5.3"));
    QVERIFY(f.find<QCheckBox>("CheckCodeV")->isChecked());
    QVERIFY(!f.find<QCheckBox>("CheckCode")->isChecked());
    {
        // UseTemplate is read under the profile's mutex; the inner block holds it no longer than
        // the check takes.
        QMutexLocker lock(&form.context().hd.mutex);
        QVERIFY(form.context().hd.UseTemplate);
    }
    QCOMPARE(f.fileBytes("Config"), configBefore);
}

// The stored value is a tab index from 0, so "3" is TabSheet4. A number outside the tabs, 7 or -1,
// falls to the first tab, whereas a missing key or a text that is no number gives the default,
// TabSheet2.
void TestMainWindow::storedTab_data()
{
    QTest::addColumn<QByteArray>("stored"); // empty: no key
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << QByteArray() << "TabSheet2";
    QTest::newRow("0") << QByteArray("0") << "TabSheet1";
    QTest::newRow("3") << QByteArray("3") << "TabSheet4";
    QTest::newRow("7") << QByteArray("7") << "TabSheet1";
    QTest::newRow("-1") << QByteArray("-1") << "TabSheet1";
    QTest::newRow("text") << QByteArray("two") << "TabSheet2";
}

void TestMainWindow::storedTab()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    MainWindowFixture f;
    // The empty row must leave the key out altogether; writing an empty value would test a
    // different case.
    if (!stored.isEmpty())
        f.config().WriteString(u("控制界面"), u("活动界面"), stored);
    const QByteArray before = f.fileBytes("Config");
    f.start();
    QCOMPARE(f.find<QTabWidget>("PageControl1")->currentWidget()->objectName(), shown);
    QCOMPARE(f.fileBytes("Config"), before); // selecting by code stores nothing
}

void TestMainWindow::userTabChangeIsStored()
{
    MainWindowFixture f;
    // 7 brings up the first tab, as storedTab shows. The first click therefore goes to tab 2: a
    // click on tab 0, already in front, would change nothing and store nothing.
    f.config().WriteString(u("控制界面"), u("活动界面"), "7");
    f.start();
    QTabBar *bar = f.find<QTabWidget>("PageControl1")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    // The fallback -9 is no value the program stores here, so a missing key cannot pass for a
    // stored tab.
    QCOMPARE(f.config().ReadInteger(u("控制界面"), u("活动界面"), -9), 2);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QCOMPARE(f.config().ReadInteger(u("控制界面"), u("活动界面"), -9), 0);
}

void TestMainWindow::tabsAndPagesKeepTheirLook()
{
    MainWindowFixture f;
    f.start();
    auto *tabs = f.find<QTabWidget>("PageControl1");
    QTabBar *bar = tabs->tabBar();
    // Each tab is a 200 x 30 button with its margins; the pages sit inside a 1 px pane that
    // overlaps the bar's last row.
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(bar->tabRect(i).size(), QSize(204, 35));
    const QWidget *page = tabs->currentWidget();
    // The page's place is mapped into the tab widget's coordinates, since its own position is
    // relative to its direct parent inside the QTabWidget.
    const QRect inTabs(page->mapTo(tabs, QPoint(0, 0)), page->size());
    // The pane's line takes 1 px on the left, right and bottom, hence x = 1, width - 2 and height
    // - 1. Its top line lies on the bar's last row, so the page starts right at the bar's height
    // with no extra pixel.
    QCOMPARE(inTabs,
             QRect(1, bar->height(), tabs->width() - 2, tabs->height() - bar->height() - 1));
    // The window's "宋体" is for the strip and the tabs; the pages show the application font.
    QCOMPARE(bar->font().family(), QStringLiteral("宋体"));
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(tabs->widget(i)->font(), QApplication::font());
    QCOMPARE(f.grid()->font(), QApplication::font());
}

// Shrinks the lists through the HD button and checks what stays on disk. The stored names are
// chosen around the new limits: with 8 inputs and 3 x 2 = 6 outputs, INPUT3 and OUTPUT2 must
// survive, while INPUT200 and OUTPUT7 must go.
void TestMainWindow::hdSetButtonStoresLayoutAndNames()
{
    MainWindowFixture f;
    IniFile vga = f.configVGA();
    vga.WriteString(u("输入名称设置"), u("INPUT3"), "DVD");
    vga.WriteString(u("输入名称设置"), u("INPUT200"), "old");
    vga.WriteString(u("输出名称设置"), u("OUTPUT2"), "Left");
    vga.WriteString(u("输出名称设置"), u("OUTPUT7"), "gone");
    MainWindow &form = f.start();
    // Start-up itself may have shown a message, as it does on Windows without a COM1, so only
    // messages added by the click count.
    const qsizetype shownAtStart = f.prompts.shown.size();

    f.find<QComboBox>("ComboColV")->setCurrentIndex(1); // "3"
    f.find<QComboBox>("ComboRowV")->setCurrentIndex(0); // "2"
    f.find<QComboBox>("ComboInputV")->setEditText(QStringLiteral("8"));
    QTest::mouseClick(f.find<QPushButton>("BtnSetV"), Qt::LeftButton);
    // The writes of the click are committed behind the window; read the disk once they are.
    form.flushSettings();

    QCOMPARE(f.prompts.shown.size(), shownAtStart);
    QCOMPARE(f.grid()->columnCount(), 3);
    QCOMPARE(f.grid()->rowCount(), 2);
    QCOMPARE(f.grid()->cellText(1, 0), QByteArray("Left"));
    QCOMPARE(form.context().live.gridColumns.load(), 3);
    QCOMPARE(vga.ReadInteger(u("行列设置"), u("行"), -1), 1);
    QCOMPARE(vga.ReadInteger(u("行列设置"), u("列"), -1), 0);
    QCOMPARE(vga.ReadString(u("行列设置"), u("输入"), "?"), QByteArray("8"));
    // The button writes a name for each input up to the count. Those without one get their own
    // number, so INPUT3 stays "DVD" and INPUT4 becomes "4".
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(vga.ReadString(u("输入名称设置"), QStringLiteral("INPUT%1").arg(n), "?"),
                 n == 3 ? QByteArray("DVD") : QByteArray::number(n));
    const QByteArray file = f.fileBytes("ConfigVGA");
    // The "=" ends the key, so a longer number that begins with the same digits cannot match by
    // accident.
    QVERIFY(!file.contains("INPUT9="));
    QVERIFY(!file.contains("INPUT200="));
    QVERIFY(file.contains("OUTPUT2=Left"));
    QVERIFY(!file.contains("OUTPUT7="));
    QCOMPARE(visibleInputs(form), 8);
}

// Each row cuts the 4 x 4 grid in another way: 3 x 2 loses both columns and rows and keeps 6
// names, 2 x 5 has fewer columns but more rows and keeps 10, 4 x 3 loses only a row and keeps 12.
void TestMainWindow::hdRebuildRemovesOutputNamesBeyondTheGrid_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("3 x 2") << 3 << 2;
    QTest::newRow("2 x 5") << 2 << 5;
    QTest::newRow("4 x 3") << 4 << 3;
}

void TestMainWindow::hdRebuildRemovesOutputNamesBeyondTheGrid()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    MainWindowFixture f;
    IniFile vga = f.configVGA();
    // A 4 x 4 grid whose sixteen outputs all have names: start-up keeps every one of them.
    vga.WriteInteger(u("行列设置"), u("行"), 2);
    vga.WriteInteger(u("行列设置"), u("列"), 2);
    for (int k = 1; k <= 16; ++k)
        vga.WriteString(u("输出名称设置"), QStringLiteral("OUTPUT%1").arg(k),
                        "name" + QByteArray::number(k));
    f.start();
    // Checked before the click as well: names lost already at start-up would otherwise look like
    // the work of the rebuild.
    for (int k = 1; k <= 16; ++k)
        QCOMPARE(vga.ReadString(u("输出名称设置"), QStringLiteral("OUTPUT%1").arg(k), "-"),
                 "name" + QByteArray::number(k));

    // Both HD lists begin at 2, so the index is the count less 2: 5 rows is index 3.
    f.find<QComboBox>("ComboColV")->setCurrentIndex(columns - 2);
    f.find<QComboBox>("ComboRowV")->setCurrentIndex(rows - 2);
    QTest::mouseClick(f.find<QPushButton>("BtnSetV"), Qt::LeftButton);
    // The writes of the click are committed behind the window; read the disk once they are.
    f.form().flushSettings();

    // What survives depends on the number of outputs, not on where a cell used to be: 2 x 5 keeps
    // OUTPUT1 to OUTPUT10, although those filled two and a half rows of the old grid.
    const int kept = columns * rows;
    for (int k = 1; k <= 16; ++k)
        QCOMPARE(vga.ReadString(u("输出名称设置"), QStringLiteral("OUTPUT%1").arg(k), "-"),
                 k <= kept ? "name" + QByteArray::number(k) : QByteArray("-"));
}

// Keys and clicks that arrive during a recall must be neither lost nor mixed into its commands:
// they are sent afterwards, in the order they came. The pseudo-terminal stands in for the serial
// port, so the test reads the very bytes the program sends.
void TestMainWindow::hotKeyDuringRecallWaitsForItsEnd()
{
    Pty pty;
    RecordingHotKeyService service;
    MainWindowFixture f;
    f.hotKeyService = &service;
    f.config().WriteString(u("串口设置"), u("串口"), pty.slavePath().toUtf8());
    f.configVGA().WriteInteger(u("行列设置"), u("切换间隔时间"), 5); // 200 ms
    // Only output 1 of scene 3 is stored. Scene 1 has nothing stored at all, and an output without
    // a stored input is sent as input 0.
    IniFile(f.folder() + QStringLiteral("/Save")).WriteString(u("高清场景3"), u("输出1"), "5");
    MainWindow &form = f.start();
    f.find<QCheckBox>("chk3")->setChecked(true);
    QVERIFY(service.isRegistered("HOTKEY_NunEnter"));
    // The scene buttons are made when this tab is chosen, so it has to come before anything looks
    // up LoadV1 or LoadV3. The short wait lets the layout settle; otherwise the centres worked out
    // below could be wrong.
    f.find<QTabWidget>("PageControl1")->setCurrentIndex(3);
    QTest::qWait(50);
    // Gives the button's centre in window coordinates. The clicks go to the window handle, the way
    // the operator's do, and not straight to the button, so they meet whatever the window does
    // with input during a recall.
    auto centre = [&](const char *name) {
        auto *button = f.find<QPushButton>(QString::fromLatin1(name));
        return button->mapTo(&form, button->rect().center());
    };

    // While scene 1 is recalled: 7 B 7 Enter on the keypad hot keys, then a click on scene 3.
    QTimer::singleShot(300, &form, [&] {
        // Runs 300 ms after the timer is set, with pauses of 200 ms: outputs 1 and 2 have been
        // sent and 3 and 4 are still to come.
        for (const char *key : {"HOTKEY_7", "HOTKEY_AV", "HOTKEY_7", "HOTKEY_NunEnter"})
            QVERIFY(service.press(key));
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, centre("LoadV3"));
    });
    // The timer above has to be set first, because the recall runs inside this click.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, centre("LoadV1"));

    // Scene 1 gives 0V1 0V2 0V3 0V4, then come the keys, then scene 3 gives 5V1 0V2 0V3 0V4, all
    // without separators. "7B7" anywhere earlier would mean that the keys broke into the recall.
    const QByteArray expected = QByteArray("0V10V20V30V4") + "7B7" + "5V10V20V30V4";
    QCOMPARE(pty.readAtLeast(expected.size(), 5000), expected);
    // A key or click handled twice would send more bytes, which shows up in this silence.
    QVERIFY(pty.readFor(200).isEmpty());
}

void TestMainWindow::recallShowsProgressAndStops_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Esc") << true;
    QTest::newRow("停止") << false;
}

// A stopped recall keeps what was already sent and leaves the rest alone. This is checked on the
// wire, in the route record, in the file and in the log.
void TestMainWindow::recallShowsProgressAndStops()
{
    QFETCH(bool, byEscape);
    Pty pty;
    MainWindowFixture f;
    f.config().WriteString(u("串口设置"), u("串口"), pty.slavePath().toUtf8());
    f.configVGA().WriteInteger(u("行列设置"), u("切换间隔时间"), 9); // 500 ms
    MainWindow &form = f.start();
    f.find<QTabWidget>("PageControl1")->setCurrentIndex(3);
    QTest::qWait(50);
    auto *line = f.find<QWidget>("ProgressLine");
    QVERIFY(!line->isVisible());
    auto *load2 = f.find<QPushButton>("LoadV2");

    // Half way through the second output's pause: what the line shows, then the stop. The
    // window's other input waits for the recall; the stop goes through.
    QString shown;
    // With 500 ms between outputs, the first goes out at about 0 ms, the second at 500 and the
    // third would follow at 1000, so 750 leaves equal room on both sides.
    QTimer::singleShot(750, &form, [&] {
        // Read into a variable and compared after the click: the line is hidden again once the
        // recall has stopped. An empty text means that it was not visible at this moment.
        shown = line->isVisible() ? f.find<QLabel>("ProgressText")->text() : QString();
        if (byEscape) {
            QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        } else {
            auto *stop = f.find<QPushButton>("ProgressStop");
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                              stop->mapTo(&form, stop->rect().center()));
        }
    });
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                      load2->mapTo(&form, load2->rect().center()));

    QCOMPARE(shown, QStringLiteral("已切换 2/4"));
    QVERIFY(!line->isVisible());
    // Listening for 600 ms is longer than one pause, so a third output sent in spite of the stop
    // would be caught.
    QCOMPARE(pty.readFor(600), QByteArray("0V10V2"));
    // RouteRecord counts from 0: entry 1 is output 2, the last one sent, and entry 2 is output 3,
    // which was not reached and stays empty.
    QCOMPARE(form.context().hd.RouteRecord[1], QByteArray("0"));
    QCOMPARE(form.context().hd.RouteRecord[2], QByteArray());
    QCOMPARE(f.configVGA().ReadString(u("切换过程记录"), u("输出3"), "-"), QByteArray("-"));
    QCOMPARE(f.logLines(), QStringList {u("场景调用已停止：已调用2/4个输出，停于输出2之后")});
}

// Closes the window from inside a running recall, about 300 ms into one of four outputs 200 ms
// apart. By the time click() returns, the end of the program must have been asked for, with code
// 0.
void TestMainWindow::closingDuringRecallStillEnds()
{
    MainWindowFixture f;
    f.configVGA().WriteInteger(u("行列设置"), u("切换间隔时间"), 5); // 200 ms
    MainWindow &form = f.start();
    f.find<QTabWidget>("PageControl1")->setCurrentIndex(3);
    QTest::qWait(50);
    QTimer::singleShot(300, &form, [&] { form.close(); });
    f.find<QPushButton>("LoadV2")->click();
    QVERIFY(!f.exitCodes.isEmpty());
    QCOMPARE(f.exitCodes.first(), 0);
}

void TestMainWindow::setButtonsRefuseBadInputCount_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    // 0 and 257 lie just outside the allowed 1 to 256. The others are no whole numbers: empty,
    // with a fraction, and digits with a letter after them, which a lenient conversion could read
    // as 8.
    const QList<QString> texts = {"0", "257", "", "1.5", "08x"};
    for (const QString &t : texts) {
        QTest::addRow("HD '%s'", qPrintable(t)) << "BtnSetV"
                                                << "ComboInputV"
                                                << "ConfigVGA" << t;
        QTest::addRow("SD '%s'", qPrintable(t)) << "BtnSet"
                                                << "ComboInput"
                                                << "Config" << t;
    }
}

// A refused count must leave everything as it was, so the check has to come before the first write
// and before the rebuild of the grid.
void TestMainWindow::setButtonsRefuseBadInputCount()
{
    QFETCH(QString, button);
    QFETCH(QString, combo);
    QFETCH(QString, file);
    QFETCH(QString, text);
    MainWindowFixture f;
    f.configVGA().WriteString(u("输出名称设置"), u("OUTPUT3"), "kept");
    // Gives Config some content, so that the comparison of the bytes before and after also means
    // something in the SD rows.
    f.config().WriteString(u("行列设置"), u("输入"), "24");
    MainWindow &form = f.start();
    f.prompts.shown.clear();
    const QByteArray before = f.fileBytes(file);

    // Asks for 6 columns along with the bad count. If the handler applied the layout before it
    // judged the count, the grid would no longer have 2 columns and OUTPUT3 would be at risk.
    f.find<QComboBox>("ComboColV")->setCurrentIndex(4);
    f.find<QComboBox>(combo)->setEditText(text);
    // The SD button is hidden with its group; its handler is what is checked here.
    f.find<QPushButton>(button)->click();

    QCOMPARE(f.prompts.messages(), QStringList {u("输入数量必须是1到256之间的整数！")});
    QCOMPARE(f.fileBytes(file), before);
    QVERIFY(f.fileBytes("ConfigVGA").contains("OUTPUT3=kept"));
    QCOMPARE(f.grid()->columnCount(), 2);
    QCOMPARE(visibleInputs(form), 24);
}

// The SD button stores the plain combo indexes, 3 and 5, and the count as text. It must touch
// neither ConfigVGA nor the grid, which belongs to the HD profile.
void TestMainWindow::sdSetButtonStoresItsLayout()
{
    MainWindowFixture f;
    f.start();
    f.find<QComboBox>("ComboCol")->setCurrentIndex(3);
    f.find<QComboBox>("ComboRow")->setCurrentIndex(5);
    f.find<QComboBox>("ComboInput")->setEditText(QStringLiteral("48"));
    f.find<QPushButton>("BtnSet")->click();
    IniFile config = f.config();
    QCOMPARE(config.ReadInteger(u("行列设置"), u("行"), -1), 3);
    QCOMPARE(config.ReadInteger(u("行列设置"), u("列"), -1), 5);
    QCOMPARE(config.ReadString(u("行列设置"), u("输入"), "?"), QByteArray("48"));
    QVERIFY(!f.fileExists("ConfigVGA"));
    QCOMPARE(f.grid()->columnCount(), 2); // the SD profile has no grid
}

void TestMainWindow::intervalChange()
{
    MainWindowFixture f;
    // Index 4 in Config is the SD interval of 150 ms. The HD combo reads ConfigVGA, which has no
    // entry, and so stays at its default of 100.
    f.config().WriteInteger(u("行列设置"), u("切换间隔时间"), 4);
    MainWindow &form = f.start();
    auto *hd = f.find<QComboBox>("ComboTimeV");
    QCOMPARE(hd->currentText(), QStringLiteral("100"));
    QCOMPARE(f.find<QComboBox>("ComboTime")->currentText(), QStringLiteral("150"));

    hd->setFocus();
    // A key press makes the combo emit activated(), which setCurrentIndex() does not; that is how
    // a change by the user differs from the change by code further down. One step goes from index
    // 2 to index 3.
    QTest::keyClick(hd, Qt::Key_Down); // a user's change: "120"
    QCOMPARE(hd->currentText(), QStringLiteral("120"));
    QCOMPARE(form.context().live.hdIntervalMs.load(), 120);
    // The shared handler stores the SD combo's index; the HD index goes to its own file.
    QCOMPARE(f.config().ReadInteger(u("行列设置"), u("切换间隔时间"), -1), 4);
    QCOMPARE(f.configVGA().ReadInteger(u("行列设置"), u("切换间隔时间"), -1), 3);

    // A change by code takes effect for the next pause, but is not a user's change.
    const QByteArray vgaBefore = f.fileBytes("ConfigVGA");
    hd->setCurrentIndex(12);
    QCOMPARE(form.context().live.hdIntervalMs.load(), 1000);
    QCOMPARE(f.fileBytes("ConfigVGA"), vgaBefore);
}

// Each row types wanted and unwanted characters in turn, and the unwanted ones must vanish without
// ending the input: "1a9.2,b 3" loses the a, the comma, the b and the space and becomes "19.23".
void TestMainWindow::keyFilters_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("LedIP") << "LedIP"
                           << "1a9.2,b 3"
                           << "19.23";
    QTest::newRow("LedPort") << "LedPort"
                             << "8x0.0"
                             << "80.0";
    QTest::newRow("ComboInputV") << "ComboInputV"
                                 << "3q2"
                                 << "32";
    QTest::newRow("ComboInput") << "ComboInput"
                                << "1-6"
                                << "16";
    QTest::newRow("ComboTime") << "ComboTime"
                               << "2_5.0"
                               << "25.0";
    QTest::newRow("SleepTime") << "SleepTime"
                               << "5s00"
                               << "500";
}

void TestMainWindow::keyFilters()
{
    QFETCH(QString, widget);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    MainWindowFixture f;
    f.start();
    QWidget *w = f.find<QWidget>(widget);
    QVERIFY(w);
    QLineEdit *edit = qobject_cast<QLineEdit *>(w);
    // The keys are typed at the combo itself, but its text lives in the line edit inside it, so
    // that is where the result is read.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        edit = combo->lineEdit();
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(w, typed);
    QCOMPARE(edit->text(), expected);
    // Backspace must get through a filter that lets in only certain characters, or the operator
    // could not correct the field. It removes exactly the last character: "19.23" becomes "19.2".
    QTest::keyClick(w, Qt::Key_Backspace);
    QCOMPARE(edit->text(), expected.chopped(1));
}

void TestMainWindow::keyFilterJudgesWholeCharacters()
{
    MainWindowFixture f;
    f.start();
    auto *port = f.find<QLineEdit>("LedPort");
    port->clear();
    // Characters beyond the BMP, invisible format characters and AltGr typing (Ctrl+Alt) are
    // typed characters like any other; only the digits and "." get through.
    const struct
    {
        const char *utf8;
        Qt::KeyboardModifiers modifiers;
    } typed[] = {{"7", Qt::NoModifier},
                 {"\xF0\x9F\x98\x80", Qt::NoModifier},
                 {"\xE2\x80\x8B", Qt::NoModifier},
                 {"@", Qt::ControlModifier | Qt::AltModifier},
                 {".", Qt::NoModifier}};
    for (const auto &t : typed) {
        // The events are built by hand because QTest::keyClicks sends one key for each QChar. A
        // character beyond the BMP takes two of them, and has to arrive as the text of a single
        // key press.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, t.modifiers, QString::fromUtf8(t.utf8));
        QApplication::sendEvent(port, &press);
    }
    // The first and last characters show that the field was taking input all along; the three
    // between them must leave nothing behind, not even half of a pair.
    QCOMPARE(port->text(), QStringLiteral("7."));
}

// Ctrl+V has to reach the field in spite of the key filter, and the pasted text goes in whole: the
// "x" stays, although typing it would be refused.
void TestMainWindow::pasteIsNotFiltered()
{
    MainWindowFixture f;
    f.start();
    auto *port = f.find<QLineEdit>("LedPort");
    port->clear();
    port->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("x1"));
    QTest::keyClick(port, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(port->text(), QStringLiteral("x1"));
}

// The check box and the profile's UseTemplate have to move together, and the two profiles must not
// influence each other: switching HD off leaves SD on.
void TestMainWindow::templateCheckBoxes()
{
    MainWindowFixture f;
    MainWindow &form = f.start();
    AppContext &ctx = form.context();
    form.setTemplateChecked(MatrixProfile::Kind::HD, true);
    QVERIFY(f.find<QCheckBox>("CheckCodeV")->isChecked());
    QVERIFY(!f.find<QCheckBox>("CheckCode")->isChecked());
    {
        // The lock ends with this block, before the window is asked to change the profiles again.
        // QMutex is not recursive, so taking it a second time on this thread would hang the test.
        QMutexLocker lock(&ctx.hd.mutex);
        QVERIFY(ctx.hd.UseTemplate);
    }
    form.setTemplateChecked(MatrixProfile::Kind::SD, true);
    form.setTemplateChecked(MatrixProfile::Kind::HD, false);
    QMutexLocker lockSd(&ctx.sd.mutex);
    QVERIFY(ctx.sd.UseTemplate);
    QMutexLocker lockHd(&ctx.hd.mutex);
    QVERIFY(!ctx.hd.UseTemplate);
}

void TestMainWindow::inputMenuCaptionsShownAsTheyAre()
{
    MainWindowFixture f;
    MainWindow &form = f.start();
    // The "&" matters here: in the text of a QAction a single one marks the accelerator and is not
    // shown, so the item needs "&&", while the stored caption keeps just one.
    const QByteArray name = Gbk::encode(u("A&B 影碟"));
    form.setInputMenuCaption(5, name);
    QCOMPARE(form.inputMenuCaption(5), name);
    auto *menu = f.find<InputMenu>("PM2");
    // Nothing shows the items before the menu opens: they are made then, with the captions
    // and the visibility they were given before.
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->caption(5), name);
    // popup() returns at once, unlike exec(), so the test can go on, wait for the menu and hide
    // it. The items made on opening stay after that.
    menu->popup(form.mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    QAction *item = form.findChild<QAction *>(QStringLiteral("InputV5"));
    QVERIFY(item);
    QCOMPARE(item->text(), u("A&&B 影碟")); // no accelerator mark
    QCOMPARE(item->toolTip(), QStringLiteral("5"));
    QVERIFY(item->isCheckable());
    QCOMPARE(visibleInputs(form), 24);
    // A caption changed once the items exist is shown at once.
    form.setInputMenuCaption(5, Gbk::encode(u("机顶盒")));
    QCOMPARE(item->text(), u("机顶盒"));
    // Item 0 is the hidden design-time entry.
    const QList<QAction *> actions = menu->actions();
    // One design-time entry and 256 inputs. As the entry has index 0, the index of an action is
    // also its input number.
    QCOMPARE(actions.size(), 257);
    QCOMPARE(actions.first()->text(), u("修改输入显示名称"));
    QVERIFY(!actions.first()->isVisible());
    QCOMPARE(actions.at(256)->objectName(), QStringLiteral("InputV256"));
}

void TestMainWindow::resizeRule()
{
    MainWindowFixture f;
    f.configVGA().WriteInteger(u("行列设置"), u("行"), 2); // 4 columns
    f.configVGA().WriteInteger(u("行列设置"), u("列"), 1); // 3 rows
    MainWindow &form = f.start();
    QTabWidget *tabs = f.find<QTabWidget>("PageControl1");

    // Smaller than the minimum in both directions, so the size has to stop at 1024 x 710.
    form.resize(800, 600);
    QCOMPARE(form.size(), QSize(1024, 710)); // the minimum holds
    form.resize(1300, 900);
    QTRY_COMPARE(form.size(), QSize(1300, 900));

    tabs->setCurrentIndex(0);
    RoutingGridView *grid = f.grid();
    // Each column gets an equal share of the width less 3 px, and the rows likewise of the height,
    // in whole numbers. The tab was only just shown and the window resized, so the check is
    // repeated until the layout has caught up.
    QTRY_COMPARE(grid->columnWidth(0), grid->width() / 4 - 3);
    QCOMPARE(grid->rowHeight(2), grid->height() / 3 - 3);
    // The formula alone would also hold if the grid had kept its old size. More than 246 px for a
    // column proves that it grew with the window.
    QVERIFY(grid->columnWidth(0) > 1024 / 4 - 10);

    tabs->setCurrentIndex(1);
    QWidget *panel4 = f.find<QWidget>("Panel4");
    QVERIFY(panel4);
    const QWidget *page = panel4->parentWidget();
    // The panel keeps its size and is centred on its page. Once x is right the layout has been
    // done, so y can be compared directly.
    QTRY_COMPARE(panel4->x(), (page->width() - panel4->width()) / 2);
    QCOMPARE(panel4->y(), (page->height() - panel4->height()) / 2);
}

void TestMainWindow::auxiliaryWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Button1") << "Button1" << u("修改显示名称");
    QTest::newRow("btn1") << "btn1" << u("高清矩阵EDID编辑");
    QTest::newRow("SpeedButton3") << "SpeedButton3" << u("修改控制指令");
    QTest::newRow("SpeedButton2") << "SpeedButton2" << u("修改控制指令");
}

void TestMainWindow::auxiliaryWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    MainWindowFixture f;
    f.start();
    QString shownCaption;
    bool modal = false;
    // The dialog runs its own loop; it is read and closed from inside it.
    QTimer::singleShot(200, &f.form(), [&] {
        // Runs inside the dialog's own loop, since click() below does not return until the dialog
        // is closed. Without a dialog the caption stays empty and the comparison fails.
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shownCaption = d->windowTitle();
            modal = d->isModal();
            d->reject();
        }
    });
    // A way out if the first timer did not close the window: after 5 s whatever is modal is
    // closed, so the test fails instead of hanging. The form is the timer's context, so the timer
    // is dropped when the fixture goes.
    QTimer::singleShot(5000, &f.form(), [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    // Looked up as QAbstractButton, the common base, because the rows need not all name push
    // buttons.
    f.find<QAbstractButton>(button)->click();
    QCOMPARE(shownCaption, caption);
    QVERIFY(modal);
}

void TestMainWindow::logWindowIsModeless()
{
    MainWindowFixture f;
    f.start();
    // Nothing shows the log window before the button opens it: it is built then.
    QVERIFY(!f.find<QWidget>("Form5"));
    f.find<QPushButton>("btn2")->click();
    QWidget *form5 = f.find<QWidget>("Form5");
    QVERIFY(form5 && form5->isVisible());
    QVERIFY(form5->isWindow());
    // The log window must leave the main window usable, so it may not be modal like the windows in
    // auxiliaryWindows; click() also returns here without any timer to close it.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainWindow::sceneButtonsMadeWhenTheirTabIsChosen()
{
    MainWindowFixture f;
    // One stored output is enough to mark scene 1 as filled: its load button turns bold, and its
    // tool tip lists output 1 as fed by input 5.
    IniFile(f.path(QStringLiteral("Save"))).WriteString(u("高清场景1"), u("输出1"), "5");
    f.start();
    QVERIFY(!f.find<QPushButton>("LoadV1"));

    f.showTab(3);
    auto *load1 = f.find<QPushButton>("LoadV1");
    QVERIFY(load1);
    QCOMPARE(load1->toolTip(), QStringLiteral("1←5"));
    QVERIFY(load1->font().bold());
    // The pattern takes the save and load buttons, with and without the V, and nothing else whose
    // name merely begins that way.
    QCOMPARE(f.form().findChildren<QPushButton *>(QRegularExpression("^(Save|Load)V?\\d+$")).size(),
             120);
    // Chosen again, the tab keeps its one set.
    f.showTab(0);
    // Leaving the tab and coming back must not build the buttons again; a second set would double
    // the count to 240.
    f.showTab(3);
    QCOMPARE(f.form().findChildren<QPushButton *>(QRegularExpression("^(Save|Load)V?\\d+$")).size(),
             120);
}

void TestMainWindow::namesDialogBuiltAtFirstOpening()
{
    MainWindowFixture f;
    f.start();
    // Start-up builds none of the dialogs.
    for (const char *name : {"Form2", "Form3", "Form4"})
        QVERIFY2(!f.find<QDialog>(name), name);

    // Names stored after start-up are the ones the window shows: it reads at its opening.
    f.configVGA().WriteString(u(Keys::OutputNames), Keys::outputName(1), "Stage");
    QStringList seen;
    // Opens the window through its button, runs the given checks while it is open and then rejects
    // it. The timers are set before the click because the click blocks for as long as the dialog
    // is open.
    auto openAndRead = [&](const std::function<void(QDialog *)> &inside) {
        QTimer::singleShot(200, &f.form(), [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                inside(d);
                d->reject();
            }
        });
        QTimer::singleShot(5000, &f.form(), [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        f.find<QAbstractButton>("Button1")->click();
    };
    // A QPointer becomes null when its object is deleted, so the comparisons further down cannot
    // be met by a new dialog at the old address.
    QPointer<QDialog> first;
    openAndRead([&](QDialog *d) {
        first = d;
        // Clicked before IE1 is read: with this choice the fields show the HD output names, of
        // which the first was stored above as "Stage".
        d->findChild<QRadioButton *>("RadioButton4")->click();
        seen << d->findChild<QLineEdit *>("IE1")->text();
        seen << QString::number(
            d->findChildren<QLineEdit *>(QRegularExpression("^IE\\d+$")).size());
        // Typed but not saved, and the dialog is then rejected. Finding the text again at the
        // second opening shows that the window was only hidden.
        d->findChild<QLineEdit *>("IE2")->setText(QStringLiteral("typed"));
    });
    QCOMPARE(seen, (QStringList {QStringLiteral("Stage"), QStringLiteral("256")}));
    // The second opening is the same window: what was typed is still there.
    openAndRead([&](QDialog *d) {
        // A failing check returns from this lambda only, so openAndRead still closes the dialog
        // and the test goes on to its end.
        QCOMPARE(d, first.data());
        seen << d->findChild<QLineEdit *>("IE2")->text();
    });
    QCOMPARE(seen.last(), QStringLiteral("typed"));
    QCOMPARE(f.find<QDialog>("Form2"), first.data());
}

void TestMainWindow::closeEndsWithExitCodeZero()
{
    MainWindowFixture f;
    f.configVGA().WriteInteger(u("行列设置"), u("切换间隔时间"), 12); // 1000 ms
    MainWindow &form = f.start();
    f.find<QTabWidget>("PageControl1")->setCurrentIndex(0);
    const QByteArray configBefore = f.fileBytes("Config");
    // Dragging from cell 0,0 to cell 1,1 selects the whole 2 x 2 grid, so the one choice of input
    // 2 has four outputs to switch.
    f.dragCells(0, 0, 1, 1);
    f.chooseInput(2); // a block of four outputs, a second apart

    // The first output is recorded, and the next is a second away: closing now falls in the middle
    // of the block. RouteRecord[3], the fourth output, would be reached only after about 3 s.
    QTRY_COMPARE(form.context().hd.RouteRecord[0], QByteArray("2"));
    const QByteArray vgaDuringBlock = f.fileBytes("ConfigVGA");
    form.close();
    QCOMPARE(f.exitCodes, QList<int> {0});
    // The exit does not wait for the block and writes nothing of its own.
    QCOMPARE(form.context().hd.RouteRecord[3], QByteArray());
    QCOMPARE(f.fileBytes("Config"), configBefore);
    QCOMPARE(f.fileBytes("ConfigVGA"), vgaDuringBlock);
}

void TestMainWindow::closeCommitsWhatIsPending()
{
    MainWindowFixture f;
    MainWindow &form = f.start();
    QTabWidget *tabs = f.find<QTabWidget>("PageControl1");
    // Picks a tab that is not in front, since choosing the current one would be no change and
    // would leave nothing to commit.
    const int chosen = tabs->currentIndex() == 2 ? 3 : 2;
    // Once start-up is over, a change of tab made by code is stored too, unlike the selection made
    // by start-up itself, which storedTab checks.
    tabs->setCurrentIndex(chosen); // written behind the window
    form.close();
    QCOMPARE(f.exitCodes, QList<int> {0});
    // The disk as the ended process leaves it: no commit is waited for here.
    IniFile config(QDir(f.folder()).filePath(QStringLiteral("Config")));
    // Read without flushSettings(), which other tests call after a click: close() alone has to
    // bring the pending write to disk.
    QCOMPARE(ProgramSettings(config).activeTab(), chosen);
}

namespace {
// A desktop where another program already holds every combination.
class RefusingHotKeys final : public HotKeyService
{
public:
    // Has to be true, so that the program goes on to register its keys and meets the refusal
    // there, not a desktop without hot keys.
    bool available() const override { return true; }
    // Hands out a new number from 1 upwards for each name, so getting an id works and only the
    // registration fails.
    HotKeyId addAtom(const QByteArray &) override { return ++m_last; }
    bool registerHotKey(HotKeyId, quint32, quint32) override { return false; }
    void unregisterHotKey(HotKeyId) override { }

private:
    HotKeyId m_last = 0;
};
} // namespace

// All keys are refused, yet start-up must finish, ask for no exit and leave the window working,
// which opening the log window shows.
void TestMainWindow::refusedHotKeysLeaveStartUpGoingOn()
{
    MainWindowFixture f;
    RefusingHotKeys refusing;
    f.hotKeyService = &refusing;
    MainWindow &form = f.start(false);
    // Other programs' keys are no reason to end: the program starts up as usual and says
    // once which keys it does without.
    QVERIFY(f.exitCodes.isEmpty());
    QVERIFY(form.startedUp());
    f.find<QPushButton>("btn2")->click();
    QVERIFY(f.find<QWidget>("Form5")->isVisible());
    // The notice may come after start() has returned, so it is waited for.
    QTRY_COMPARE(f.prompts.messages().size(), 1);
    QVERIFY2(f.prompts.messages().first().contains(QStringLiteral("Ctrl+1")),
             qPrintable(f.prompts.messages().first()));
    // Gives further messages time to appear: there must be one notice for all the refused keys,
    // not one for each.
    QTest::qWait(50);
    QCOMPARE(f.prompts.messages().size(), 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
