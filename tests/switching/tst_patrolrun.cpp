/*
 * Drives the patrol page as a user would, with clicks, keys and field edits, and reads what
 * arrives at the other end of a pseudo-terminal used as the serial link. A click on the start
 * button checks and compiles the plan text, and PatrolRunner then sends the entries one by one
 * from a worker. The worker and the page share the live settings: the interval text, the template
 * flag and the running flag, which can change while a patrol runs. Message, error and file dialogs
 * are recorded by the rig's prompts instead of being shown. Many checks measure real time, so
 * their limits leave room for a slow machine.
 */
#include "AppError.h"
#include "Gbk.h"
#include "HexText.h"
#include "PatrolPage.h"
#include "PatrolPlan.h"
#include "PatrolRunner.h"
#include "PlanEdit.h"
#include "SwitchingRig.h"

#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

namespace {

// The start button's caption doubles as the state the tests read: this text while nothing runs,
// the next one during a patrol.
const QString Idle = QString::fromUtf8("执行方案");
const QString Running = QString::fromUtf8("停止");
// Section and keys have to equal those the page uses, because the tests write settings through
// them and read back what the page stored.
const QString PatrolSection = QString::fromUtf8("巡检方案");
const QString ModeKey = QString::fromUtf8("切换指令");
const QString IntervalKey = QString::fromUtf8("间隔时间");

// The page on a rig with the serial link open.
struct PageRig
{
    // Members are built in this order and destroyed in reverse: the rig must exist before the page
    // takes its context, and it must outlive the page.
    SwitchingRig rig;
    // QVERIFY cannot be used in an initializer, so the result is kept here and each test that
    // sends checks it first.
    bool linked = rig.openSerial();
    PatrolPage page {rig.ctx};

    // Controls are found by object name. A renamed control gives a null pointer, and the test then
    // crashes instead of failing with a message.
    QPushButton *goon() { return page.findChild<QPushButton *>("BtnGoon"); }
    PlanEdit *memo() { return page.findChild<PlanEdit *>("Memo1"); }
    QComboBox *sleepTime() { return page.findChild<QComboBox *>("SleepTime"); }
    QRadioButton *radio(int n)
    {
        return page.findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(n));
    }
    void setPlan(const char *text) { memo()->setPlainText(QString::fromUtf8(text)); }
    void setInterval(const char *text) { sleepTime()->setEditText(QString::fromUtf8(text)); }
    // Both signs are needed: the caption alone would not show a plan text left locked after the
    // patrol has ended.
    bool idle() { return goon()->text() == Idle && memo()->isEnabled(); }
};

} // namespace

// Each test builds its own rig and page, so settings, prompts and wire data of one test do not
// reach the next.
class TestPatrolRun final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controls();
    void initialPlanOnTheWire();
    void fourStepPlanAndSuccessor();
    void templateModeWithBothProfiles();
    void stopDuringPauseAndRestart();
    void stopWhileCommandWaits();
    void newStartEndsPausingPass();
    void refusedAtStart_data();
    void refusedAtStart();
    void compileFailureLeavesIdle();
    void intervalTurningInvalidEndsPatrol();
    void negativeIntervalStillPausesBetweenSends();
    void linkFailureEndsPatrol();
    void memoKeyFilter();
    void memoEditing_data();
    void memoEditing();
    void memoMouseAndScrolling();
    void memoForAssistiveTechnology();
    void restorePatrolMode_data();
    void restorePatrolMode();
    void saveAndLoadPlan();
    void largePlanLoadsAndRunsAsCompiled();
    void refusedSaveKeepsOldPlan();
    void runnerRefusesEmptyTable();
    void runningPatrolShowsWhereItIs();
};

void TestPatrolRun::controls()
{
    PageRig r;
    QCOMPARE(r.goon()->text(), Idle);
    QCOMPARE(r.sleepTime()->count(), 12);
    QCOMPARE(r.sleepTime()->currentText(), QStringLiteral("10000"));
    QCOMPARE(r.sleepTime()->itemText(11), QStringLiteral("100000"));
    QCOMPARE(r.sleepTime()->toolTip(), QString::fromUtf8("请输入非零整数"));
    // The worker's copy of the interval has to be filled from the start, before anyone edits the
    // field.
    QCOMPARE(r.rig.live.sleepTimeText(), QByteArray("10000"));
    QVERIFY(r.radio(4)->isChecked());
    // Index n - 3 pairs the buttons with their letters: RadioButton3 has B, RadioButton6 has H.
    const char *hints[] = {"B", "V", "A", "H"};
    for (int n = 3; n <= 6; ++n)
        QCOMPARE(r.radio(n)->property("hint").toString(), QLatin1String(hints[n - 3]));
    QCOMPARE(r.memo()->toPlainText(),
             QStringLiteral("1,2>1\n3,4>2\n5,6>3\n7,8>4\n9,10>5\n11,12>6\n13,14>7\n15,16>8"));
    QVERIFY(r.page.findChild<QPushButton *>("Button2"));
    QVERIFY(r.page.findChild<QPushButton *>("Button3"));

    // The values the worker reads follow the controls.
    r.radio(6)->click();
    // RadioButton6 is the button that switches template mode on; choosing another one switches it
    // off.
    QVERIFY(r.rig.live.patrolTemplate.load());
    r.radio(3)->click();
    QVERIFY(!r.rig.live.patrolTemplate.load());
    QCOMPARE(r.page.patrolMode(), QByteArray("B"));
    r.setInterval("250");
    QCOMPARE(r.rig.live.sleepTimeText(), QByteArray("250"));

    // A loaded letter stays the mode while its button was checked already; a click on that
    // button makes the mode its letter again.
    r.radio(6)->click();
    r.rig.config.WriteString(PatrolSection, ModeKey, "X");
    // No file answer is set, so the dialog counts as cancelled, yet the stored mode is read.
    // RadioButton6 is checked already, so nothing turns X into H; on a page where the button first
    // has to become checked, the same X ends as H.
    r.page.findChild<QPushButton *>("Button3")->click();
    QCOMPARE(r.page.patrolMode(), QByteArray("X"));
    r.radio(6)->click();
    QCOMPARE(r.page.patrolMode(), QByteArray("H"));
}

