// The real program, end to end: its own executable under its own Xvfb, the virtual matrix as
// its serial port and its TCP peer, and a user's pointer and keys through xdotool. Each
// operation is checked where it ends up: in the commands the matrix received, its routing
// table and the settings files.

#include "ChildProcess.h"
#include "ProgramRig.h"
#include "TimeLimit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <unistd.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <memory>

using Commands = QList<QByteArray>;

namespace {

const QString kConfigVGA = QStringLiteral("ConfigVGA");
const QString kRecord = QStringLiteral("切换过程记录");

// The HD interval list's entries for the ConfigVGA key "切换间隔时间".
constexpr int kInterval50ms = 0;
constexpr int kInterval200ms = 5;
constexpr int kInterval1000ms = 12;

// Where QSerialPort keeps the lock of a port: "/tmp/x/ttyMatrix" ->
// "/run/lock/LCK.._tmp_x_ttyMatrix".
QString serialLockFile(const QString &portPath)
{
    QString name = portPath;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/run/lock/LCK..") + name;
}

Commands routeCommands(const QList<int> &outputs, int input, char mode = 'V')
{
    Commands out;
    for (int o : outputs)
        out << QByteArray::number(input) + mode + QByteArray::number(o);
    return out;
}

} // namespace

class TestEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void blockSwitch_data();
    void blockSwitch();
    void sceneSaveAndRecall();
    void patrolCyclesUntilStopped();
    void keypadKeys();
    void hotKeysFromAnotherProgram();
    void hotKeyDuringRecallComesBeforeALaterClick();
    void closingEndsAtOnce_data();
    void closingEndsAtOnce();
    void secondCopyBringsTheFirstForward_data();
    void secondCopyBringsTheFirstForward();
    void hotKeysUnderTheWindowManager();
    void fixedKeyHeldByAnotherProgram();
    void matrixGoneDuringBlockSwitch();

private:
    // Starts the program on the settings the test has set (init() made the display and matrix).
    void start();
    // No abort, no sanitizer report, no thread torn down while running.
    void verifyCleanStderr();
    // Another program's window that has the keyboard focus; its X window.
    quint32 startOtherWindow(ChildProcess &other);
    // What the other program's edit holds now.
    static QByteArray typedInto(ChildProcess &other);

    std::unique_ptr<ProgramRig> m_rig;
};

void TestEndToEnd::init()
{
    m_rig = std::make_unique<ProgramRig>();
    QString error;
    QVERIFY2(m_rig->prepare(&error), qPrintable(error));
}

void TestEndToEnd::cleanup()
{
    if (QTest::currentTestFailed() && m_rig && m_rig->hasProgram()) {
        qInfo("program stderr:\n%s", m_rig->program().standardError().constData());
        for (const QByteArray &line : m_rig->matrix().process().lines())
            qInfo("matrix: %s", line.constData());
    }
    m_rig.reset();
}

void TestEndToEnd::start()
{
    QString error;
    QVERIFY2(m_rig->startProgram(&error), qPrintable(error));
}

void TestEndToEnd::verifyCleanStderr()
{
    const QByteArray err = m_rig->program().standardError();
    QVERIFY2(!err.contains("QThread: Destroyed while thread is still running"), err.constData());
    QVERIFY2(!err.contains("ERROR: AddressSanitizer"), err.constData());
    QVERIFY2(!err.contains("runtime error:"), err.constData());
}

void TestEndToEnd::blockSwitch_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("input");
    QTest::addColumn<QList<int>>("outputs");

    QTest::newRow("drag down and right")
        << QPoint(0, 0) << QPoint(1, 1) << 3 << QList<int> {1, 2, 5, 6};
    // The corners are exchanged; the block is still switched row by row, left to right.
    QTest::newRow("drag up and left")
        << QPoint(3, 3) << QPoint(1, 2) << 5 << QList<int> {10, 11, 12, 14, 15, 16};
    QTest::newRow("single click") << QPoint(2, 3) << QPoint(2, 3) << 16 << QList<int> {15};
    QTest::newRow("drag down and left")
        << QPoint(3, 0) << QPoint(1, 2) << 2 << QList<int> {2, 3, 4, 6, 7, 8, 10, 11, 12};
    QTest::newRow("drag up and right")
        << QPoint(0, 3) << QPoint(2, 2) << 4 << QList<int> {9, 10, 11, 13, 14, 15};
}