void TestPatrolRun::initialPlanOnTheWire()
{
    PageRig r;
    QVERIFY(r.linked);
    r.setInterval("300");
    r.goon()->click();
    QCOMPARE(r.goon()->text(), Running);
    QVERIFY(!r.memo()->isEnabled());
    QVERIFY(r.rig.live.patrolRunning.load());

    // Step 1 takes the first input of all eight lines in line order: 1V1, 3V2, 5V3 and so on to
    // 15V8.
    const QByteArray step1 = "1V13V25V37V49V511V613V715V8";
    const QByteArray step2 = "2V14V26V38V410V512V614V716V8";
    QCOMPARE(r.rig.pty.readAtLeast(step1.size() + step2.size(), 5000), step1 + step2);

    // Each command on its own, about 80 ms after the one before; the interval between steps.
    const QVector<Pty::Chunk> &chunks = r.rig.pty.chunks();
    // Two steps of eight commands give 16 chunks, which holds as long as no two commands are
    // joined in one write.
    QCOMPARE(chunks.size(), 16);
    for (int k = 1; k < 16; ++k) {
        const qint64 gap = chunks[k].msecs - chunks[k - 1].msecs;
        // Command 9, at k = 8, opens step 2 and waits for the interval and the send pause: 300 +
        // 80, less 30 for timer slack, is 350 ms. Within a step the least is 50 ms.
        const qint64 least = k == 8 ? 300 + 80 - 30 : 80 - 30;
        QVERIFY2(gap >= least && gap < least + 400,
                 qPrintable(QStringLiteral("gap %1 before command %2").arg(gap).arg(k + 1)));
    }
    r.goon()->click();
    QVERIFY(r.idle());
}

void TestPatrolRun::fourStepPlanAndSuccessor()
{
    PageRig r;
    QVERIFY(r.linked);
    r.setPlan("1,2,3,4>1\n5,6>2");
    // With no interval, the pause before each send is the one delay left, so a whole pass is quick
    // to read.
    r.setInterval("0");
    r.goon()->click();
    // A whole pass, then the next pass starts again at step 1 with the same table.
    const QByteArray pass = "1V15V22V16V23V15V24V16V2";
    // A pass is eight commands of three characters. Reading 27 takes in the first command of the
    // next pass, and left() cuts off anything that arrived beyond it.
    QCOMPARE(r.rig.pty.readAtLeast(pass.size() + 3, 5000).left(pass.size() + 3), pass + "1V1");
    r.goon()->click();
}

void TestPatrolRun::templateModeWithBothProfiles()
{
    PageRig r;
    QVERIFY(r.linked);
    // "1,2>1" has an input for each of the two steps and goes through HD; "3>2" has one and goes
    // through SD, the same in both steps.
    setTemplate(r.rig.hd, "AA", "0F");
    setTemplate(r.rig.sd, "BB", "3135");
    r.radio(6)->click();
    QCOMPARE(r.page.patrolMode(), QByteArray("H"));
    r.setPlan("1,2>1\n3>2");
    r.setInterval("0");
    r.goon()->click();
    // In template mode the stored hex text is turned into bytes before sending: "AA0101" leaves as
    // three bytes. Each step is six bytes, the pass twelve.
    const QByteArray wire = HexTextToStr("AA 01 01 BB 33 32 AA 02 01 BB 33 32");
    QCOMPARE(r.rig.pty.readAtLeast(wire.size(), 5000).left(wire.size()), wire);

    // RadioButton6 is read at every send: off, the stored hex text goes out as it is.
    r.radio(4)->click();
    r.rig.pty.clearChunks();
    // How far the pass has come at the click depends on timing, so any of the three different
    // entries will do. As text, an entry takes six characters instead of three bytes.
    const QByteArray next = r.rig.pty.readAtLeast(12, 3000);
    QVERIFY2(next.contains("AA0101") || next.contains("AA0201") || next.contains("BB3332"),
             next.constData());
    r.goon()->click();
}

void TestPatrolRun::stopDuringPauseAndRestart()
{
    PageRig r;
    QVERIFY(r.linked);
    r.setPlan("1>1\n2>2");
    r.setInterval("4000");
    r.goon()->click();
    // Both commands of the single step are out, so the worker now waits for the interval.
    QCOMPARE(r.rig.pty.readAtLeast(6, 3000), QByteArray("1V12V2"));
    r.goon()->click(); // the worker is in its 4 s pause
    // The page must be idle when click() returns, without waiting for the rest of the 4 s.
    QVERIFY(r.idle());
    QVERIFY(!r.rig.live.patrolRunning.load());
    QCOMPARE(r.rig.pty.readFor(600), QByteArray());

    // Started again at once: one run only, from step 1.
    r.goon()->click();
    // The second run begins with the first command again instead of going on where the first run
    // was stopped.
    QCOMPARE(r.rig.pty.readAtLeast(6, 3000), QByteArray("1V12V2"));
    // A pass left over from the first run would send here as well; silence shows that a single run
    // is active.
    QCOMPARE(r.rig.pty.readFor(300), QByteArray());
    r.goon()->click();
}

void TestPatrolRun::stopWhileCommandWaits()
{
    PageRig r;
    QVERIFY(r.linked);
    r.setPlan("1>1\n2>2");
    r.setInterval("0");
    r.goon()->click();
    QCOMPARE(r.rig.pty.readAtLeast(3, 3000), QByteArray("1V1"));
    // The window is busy while the pass's next command comes due; the click is handled
    // before that command, which must then not go out.
    QThread::msleep(300);
    // 300 ms is well over the 80 ms pause, so 2V2 is due by now, while this thread has handled no
    // events since the read.
    r.goon()->click();
    QVERIFY(r.idle());
    QCOMPARE(r.rig.pty.readFor(400), QByteArray());
}

void TestPatrolRun::newStartEndsPausingPass()
{
    // Stopped and started again at once while the pass of the first run sleeps: that pass
    // must end at once and never send again, the second plan runs alone.
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    // The runner is used without the page, so the test has to keep the interval and the running
    // flag in the live settings itself.
    PatrolRunner runner(rig.links, rig.live);
    rig.live.setSleepTimeText("5000");
    rig.live.patrolRunning = true;
    auto first = std::make_shared<PatrolTable>(PatrolTable::fromEntries({{"a"}, {"b"}}));
    runner.start(first);
    QCOMPARE(rig.pty.readAtLeast(1, 2000), QByteArray("a"));

    auto second = std::make_shared<PatrolTable>(PatrolTable::fromEntries({{"x"}, {"y"}}));
    rig.live.setSleepTimeText("0");
    QElapsedTimer clock;
    clock.start();
    runner.start(second);
    // start() has to end the old pass first. If it sat out that pass's sleep, it would take up to
    // 5 s.
    QVERIFY2(clock.elapsed() < 1000, "the sleeping pass was not woken");
    const QByteArray wire = rig.pty.readAtLeast(6, 3000);
    // Two full rounds in order show that the second plan goes on from pass to pass with nothing
    // mixed in.
    QVERIFY2(wire.startsWith("xyxy"), wire.constData());
    QVERIFY(!wire.contains('a') && !wire.contains('b'));
    // A stop on the page leaves this flag cleared; here the test clears it before it waits for the
    // worker to end.
    rig.live.patrolRunning = false;
    runner.stopAndWait();
    QVERIFY(!runner.isActive());
}

void TestPatrolRun::refusedAtStart_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("message"); // part of a message box text
    QTest::addColumn<QString>("error"); // an error box text

    // Each row has one fault, in the plan or in the interval. Plan faults are expected in a
    // message box, interval faults in an error box.
    QTest::newRow("no lines") << QString() << QStringLiteral("10") << QStringLiteral("为空")
                              << QString();
    // The empty line stands between two good ones, so the number in the message has to be its
    // place in the text, 2.
    QTest::newRow("empty line") << QStringLiteral("1,2>1\n\n3>2") << QStringLiteral("10")
                                << QStringLiteral("第2行") << QString();
    QTest::newRow("line without >")
        << QStringLiteral("1,2") << QStringLiteral("10") << QStringLiteral("第1行") << QString();
    QTest::newRow("interval with point")
        << QStringLiteral("1>1") << QStringLiteral("1.5") << QString()
        << QStringLiteral("'1.5' is not a valid integer value");
    QTest::newRow("interval empty") << QStringLiteral("1>1") << QString() << QString()
                                    << QStringLiteral("'' is not a valid integer value");
}

void TestPatrolRun::refusedAtStart()
{
    QFETCH(QString, plan);
    QFETCH(QString, interval);
    QFETCH(QString, message);
    QFETCH(QString, error);

    PageRig r;
    QVERIFY(r.linked);
    r.memo()->setPlainText(plan);
    r.sleepTime()->setEditText(interval);
    r.goon()->click();

    // The two kinds of box are checked apart: an empty column means that no box of that kind may
    // appear, so a fault reported twice fails too.
    if (message.isEmpty()) {
        QVERIFY(r.rig.prompts.messages().isEmpty());
    } else {
        QCOMPARE(r.rig.prompts.messages().size(), 1);
        QVERIFY2(r.rig.prompts.messages().first().contains(message),
                 qPrintable(r.rig.prompts.messages().first()));
    }
    QCOMPARE(r.rig.prompts.errors(), error.isEmpty() ? QStringList() : QStringList {error});
    QVERIFY(r.idle());
    QVERIFY(!r.rig.live.patrolRunning.load());
    // Waits 300 ms because a worker started by mistake would send its first command only after the
    // click has returned.
    QCOMPARE(r.rig.pty.readFor(300), QByteArray());
}