void TestEndToEnd::blockSwitch()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, input);
    QFETCH(QList<int>, outputs);
    start();
    QVERIFY(m_rig->connectNetwork());

    m_rig->dragCells(from.x(), from.y(), to.x(), to.y());
    QVERIFY2(m_rig->chooseInput(input), "the input menu did not open at the release");

    MatrixProcess &matrix = m_rig->matrix();
    const Commands expected = routeCommands(outputs, input);
    if (expected.isEmpty()) {
        // Time enough for a block to have started sending.
        QTest::qWait(1500);
    } else {
        QVERIFY(matrix.waitForCommands("pty", int(expected.size()), 10000));
        QVERIFY(matrix.waitForCommands("tcp", int(expected.size()), 10000));
        QTest::qWait(300); // nothing more may follow
    }
    QCOMPARE(matrix.commandsFrom("pty"), expected);
    QCOMPARE(matrix.commandsFrom("tcp"), expected);

    const QMap<int, int> routes = matrix.videoRoutes();
    QCOMPARE(routes.size(), 16);
    for (int o = 1; o <= 16; ++o)
        QCOMPARE(routes.value(o), outputs.contains(o) ? input : 0);

    // Each switched output's route is kept for the scenes, and only those. The last one is
    // written just after its command went out, so it may still be on its way to the disk.
    for (int o = 1; o <= 16; ++o)
        QTRY_COMPARE_WITH_TIMEOUT(
            m_rig->storedValue(kConfigVGA, kRecord, QStringLiteral("输出%1").arg(o)),
            outputs.contains(o) ? QString::number(input) : QString(), 5000);
}

void TestEndToEnd::sceneSaveAndRecall()
{
    start();
    MatrixProcess &matrix = m_rig->matrix();

    // All outputs to input 2, then the top left block to input 3.
    m_rig->dragCells(0, 0, 3, 3);
    QVERIFY(m_rig->chooseInput(2));
    QVERIFY(matrix.waitForCommands("pty", 16, 10000));
    m_rig->dragCells(0, 0, 1, 1);
    QVERIFY(m_rig->chooseInput(3));
    QVERIFY(matrix.waitForCommands("pty", 20, 10000));
    const QMap<int, int> saved = matrix.videoRoutes();
    QCOMPARE(saved.value(1), 3);
    QCOMPARE(saved.value(3), 2);

    m_rig->click(QStringLiteral("tab3"));
    m_rig->click(QStringLiteral("SaveV1"));
    QTest::qWait(300);
    QCOMPARE(matrix.commandsFrom("pty").size(), 20); // saving sends nothing
    const QString scene = QStringLiteral("高清场景1");
    for (int o = 1; o <= 16; ++o)
        QCOMPARE(m_rig->storedValue(QStringLiteral("Save"), scene, QStringLiteral("输出%1").arg(o)),
                 QString::number(saved.value(o)));

    // Change output 1, then recall the scene.
    m_rig->click(QStringLiteral("tab0"));
    m_rig->click(QStringLiteral("cell0_0"));
    QVERIFY(m_rig->chooseInput(7));
    QVERIFY(matrix.waitForCommands("pty", 21, 10000));
    QCOMPARE(matrix.videoRoutes().value(1), 7);

    m_rig->click(QStringLiteral("tab3"));
    m_rig->click(QStringLiteral("LoadV1"));
    QVERIFY(matrix.waitForCommands("pty", 37, 10000, 0));
    Commands expected;
    for (int o = 1; o <= 16; ++o)
        expected << routeCommands({o}, saved.value(o));
    QCOMPARE(matrix.commandsFrom("pty").mid(21), expected);
    QCOMPARE(matrix.videoRoutes(), saved);
    QCOMPARE(m_rig->storedValue(kConfigVGA, kRecord, QStringLiteral("输出1")), QStringLiteral("3"));
}

void TestEndToEnd::patrolCyclesUntilStopped()
{
    start();
    MatrixProcess &matrix = m_rig->matrix();
    m_rig->click(QStringLiteral("tab2"));
    // A short interval between the steps, typed as a user would.
    m_rig->x().focus(m_rig->window());
    m_rig->click(QStringLiteral("SleepTime"));
    m_rig->x().keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace"), QStringLiteral("5"),
                     QStringLiteral("0"), QStringLiteral("0")});
    QTest::qWait(200);

    m_rig->click(QStringLiteral("BtnGoon"));
    // The default plan: step 1 sends 1V1 3V2 .. 15V8, step 2 2V1 4V2 .. 16V8, then the
    // patrol starts again at step 1.
    Commands step1, step2;
    for (int line = 1; line <= 8; ++line) {
        step1 << routeCommands({line}, 2 * line - 1);
        step2 << routeCommands({line}, 2 * line);
    }
    QVERIFY(matrix.waitForCommands("pty", 24, 30000));
    QCOMPARE(matrix.commandsFrom("pty").mid(0, 24), step1 + step2 + step1);

    m_rig->click(QStringLiteral("BtnGoon"));
    const int atStop = int(matrix.commandsFrom("pty").size());
    // The worker finishes the step it is in (8 x 80 ms + 500 ms), then ends.
    QTest::qWait(3000);
    const Commands afterStop = matrix.commandsFrom("pty");
    QVERIFY2(afterStop.size() - atStop <= 8, "the patrol went on past its step");
    QTest::qWait(2500);
    QCOMPARE(matrix.commandsFrom("pty").size(), afterStop.size());
    // What was sent still follows the plan, step after step.
    const Commands cycle = step1 + step2;
    for (int i = 0; i < afterStop.size(); ++i)
        QCOMPARE(afterStop.at(i), cycle.at(i % cycle.size()));
    QVERIFY(m_rig->program().running());
}

void TestEndToEnd::keypadKeys()
{
    start();
    QVERIFY(m_rig->connectNetwork());
    MatrixProcess &matrix = m_rig->matrix();
    m_rig->click(QStringLiteral("tab1"));

    // Panel keys: the key's front-panel code.
    m_rig->click(QStringLiteral("BitBtn5"));
    QVERIFY(matrix.waitForCommands("tcp", 1, 5000));

    // Simulated keys compose a command; CANCEL drops the "5" left by the panel key.
    for (const char *key : {"RadioButton2", "BitBtn20", "BitBtn3", "BitBtn13", "BitBtn5"})
        m_rig->click(QString::fromLatin1(key));
    QTest::qWait(300);
    QCOMPARE(matrix.commandsFrom("pty").size(), 1); // nothing is sent while composing
    m_rig->click(QStringLiteral("BitBtn21"));
    QVERIFY(matrix.waitForCommands("tcp", 2, 5000));
    QTest::qWait(300);

    const Commands expected {"*HK05", "3B5"};
    QCOMPARE(matrix.commandsFrom("pty"), expected);
    QCOMPARE(matrix.commandsFrom("tcp"), expected);
    QCOMPARE(matrix.videoRoutes().value(5), 3);
}