void TestPatrolRun::compileFailureLeavesIdle()
{
    PageRig r;
    QVERIFY(r.linked);
    setTemplate(r.rig.hd, "AA", "0F");
    r.radio(6)->click();
    // The line has its ">" and an output, so the plan check lets it through; 0x5 is refused when
    // the compiler needs a number for the "0F" format.
    r.setPlan("1,0x5>1");
    r.setInterval("0");
    r.goon()->click();
    QCOMPARE(r.rig.prompts.errors(),
             QStringList {QStringLiteral("'0x5' is not a valid integer value")});
    QVERIFY(r.idle());
    // The bad input belongs to step 2, yet step 1 must not go out either: the whole plan is
    // compiled before the first send.
    QCOMPARE(r.rig.pty.readFor(300), QByteArray());
}

void TestPatrolRun::intervalTurningInvalidEndsPatrol()
{
    PageRig r;
    QVERIFY(r.linked);
    r.setPlan("1>1");
    r.setInterval("50");
    r.goon()->click();
    QCOMPARE(r.rig.pty.readAtLeast(3, 2000), QByteArray("1V1"));
    // The edit changes the live interval text at once, and the worker meets it when it next reads
    // the interval.
    r.setInterval("5."); // the filter lets "." through
    // QTRY keeps the event loop running while it waits. A plain check would test the page before
    // the worker's failure has reached it.
    QTRY_VERIFY_WITH_TIMEOUT(r.idle(), 3000);
    QCOMPARE(r.rig.prompts.errors(),
             QStringList {QStringLiteral("'5.' is not a valid integer value")});
    QVERIFY(!r.rig.live.patrolRunning.load());
    // This read drains commands that were sent before the patrol ended; the next one then has to
    // stay empty.
    r.rig.pty.readFor(200);
    QCOMPARE(r.rig.pty.readFor(300), QByteArray());
}

void TestPatrolRun::negativeIntervalStillPausesBetweenSends()
{
    PageRig r;
    QVERIFY(r.linked);
    r.setPlan("7>1");
    r.setInterval("-500");
    r.goon()->click();
    // One line and no interval: every pass, successor included, pauses 80 ms before its send.
    QCOMPARE(r.rig.pty.readAtLeast(15, 3000).left(15), QByteArray("7V17V17V17V17V1"));
    const QVector<Pty::Chunk> &chunks = r.rig.pty.chunks();
    QVERIFY(chunks.size() >= 5);
    // The limit is 50 ms, the 80 ms pause less 30 for timer slack. If a negative interval removed
    // the pause as well, the commands would follow each other without a gap.
    for (int k = 1; k < 5; ++k)
        QVERIFY2(chunks[k].msecs - chunks[k - 1].msecs >= 50,
                 qPrintable(QString::number(chunks[k].msecs - chunks[k - 1].msecs)));
    r.goon()->click();
}

void TestPatrolRun::linkFailureEndsPatrol()
{
    PageRig r;
    QVERIFY(r.linked);
    r.rig.pty.releaseSlave();
    r.setPlan("1>1\n2>2");
    r.setInterval("100");
    r.goon()->click();
    QCOMPARE(r.rig.pty.readAtLeast(3, 3000).left(3), QByteArray("1V1"));
    // The device goes; the port finds out by itself and closes before the next write.
    r.rig.pty.closeMaster();
    // The end is announced through the event loop, so the test waits for it instead of checking at
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(r.idle(), 3000);
    QVERIFY(!r.rig.live.patrolRunning.load());
    QVERIFY(!r.rig.links.isSerialOpen());
    // The link reported its failure itself; the patrol adds no box of its own.
    QVERIFY(r.rig.prompts.errors().isEmpty());

    // It starts again, with nothing to send to.
    r.goon()->click();
    QCOMPARE(r.goon()->text(), Running);
    r.goon()->click();
    QVERIFY(r.idle());
}

void TestPatrolRun::memoKeyFilter()
{
    PageRig r;
    r.memo()->clear();
    // Digits, comma, ">" and point pass; letters, the blank and the semicolon are dropped without
    // a trace.
    QTest::keyClicks(r.memo(), "1a,2 >b3;.");
    QCOMPARE(r.memo()->toPlainText(), QStringLiteral("1,2>3."));
    // Backspace removes the point typed last. Editing keys and Return have to get past the filter,
    // or the plan could not be corrected or given a second line.
    QTest::keyClick(r.memo(), Qt::Key_Backspace);
    QTest::keyClick(r.memo(), Qt::Key_Return);
    QTest::keyClicks(r.memo(), "4>X4");
    QCOMPARE(r.memo()->toPlainText(), QStringLiteral("1,2>3\n4>4"));
    // What the edit would insert besides plain printable text: a character outside the basic
    // plane, an invisible format character, a character typed with AltGr (Ctrl+Alt).
    const QPair<QString, Qt::KeyboardModifiers> others[] = {
        {QString::fromUtf8("😀"), Qt::NoModifier},
        {QString(QChar(0x200B)), Qt::NoModifier},
        {QStringLiteral("@"), Qt::ControlModifier | Qt::AltModifier},
    };
    // The events are built by hand to carry exactly this text with these modifiers. Key_unknown
    // makes sure that the text alone could cause an insertion.
    for (const auto &[text, modifiers] : others) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers, text);
        QCoreApplication::sendEvent(r.memo(), &press);
    }
    QCOMPARE(r.memo()->toPlainText(), QStringLiteral("1,2>3\n4>4"));
    // Pasted text is not filtered.
    r.memo()->insertPlainText(QStringLiteral("DVD"));
    QCOMPARE(r.memo()->toPlainText(), QStringLiteral("1,2>3\n4>4DVD"));

    r.sleepTime()->lineEdit()->clear();
    // The filter works key by key and lets a point through, so "20." can stand in the field; such
    // a text is refused when a patrol reads the interval.
    QTest::keyClicks(r.sleepTime()->lineEdit(), "2x0.");
    QCOMPARE(r.sleepTime()->currentText(), QStringLiteral("20."));
}