void TestEndToEnd::hotKeysFromAnotherProgram()
{
    start();
    QVERIFY(m_rig->connectNetwork());
    MatrixProcess &matrix = m_rig->matrix();

    ChildProcess other(QStringLiteral("other window"));
    QVERIFY(other.start(e2eExecutable("VANTRELO_E2E_OTHER"), {}, m_rig->x().environment()));
    QVERIFY(other.waitForLine([](const QByteArray &l) { return l == "focused"; }, 10000) >= 0);
    const QList<quint32> otherWindows = m_rig->x().waitForWindows(other.pid(), 1, 5000);
    QVERIFY(!otherWindows.isEmpty());
    QCOMPARE(m_rig->x().focusedWindow(), otherWindows.first());
    auto typedIntoOther = [&] {
        QByteArray last;
        for (const QByteArray &l : other.lines())
            if (l.startsWith("text "))
                last = l.mid(5);
        return last;
    };

    // CapsLock turns the keypad hot keys on; a digit cleared with Backspace sends nothing.
    m_rig->x().keys({QStringLiteral("Caps_Lock")});
    QTest::qWait(500);
    m_rig->x().keys({QStringLiteral("9"), QStringLiteral("BackSpace")});
    m_rig->x().keys({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("b"),
                     QStringLiteral("5"), QStringLiteral("KP_Enter")});
    QVERIFY(matrix.waitForCommands("tcp", 1, 5000));
    QTest::qWait(300);
    QCOMPARE(matrix.commandsFrom("pty"), Commands {"12B5"});
    QCOMPARE(matrix.commandsFrom("tcp"), Commands {"12B5"});
    QCOMPARE(matrix.videoRoutes().value(5), 12);
    QCOMPARE(typedIntoOther(), QByteArray()); // the keys never reached the other program

    // CapsLock again releases them: the digits type in the other program once more.
    m_rig->x().keys({QStringLiteral("Caps_Lock")});
    QTest::qWait(500);
    m_rig->x().keys({QStringLiteral("7")});
    QVERIFY(QTest::qWaitFor([&] { return typedIntoOther() == "7"; }, 5000));
    QCOMPARE(matrix.commandsFrom("pty").size(), 1);
}

void TestEndToEnd::hotKeyDuringRecallComesBeforeALaterClick()
{
    m_rig->setSetting(kConfigVGA, QStringLiteral("行列设置"), QStringLiteral("切换间隔时间"),
                      QString::number(kInterval200ms));
    m_rig->setSetting(QStringLiteral("Save"), QStringLiteral("高清场景3"), QStringLiteral("输出1"),
                      QStringLiteral("5"));
    start();
    MatrixProcess &matrix = m_rig->matrix();
    m_rig->click(QStringLiteral("tab1"));
    m_rig->click(QStringLiteral("chk3"));
    QTest::qWait(300);
    m_rig->click(QStringLiteral("tab3"));
    QTest::qWait(300);

    // The recall of scene 1 holds the window for 16 x 200 ms; meanwhile the operator types a
    // command on the hot keys and then clicks scene 3.
    m_rig->click(QStringLiteral("LoadV1"));
    QVERIFY(matrix.waitForCommands("pty", 2, 5000));
    m_rig->x().keys({QStringLiteral("7"), QStringLiteral("b"), QStringLiteral("7"),
                     QStringLiteral("KP_Enter")});
    m_rig->click(QStringLiteral("LoadV3"));

    Commands expected;
    for (int o = 1; o <= 16; ++o)
        expected << routeCommands({o}, 0);
    expected << "7B7" << routeCommands({1}, 5);
    for (int o = 2; o <= 16; ++o)
        expected << routeCommands({o}, 0);
    // The held click starts the next recall right after the hot key's command, so the matrix
    // may frame the two as one: the order is judged on the bytes.
    auto wire = [&] {
        QByteArray all;
        for (const QByteArray &c : matrix.commandsFrom("pty"))
            all += c;
        return all;
    };
    const QByteArray expectedWire = expected.join();
    QVERIFY(QTest::qWaitFor([&] { return wire().size() >= expectedWire.size(); }, 20000));
    QTest::qWait(300);
    QCOMPARE(wire(), expectedWire);
}

void TestEndToEnd::closingEndsAtOnce_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("close");
    const QString closeBox = QStringLiteral("close box");
    QTest::newRow("nothing running, close box") << QStringLiteral("nothing") << closeBox;
    QTest::newRow("block switch, close box") << QStringLiteral("block switch") << closeBox;
    QTest::newRow("patrol, close box") << QStringLiteral("patrol") << closeBox;
    // Alt+F4 is one of the keypad hot keys: it closes the main window whichever has the focus.
    QTest::newRow("patrol, Alt+F4 hot key") << QStringLiteral("patrol") << QStringLiteral("Alt+F4");
}

void TestEndToEnd::closingEndsAtOnce()
{
    QFETCH(QString, work);
    QFETCH(QString, close);
    // A block of 16 outputs at 1000 ms each would run 16 s.
    m_rig->setSetting(
        kConfigVGA, QStringLiteral("行列设置"), QStringLiteral("切换间隔时间"),
        QString::number(work == QLatin1String("block switch") ? kInterval1000ms : kInterval50ms));
    start();
    MatrixProcess &matrix = m_rig->matrix();
    if (close == QLatin1String("Alt+F4")) {
        m_rig->x().keys({QStringLiteral("Caps_Lock")});
        QTest::qWait(500);
    }
    if (work == QLatin1String("block switch")) {
        m_rig->dragCells(0, 0, 3, 3);
        QVERIFY(m_rig->chooseInput(2));
        QVERIFY(matrix.waitForCommands("pty", 1, 10000));
    } else if (work == QLatin1String("patrol")) {
        m_rig->click(QStringLiteral("tab2"));
        m_rig->click(QStringLiteral("BtnGoon"));
        QVERIFY(matrix.waitForCommands("pty", 1, 10000));
    }

    QElapsedTimer clock;
    clock.start();
    if (close == QLatin1String("Alt+F4"))
        m_rig->x().keys({QStringLiteral("alt+F4")});
    else
        QVERIFY(m_rig->x().requestClose(m_rig->window()));
    // Long before the work would have ended; the margin allows for a slow machine.
    QVERIFY2(m_rig->program().waitForExit(8000), "the program did not end");
    QVERIFY(clock.elapsed() < 8000);
    QCOMPARE(m_rig->program().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_rig->program().exitCode(), 0);
    verifyCleanStderr();
    if (work == QLatin1String("block switch"))
        QVERIFY(matrix.commandsFrom("pty").size() < 16);
    // The port is released on the way out: its lock file goes with the program.
    const QString port = m_rig->storedValue(QStringLiteral("Config"), QStringLiteral("串口设置"),
                                            QStringLiteral("串口"));
    QVERIFY(!port.isEmpty());
    QVERIFY2(!QFile::exists(serialLockFile(port)), qPrintable(serialLockFile(port)));
}

quint32 TestEndToEnd::startOtherWindow(ChildProcess &other)
{
    if (!other.start(e2eExecutable("VANTRELO_E2E_OTHER"), {}, m_rig->x().environment())
        || other.waitForLine([](const QByteArray &l) { return l == "focused"; }, 10000) < 0)
        return 0;
    const QList<quint32> windows = m_rig->x().waitForWindows(other.pid(), 1, 5000);
    return windows.isEmpty() ? 0 : windows.first();
}

QByteArray TestEndToEnd::typedInto(ChildProcess &other)
{
    QByteArray last;
    for (const QByteArray &l : other.lines())
        if (l.startsWith("text "))
            last = l.mid(5);
    return last;
}

void TestEndToEnd::secondCopyBringsTheFirstForward_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::newRow("behind another window") << false;
    QTest::newRow("minimised") << true;
}

void TestEndToEnd::secondCopyBringsTheFirstForward()
{
    QFETCH(bool, minimised);
    QString error;
    QVERIFY2(m_rig->x().startWindowManager(&error), qPrintable(error));
    start();
    const QRect placed = m_rig->x().geometry(m_rig->window());
    ChildProcess other(QStringLiteral("other window"));
    const quint32 otherWindow = startOtherWindow(other);
    QVERIFY(otherWindow != 0);
    if (minimised)
        QVERIFY(m_rig->x().xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"),
                                    QString::number(m_rig->window())}));
    QTRY_COMPARE(m_rig->x().activeWindow(), otherWindow);
    const QByteArray config = m_rig->fileBytes(QStringLiteral("Config"));
    const QByteArray configVGA = m_rig->fileBytes(kConfigVGA);
    const QStringList files = QDir(m_rig->folder()).entryList(QDir::Files | QDir::Hidden);

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<ChildProcess> second = m_rig->startAnotherCopy();
    QVERIFY(second);
    bool showedWindow = false;
    while (second->running() && clock.elapsed() < 10000) {
        if (!m_rig->x().visibleWindowsOf(second->pid()).isEmpty())
            showedWindow = true;
        QTest::qWait(10);
    }
    QVERIFY2(second->waitForExit(100), "the second copy is still running");
    const qint64 took = clock.elapsed();
    qInfo("the second copy ended after %lld ms", took);
    // The aim is one second.
    const qint64 limit = timeLimitMs(1000, 5000);
    QVERIFY2(took < limit, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QVERIFY(!showedWindow);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // The running copy is in front, as the window manager sees it.
    QTRY_COMPARE(m_rig->x().activeWindow(), m_rig->window());
    QVERIFY(m_rig->x().visibleWindowsOf(m_rig->program().pid()).contains(m_rig->window()));
    // The second copy wrote nothing.
    QCOMPARE(m_rig->fileBytes(QStringLiteral("Config")), config);
    QCOMPARE(m_rig->fileBytes(kConfigVGA), configVGA);
    QCOMPARE(QDir(m_rig->folder()).entryList(QDir::Files | QDir::Hidden), files);

    // The first copy goes on working on its port, back where it was.
    QVERIFY(m_rig->program().running());
    QTRY_COMPARE(m_rig->x().geometry(m_rig->window()), placed);
    QTest::qWait(300);
    m_rig->click(QStringLiteral("tab1"));
    m_rig->click(QStringLiteral("BitBtn5"));
    QVERIFY(m_rig->matrix().waitForCommands("pty", 1, 5000));
    QCOMPARE(m_rig->matrix().commandsFrom("pty"), Commands {"*HK05"});
}