void TestPatrolRun::memoForAssistiveTechnology()
{
    PageRig r;
    PlanEdit *memo = r.memo();
    memo->setPlainText(QStringLiteral("1,2>1\n3>2"));
    memo->setCursorPosition(2);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(memo);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().multiLine);
    QVERIFY(accessible->state().editable);
    QCOMPARE(accessible->text(QAccessible::Value), memo->toPlainText());

    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    // Five characters, one break and three more make 9. The break counts as a single character, so
    // the second line starts at offset 6.
    QCOMPARE(text->characterCount(), 9);
    QCOMPARE(text->text(6, 9), QStringLiteral("3>2"));
    QCOMPARE(text->cursorPosition(), 2);
    // The first argument is the number of the selection, here the only one; 6 and 9 are its start
    // and its end, the end not included.
    text->setSelection(0, 6, 9);
    QCOMPARE(memo->selectedText(), QStringLiteral("3>2"));
    int from = -1;
    int to = -1;
    text->selection(0, &from, &to);
    QCOMPARE(from, 6);
    QCOMPARE(to, 9);

    QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
    QVERIFY(editable);
    editable->insertText(0, QStringLiteral("9,"));
    // After "9," the text is "9,1,2>1\n3>2", where offset 9 is the second ">". Removing 9 to 10
    // leaves "32" on the second line.
    editable->deleteText(9, 10);
    QCOMPARE(memo->toPlainText(), QStringLiteral("9,1,2>1\n32"));
    // A running patrol's plan is not changed from outside either.
    memo->setEnabled(false);
    QVERIFY(!accessible->state().editable);
    // A disabled edit has to ignore this call by itself, because the interface pointer held from
    // before still works.
    editable->insertText(0, QStringLiteral("5"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("9,1,2>1\n32"));
}

void TestPatrolRun::memoEditing_data()
{
    // Keys are QKeySequence texts; "'text" types text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");

    // Two steps left select ">1", and the 9 takes its place.
    QTest::newRow("typing replaces the selection")
        << "1,2>1" << 5 << QStringList {"Shift+Left", "Shift+Left", "'9"} << "1,29";
    // Shift+End selects the line without its break, so Return has to add one before the paste.
    QTest::newRow("copy a line and paste it at the end")
        << "1>1\n2>2" << 0 << QStringList {"Shift+End", "Ctrl+C", "Ctrl+End", "Return", "Ctrl+V"}
        << "1>1\n2>2\n1>1";
    // The cursor stays behind the pasted text. The second paste therefore continues the line
    // "2>2", which gives "2>21>1".
    QTest::newRow("cut all and paste twice")
        << "1>1\n2>2" << 0 << QStringList {"Ctrl+A", "Ctrl+X", "Ctrl+V", "Ctrl+V"}
        << "1>1\n2>21>1\n2>2";
    // Four typed characters are one undo step; a single Ctrl+Z removes them all.
    QTest::newRow("typing is undone at once, and redone")
        << "" << 0 << QStringList {"'12>3", "Ctrl+Z"} << "";
    QTest::newRow("redo") << "" << 0 << QStringList {"'12>3", "Ctrl+Z", "Ctrl+Shift+Z"} << "12>3";
    // The paste and the line break are two undo steps, so two Ctrl+Z are needed to get back to
    // "1>1".
    QTest::newRow("undo a line break and a paste")
        << "1>1" << 3
        << QStringList {"Ctrl+A", "Ctrl+C", "End", "Return", "Ctrl+V", "Ctrl+Z", "Ctrl+Z"} << "1>1";
    // Column 3 is the end of "4>2" and lies right after 567 in the last line, where the 9 goes in.
    QTest::newRow("up and down keep the column")
        << "123>1\n4>2\n567>3" << 3 << QStringList {"Down", "Down", "'9"} << "123>1\n4>2\n5679>3";
    // Delete takes the break at position 3 and gives "1>12>2"; Backspace then takes the 1 before
    // the cursor.
    QTest::newRow("delete and backspace join lines")
        << "1>1\n2>2" << 3 << QStringList {"Delete", "Backspace"} << "1>2>2";
    QTest::newRow("home and end") << "12>3" << 4 << QStringList {"Home", "'5,", "End", "Backspace"}
                                  << "5,12>";
    // Left moves to position 0, the start of the selection, and not one step back from its end, so
    // the 7 lands in front.
    QTest::newRow("left ends a selection at its start")
        << "1>2" << 0 << QStringList {"Shift+Right", "Shift+Right", "Left", "'7"} << "71>2";
    // The first jump lands at 3, before 34, where the 9 goes in. Three more reach the 6 on the
    // second line.
    QTest::newRow("ctrl+right goes word by word, and over a line break")
        << "12,34>5\n6>7" << 0
        << QStringList {"Ctrl+Right", "'9", "Ctrl+Right", "Ctrl+Right", "Ctrl+Right", "'8"}
        << "12,934>5\n86>7";
    // The cursor starts after 34. The jump goes to 3, and after the 9 is typed the word is 934,
    // whose start is 3 again.
    QTest::newRow("ctrl+left goes back to the word's start")
        << "12,34>5" << 5 << QStringList {"Ctrl+Left", "'9", "Ctrl+Left", "'8"} << "12,8934>5";
    // Ctrl+Backspace removes 34 and leaves the cursor before ">"; Ctrl+Delete then takes the ">"
    // and not the 56.
    QTest::newRow("ctrl+backspace and ctrl+delete remove a word")
        << "12,34>56" << 5 << QStringList {"Ctrl+Backspace", "Ctrl+Delete"} << "12,56";
}

void TestPatrolRun::memoEditing()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);

    PageRig r;
    PlanEdit *memo = r.memo();
    memo->setPlainText(text);
    memo->setCursorPosition(cursor);
    for (const QString &key : std::as_const(keys)) {
        if (key.startsWith(QLatin1Char('\''))) {
            // Typed text passes the key filter, so rows can use no characters other than those it
            // lets through.
            QTest::keyClicks(memo, key.mid(1));
            continue;
        }
        const QKeySequence sequence(key);
        // A comma in a key text would make QKeySequence read several combinations, of which just
        // the first would be pressed below.
        QVERIFY2(sequence.count() == 1, qPrintable(key));
        QTest::keyClick(memo, sequence[0].key(), sequence[0].keyboardModifiers());
    }
    QCOMPARE(memo->toPlainText(), expected);
}

void TestPatrolRun::memoMouseAndScrolling()
{
    PageRig r;
    r.page.resize(800, 400);
    r.page.show();
    // The scroll range and the viewport size depend on the laid-out window, so it has to be shown
    // before either is used.
    QVERIFY(QTest::qWaitForWindowExposed(&r.page));
    PlanEdit *memo = r.memo();
    QString text;
    for (int n = 1; n <= 1000; ++n)
        text += QStringLiteral("%1,%2>%3\n").arg(n).arg(n + 1).arg(n % 256 + 1);
    memo->setPlainText(text);
    QVERIFY(memo->verticalScrollBar()->maximum() > 900);

    // A drag over the second line from its start past its end selects it.
    const int height = memo->fontMetrics().lineSpacing();
    QWidget *view = memo->viewport();
    // One and a half line heights down is the middle of the second line.
    const QPoint start(2, height + height / 2);
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    // The event names the left button as held, which makes the move a drag. Its end lies far right
    // of the text, so the selection has to stop at the line's end, without the break.
    QMouseEvent move(QEvent::MouseMove, QPointF(view->width() - 2, start.y()),
                     view->mapToGlobal(QPointF(view->width() - 2, start.y())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() - 2, start.y()));
    QCOMPARE(memo->selectedText(), QStringLiteral("2,3>3"));

    // The cursor keys scroll the view with the cursor, to the last line and back.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(memo->verticalScrollBar()->value(), 0);
    // Page Down has to move the cursor as well as the view; with the view alone, the next typed
    // key would land back at the top.
    QTest::keyClick(memo, Qt::Key_PageDown);
    QVERIFY(memo->verticalScrollBar()->value() > 0);
    QVERIFY(memo->cursorPosition() > 0);
}

void TestPatrolRun::restorePatrolMode_data()
{
    QTest::addColumn<QByteArray>("stored"); // empty: no key
    QTest::addColumn<int>("radio");
    QTest::addColumn<QByteArray>("mode");
    QTest::newRow("missing") << QByteArray() << 4 << QByteArray("V");
    QTest::newRow("V") << QByteArray("V") << 4 << QByteArray("V");
    QTest::newRow("B") << QByteArray("B") << 3 << QByteArray("B");
    QTest::newRow("A") << QByteArray("A") << 5 << QByteArray("A");
    // An unknown letter selects RadioButton6, and the mode becomes that button's own letter, H,
    // instead of the stored one.
    QTest::newRow("other") << QByteArray("X") << 6 << QByteArray("H");
    QTest::newRow("case matters") << QByteArray("v") << 6 << QByteArray("H");
}

void TestPatrolRun::restorePatrolMode()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, radio);
    QFETCH(QByteArray, mode);

    PageRig r;
    // For the empty row no key is written, so the page has to fall back to V by itself.
    if (!stored.isEmpty())
        r.rig.config.WriteString(PatrolSection, ModeKey, stored);
    r.page.restorePatrolMode();
    QVERIFY(r.radio(radio)->isChecked());
    QCOMPARE(r.page.patrolMode(), mode);
    QCOMPARE(r.rig.live.patrolTemplate.load(), radio == 6);

    // Loading a plan applies the two settings even when the dialog is cancelled.
    PageRig other;
    if (!stored.isEmpty())
        other.rig.config.WriteString(PatrolSection, ModeKey, stored);
    other.rig.config.WriteString(PatrolSection, IntervalKey, "777");
    other.page.findChild<QPushButton *>("Button3")->click();
    QCOMPARE(other.rig.prompts.texts("openFile").size(), 1);
    QVERIFY(other.radio(radio)->isChecked());
    QCOMPARE(other.page.patrolMode(), mode);
    QCOMPARE(other.sleepTime()->currentText(), QStringLiteral("777"));
    QCOMPARE(other.rig.live.sleepTimeText(), QByteArray("777"));
}