void TestEndToEnd::hotKeysUnderTheWindowManager()
{
    // openbox's own configuration binds Alt+F4: the program cannot have it.
    QString error;
    QVERIFY2(m_rig->x().startWindowManager(&error), qPrintable(error));
    start();
    QVERIFY(m_rig->connectNetwork());
    MatrixProcess &matrix = m_rig->matrix();
    const qint64 pid = m_rig->program().pid();
    m_rig->click(QStringLiteral("tab1"));
    m_rig->click(QStringLiteral("chk3"));
    QTest::qWait(500);
    // Told beside the box: no box of its own.
    QCOMPARE(m_rig->x().visibleWindowsOf(pid).size(), 1);

    ChildProcess other(QStringLiteral("other window"));
    const quint32 otherWindow = startOtherWindow(other);
    QVERIFY(otherWindow != 0);
    QTRY_COMPARE(m_rig->x().focusedWindow(), otherWindow);

    // Digits, V and keypad Enter reach the program, not the program being typed in.
    m_rig->x().keys({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("v"),
                     QStringLiteral("5"), QStringLiteral("KP_Enter")});
    QVERIFY(matrix.waitForCommands("tcp", 1, 5000));
    QVERIFY(matrix.waitForCommands("pty", 1, 5000));
    QCOMPARE(matrix.commandsFrom("pty"), Commands {"12V5"});
    QCOMPARE(matrix.commandsFrom("tcp"), Commands {"12V5"});
    QCOMPARE(typedInto(other), QByteArray());

    // CapsLock twenty times in the other program: no box, and the focus stays where it is.
    for (int i = 0; i < 20; ++i) {
        m_rig->x().keys({QStringLiteral("Caps_Lock")});
        QCOMPARE(m_rig->x().visibleWindowsOf(pid).size(), 1);
        QCOMPARE(m_rig->x().focusedWindow(), otherWindow);
    }
    QTest::qWait(500);
    QCOMPARE(m_rig->x().visibleWindowsOf(pid).size(), 1);
    QCOMPARE(m_rig->x().focusedWindow(), otherWindow);
    QCOMPARE(m_rig->x().activeWindow(), otherWindow);
    // An even number of presses: the keys are on again and work.
    m_rig->x().keys({QStringLiteral("3"), QStringLiteral("b"), QStringLiteral("4"),
                     QStringLiteral("KP_Enter")});
    QVERIFY(matrix.waitForCommands("pty", 2, 5000));
    QCOMPARE(matrix.commandsFrom("pty").value(1), QByteArray("3B4"));
    QCOMPARE(typedInto(other), QByteArray());

    // Alt+F4 still does what the desktop does with it: it closes the window in front.
    m_rig->x().keys({QStringLiteral("alt+F4")});
    QVERIFY2(other.waitForExit(5000), "the window manager did not close the other window");
    QVERIFY(m_rig->program().running());
    verifyCleanStderr();
}