void TestPatrolRun::saveAndLoadPlan()
{
    PageRig r;
    auto *save = r.page.findChild<QPushButton *>("Button2");
    auto *load = r.page.findChild<QPushButton *>("Button3");

    // Cancelled: the settings are written all the same, and nothing else.
    r.radio(5)->click();
    r.setInterval("1234");
    save->click();
    // The default "-" would come back if the key had not been written, so a missing setting cannot
    // pass for a stored one.
    QCOMPARE(r.rig.config.ReadString(PatrolSection, IntervalKey, "-"), QByteArray("1234"));
    QCOMPARE(r.rig.config.ReadString(PatrolSection, ModeKey, "-"), QByteArray("A"));
    const FileDialogSpec dialog = r.rig.prompts.lastFileSpec;
    QCOMPARE(dialog.filter, QStringLiteral("textFile(*.TXT)|*.TXT"));
    QCOMPARE(dialog.fileName, QString::fromUtf8("巡检方案"));
    QCOMPARE(dialog.defaultExtension, QStringLiteral("TXT"));
    QCOMPARE(dialog.folder, QStringLiteral("."));

    const QString path = r.rig.dir.filePath(QStringLiteral("plan.TXT"));
    r.memo()->setPlainText(QString::fromUtf8("1,2>1\n电脑>2\n"));
    r.rig.prompts.fileAnswer = path;
    save->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The text ends with a break, yet the file has two lines and no empty third; letters are
    // stored in GBK.
    QCOMPARE(file.readAll(),
             QByteArray("1,2>1\r\n") + Gbk::encode(QString::fromUtf8("电脑")) + ">2\r\n");
    file.close();

    // Loading reads CR, LF and CR LF; the final break makes no extra line, while the empty
    // line before it stays a line of its own.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Three kinds of break in one file: CR, LF and CR LF. The last CR LF ends an empty line, so
    // four lines are loaded.
    file.write("3>1\r4>2\n5>3\r\n\r\n");
    file.close();
    load->click();
    QCOMPARE(r.memo()->toPlainText(), QStringLiteral("3>1\n4>2\n5>3\n\n"));
    // Without an answer the save is cancelled and the file stays as it is. The save after it
    // writes the four lines with CR LF throughout.
    r.rig.prompts.fileAnswer.clear();
    save->click();
    r.rig.prompts.fileAnswer = path;
    save->click();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("3>1\r\n4>2\r\n5>3\r\n\r\n"));
    file.close();

    // A plan file whose last line is a plan line starts as it is.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("9>9\r\n");
    file.close();
    load->click();
    QVERIFY(r.rig.prompts.messages().isEmpty());
    QVERIFY(r.rig.prompts.errors().isEmpty());
    QCOMPARE(r.memo()->toPlainText(), QStringLiteral("9>9"));

    r.rig.prompts.fileAnswer = r.rig.dir.filePath(QStringLiteral("missing.TXT"));
    load->click();
    // The failed load reports one error and leaves the plan in the edit untouched.
    QCOMPARE(r.rig.prompts.errors().size(), 1);
    QCOMPARE(r.memo()->toPlainText(), QStringLiteral("9>9"));

    // A file too large to be a plan is refused before it reaches Memo1.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(PatrolPlan::MaxFileBytes + 1, '1'));
    file.close();
    r.rig.prompts.fileAnswer = path;
    load->click();
    // The recorder keeps earlier boxes, so this count includes the one for the missing file.
    QCOMPARE(r.rig.prompts.errors().size(), 2);
    QVERIFY(r.rig.prompts.errors().last().startsWith(QString::fromUtf8("巡检方案文件过大")));
    QCOMPARE(r.memo()->toPlainText(), QStringLiteral("9>9"));
}