void TestEndToEnd::fixedKeyHeldByAnotherProgram()
{
    // Another program (not a second copy) holds Alt+1.
    QVERIFY(m_rig->x().grabKey(XK_1, XCB_MOD_MASK_1));
    start();
    const qint64 pid = m_rig->program().pid();
    // One box names the key; the program runs on.
    const QList<quint32> windows = m_rig->x().waitForWindows(pid, 2, 10000);
    QVERIFY2(!windows.isEmpty(), "no message box");
    QTest::qWait(500);
    QCOMPARE(m_rig->x().visibleWindowsOf(pid).size(), 2);
    QVERIFY(m_rig->program().running());
    const QByteArray err = m_rig->program().standardError();
    QVERIFY2(err.contains("Alt+1") && err.contains("HOTKEY_Alt_1"), err.constData());
    for (quint32 w : windows) {
        if (w != m_rig->window()) {
            QCOMPARE(m_rig->x().transientFor(w), m_rig->window());
            m_rig->x().focus(w);
            m_rig->x().keys({QStringLiteral("Return")});
        }
    }
    QTRY_COMPARE(m_rig->x().visibleWindowsOf(pid).size(), 1);

    // The other fixed keys and the keypad keys work.
    m_rig->x().keys({QStringLiteral("Caps_Lock")});
    QTest::qWait(500);
    m_rig->x().keys({QStringLiteral("4"), QStringLiteral("v"), QStringLiteral("2"),
                     QStringLiteral("KP_Enter")});
    QVERIFY(m_rig->matrix().waitForCommands("pty", 1, 5000));
    QCOMPARE(m_rig->matrix().commandsFrom("pty"), Commands {"4V2"});
    QCOMPARE(m_rig->x().visibleWindowsOf(pid).size(), 1);
}

void TestEndToEnd::matrixGoneDuringBlockSwitch()
{
    m_rig->setSetting(kConfigVGA, QStringLiteral("行列设置"), QStringLiteral("切换间隔时间"),
                      QString::number(kInterval1000ms));
    start();
    QVERIFY(m_rig->connectNetwork());
    MatrixProcess &matrix = m_rig->matrix();
    m_rig->dragCells(0, 0, 3, 3);
    QVERIFY(m_rig->chooseInput(2));
    QVERIFY(matrix.waitForCommands("pty", 1, 10000));

    // The device goes away in the middle of the block: both links break at once.
    matrix.process().stop();
    const qint64 pid = m_rig->program().pid();
    // The user is told: an error box comes up over the main window.
    QVERIFY2(!m_rig->x().waitForWindows(pid, 2, 10000).isEmpty(), "no error box");
    QVERIFY(m_rig->program().running());

    // A broken port must not leave the program spinning on it.
    auto cpuTicks = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1LL;
        const QByteArray text = stat.readAll();
        // utime and stime are fields 14 and 15; the name in parentheses may hold blanks.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return f.size() > 12 ? f.at(11).toLongLong() + f.at(12).toLongLong() : -1LL;
    };
    const long long before = cpuTicks();
    QTest::qWait(2000);
    const long long used = cpuTicks() - before;
    QVERIFY(before >= 0);
    QVERIFY2(used < sysconf(_SC_CLK_TCK), qPrintable(QStringLiteral("%1 ticks in 2 s").arg(used)));

    // Each box is closed as a user would; then the window closes as usual.
    for (int i = 0; i < 5; ++i) {
        const QList<quint32> windows = m_rig->x().visibleWindowsOf(pid);
        if (windows.size() < 2)
            break;
        for (quint32 w : windows) {
            if (w != m_rig->window()) {
                m_rig->x().focus(w);
                m_rig->x().keys({QStringLiteral("Return")});
            }
        }
        QTest::qWait(500);
    }
    QCOMPARE(m_rig->x().visibleWindowsOf(pid).size(), 1);
    QVERIFY(m_rig->x().requestClose(m_rig->window()));
    QVERIFY2(m_rig->program().waitForExit(8000), "the program did not end");
    QCOMPARE(m_rig->program().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_rig->program().exitCode(), 0);
    verifyCleanStderr();
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