void TestPatrolRun::largePlanLoadsAndRunsAsCompiled()
{
    // Many lines are read and compiled on another thread: the text, the edit's state and the
    // commands are those of the plan as a whole.
    PageRig r;
    QVERIFY(r.linked);
    constexpr int Lines = 20000;
    QList<QByteArray> lines;
    // The inputs repeat after 97 and 89 lines and the outputs after 256, so lines next to each
    // other differ and a line out of place shows up.
    for (int n = 1; n <= Lines; ++n)
        lines << QByteArray::number(n % 97 + 1) + ',' + QByteArray::number(n % 89 + 1) + '>'
                + QByteArray::number(n % 256 + 1);
    lines[Lines / 2] = Gbk::encode(QString::fromUtf8("电脑>2"));
    const QByteArray bytes = lines.join("\r\n") + "\r\n";
    const QString path = r.rig.dir.filePath(QStringLiteral("large.TXT"));
    {
        // The block closes the file, so its bytes are on disk before the page reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Typing before the load leaves an undo step and a modified text behind.
    r.memo()->setCursorPosition(r.memo()->toPlainText().size());
    r.memo()->insertPlainText(QStringLiteral("\n1>1"));
    QVERIFY(r.memo()->isUndoAvailable());

    r.rig.prompts.fileAnswer = path;
    r.page.findChild<QPushButton *>("Button3")->click();
    // click() returns with the complete text in the edit, although another thread has done the
    // reading.
    QCOMPARE(r.memo()->toPlainText(), Gbk::decode(lines.join('\n')));
    QCOMPARE(r.memo()->plan().textLineCount(), Lines);
    // A load starts afresh: no undo step back into the old text, no mark of a change, and the
    // cursor at the start.
    QVERIFY(!r.memo()->isUndoAvailable());
    QVERIFY(!r.memo()->isModified());
    QCOMPARE(r.memo()->cursorPosition(), 0);

    // The line with letters has no number before its ">": in text mode it is sent as written.
    r.setInterval("100");
    r.goon()->click();
    QCOMPARE(r.goon()->text(), Running);
    QVERIFY(r.rig.prompts.messages().isEmpty());
    QVERIFY(r.rig.prompts.errors().isEmpty());
    const PatrolTable table = CompilePatrolPlan({lines, r.page.patrolMode(), false}, r.rig.ctx.hd,
                                                r.rig.ctx.sd, nullptr);
    // With mode V the first lines "2,2>2", "3,3>3" and "4,4>4" give "2V23V34V4". Three commands
    // have to do, as one step of 20000 lines at 80 ms each takes over 26 minutes.
    const QByteArray expected = table.entry(1, 1) + table.entry(1, 2) + table.entry(1, 3);
    QCOMPARE(r.rig.pty.readAtLeast(expected.size(), 5000).left(expected.size()), expected);
    r.goon()->click();
    QVERIFY(r.idle());
}

void TestPatrolRun::refusedSaveKeepsOldPlan()
{
    PageRig r;
    const QString path = r.rig.dir.filePath(QStringLiteral("plan.TXT"));
    {
        // The block closes the old file before the page saves over it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("1>1\r\n");
    }
    QString plan;
    for (int n = 1; n <= 1000; ++n)
        plan += QStringLiteral("%1,2>3\n").arg(n);
    r.memo()->setPlainText(plan); // about 10 KB, of which the disk takes 4 KB
    r.rig.prompts.fileAnswer = path;

    // The file size limit refuses the write part way, as a full disk does.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit fails with an error; by default the signal
    // would end the test process.
    rlimit before {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // The soft limit alone is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    r.page.findChild<QPushButton *>("Button2")->click();
    // The limit holds for the whole process. It is lifted before the first check, because a
    // failing QCOMPARE returns at once and would leave it in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(r.rig.prompts.errors(), QStringList {Messages::unableToWrite(path)});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old content must survive whole, so a failed save may neither empty the file nor leave
    // part of the new plan in it.
    QCOMPARE(file.readAll(), QByteArray("1>1\r\n"));
}

void TestPatrolRun::runnerRefusesEmptyTable()
{
    SwitchingRig rig;
    PatrolRunner runner(rig.links, rig.live);
    // A default table has no steps and no lines. start() has to throw before a worker exists,
    // which the next check confirms.
    QVERIFY_THROWS_EXCEPTION(AppError, runner.start(std::make_shared<PatrolTable>()));
    QVERIFY(!runner.isActive());
}

void TestPatrolRun::runningPatrolShowsWhereItIs()
{
    PageRig r;
    QVERIFY(r.linked);
    r.page.resize(900, 500);
    r.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.page));
    auto *status = r.page.findChild<QLabel *>("PatrolStatus");
    auto *memo = r.memo();
    // Taken while the status line is still hidden, to compare with once it is hidden again.
    const QRect memoBefore = memo->geometry();
    QVERIFY(!status->isVisible());

    r.setPlan("1,2>1\n3>2");
    r.setInterval("500");
    r.goon()->click();
    // Builds the expected text from step, line, plan line and finished passes. Step and line count
    // from 1, passes from 0.
    auto shown = [](int step, int line, const char *plan, int passes) {
        return QStringLiteral("巡检中：第%1步，第%2行 %3，已完成%4轮")
            .arg(step)
            .arg(line)
            .arg(QString::fromUtf8(plan))
            .arg(passes);
    };
    // Read in the interval after each step, while nothing else is sent.
    QCOMPARE(r.rig.pty.readAtLeast(6, 3000), QByteArray("1V13V2"));
    QTRY_COMPARE(status->text(), shown(1, 2, "3>2", 0));
    QVERIFY(status->isVisible());
    QCOMPARE(r.rig.pty.readAtLeast(6, 3000), QByteArray("2V13V2"));
    QTRY_COMPARE(status->text(), shown(2, 2, "3>2", 0));
    QCOMPARE(r.rig.pty.readAtLeast(6, 3000), QByteArray("1V13V2"));
    // Step 1 has come round again, so one pass is complete and the count goes from 0 to 1.
    QTRY_COMPARE(status->text(), shown(1, 2, "3>2", 1));

    r.goon()->click();
    QVERIFY(!status->isVisible());
    QTRY_COMPARE(memo->geometry(), memoBefore); // the plan text gets its room back
}

QTEST_MAIN(TestPatrolRun)
#include "tst_patrolrun.moc"
