/*
 * Checks the plan text, the plan checks and the compiler that turns lines such as "1,2>1" into
 * entries by step and line, with no page or link involved. Byte lines in GBK go into PlanText,
 * PatrolPlan and CompilePatrolPlan, and whole steps are compared as one joined row. Faults come
 * back in three ways that the tests keep apart: a message returned by problem(), an AppError
 * thrown for a bad number, and a callback per entry for a refused format. Template mode leaves
 * channel codes in the profiles it is given, so each compiling test builds its own pair.
 */
#include "AppError.h"
#include "Gbk.h"
#include "MatrixProfile.h"
#include "PatrolPlan.h"
#include "ProfileTemplates.h"
#include "SwitchCommand.h"

#include <QMutexLocker>
#include <QTest>

namespace {

using Lines = QList<QByteArray>;

// Entries of one step, lines 1..L, joined by "|" for compact comparison.
QByteArray stepRow(const PatrolTable &t, int step)
{
    QByteArrayList row;
    for (int i = 1; i <= t.PatrolLineCount; ++i)
        row << t.entry(step, i);
    // An empty entry still leaves its separator: "AA0101||" is a step of three lines whose last
    // two are empty.
    return row.join('|');
}

// Goes by planLineCount(), which leaves out the empty piece after a final break: "1>1\n" has two
// text lines but one plan line. Encoded back to GBK, the lines compare directly with the byte rows
// of the data functions.
QList<QByteArray> planLines(const PlanText &plan)
{
    QList<QByteArray> lines;
    for (int i = 0; i < plan.planLineCount(); ++i)
        lines << Gbk::encode(plan.line(i));
    return lines;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. Column names and types there have to match the QFETCH lines, or the run fails.
class TestPatrolPlan final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileLines_data();
    void fileLines();
    void fileBytesEndEveryLine();
    void editsKeepTheLineIndex();
    void problem_data();
    void problem();
    void decimal_data();
    void decimal();
    void defaultMode_data();
    void defaultMode();
    void templateModeChoosesProfileByInputCount();
    void templateNumbers_data();
    void templateNumbers();
    void formatErrorPerEntryLeavesItEmpty();
};

void TestPatrolPlan::fileLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("empty") << QByteArray() << Lines {};
    QTest::newRow("one line") << QByteArray("1>1") << Lines {"1>1"};
    // CR LF is one break, and a break ends the line before it, so two of them make two lines, not
    // three.
    QTest::newRow("final break adds no line")
        << QByteArray("1>1\r\n2>2\r\n") << Lines {"1>1", "2>2"};
    QTest::newRow("only a break") << QByteArray("\n") << Lines {""};
    QTest::newRow("empty last line kept") << QByteArray("a\n\n") << Lines {"a", ""};
    QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << Lines {"a", "b", "c"};
    QTest::newRow("CR CR is two breaks") << QByteArray("a\r\rb") << Lines {"a", "", "b"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << Lines {"a", "", "b"};
    QTest::newRow("GBK, final break")
        << QByteArray("\xb5\xe7\xc4\xd4>1\r\n2>2\r\n") << Lines {"\xb5\xe7\xc4\xd4>1", "2>2"};
    QTest::newRow("GBK, empty last line kept")
        << QByteArray("1>\xb5\xe7\r\n\r\n") << Lines {"1>\xb5\xe7", ""};
}

void TestPatrolPlan::fileLines()
{
    QFETCH(QByteArray, text);
    QFETCH(Lines, lines);
    const PlanText plan = PlanText::fromFileBytes(text);
    QCOMPARE(planLines(plan), lines);
    // Shown as text, the lines come back as they were loaded.
    QCOMPARE(planLines(PlanText(lines)), lines);
    // Equal lines alone would hide a different final break, so the texts are compared as well.
    QCOMPARE(PlanText(lines).text(), plan.text());
}

void TestPatrolPlan::fileBytesEndEveryLine()
{
    const Lines lines {"1,2>1", "\xb5\xe7\xc4\xd4", ""};
    const QByteArray text = PlanText(lines).fileBytes();
    // The CR LF after the empty last line is what brings that line back on loading; with two pairs
    // instead of three it would be lost.
    QCOMPARE(text, QByteArray("1,2>1\r\n\xb5\xe7\xc4\xd4\r\n\r\n"));
    QCOMPARE(planLines(PlanText::fromFileBytes(text)), lines);
    QCOMPARE(PlanText(QStringLiteral("1>1\n2>2")).fileBytes(), QByteArray("1>1\r\n2>2\r\n"));
    // An empty plan writes no bytes, since a lone break would load as one empty line.
    QCOMPARE(PlanText().fileBytes(), QByteArray());
}

void TestPatrolPlan::editsKeepTheLineIndex()
{
    // Lines are found through the start of every 64th: edits before, across and after such
    // a start must leave every line where a plain split puts it.
    QString text;
    // 300 breaks make 300 plan lines but 301 text lines, the last one empty.
    for (int n = 0; n < 300; ++n)
        text += QString::number(n) + QLatin1Char('>') + QLatin1Char('\n');
    PlanText plan(text);
    // A failing QVERIFY2 leaves only the lambda, not the test, so later edits still run and are
    // reported under their own label.
    const auto check = [&plan](const char *what) {
        const QStringList expected = plan.text().split(QLatin1Char('\n'));
        QVERIFY2(plan.size() == plan.text().size(), what);
        QVERIFY2(plan.textLineCount() == expected.size(), what);
        qsizetype start = 0;
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY2(plan.line(i) == expected.at(i), what);
            QVERIFY2(plan.lineLength(i) == expected.at(i).size(), what);
            QVERIFY2(plan.lineStart(i) == start, what);
            QVERIFY2(plan.lineAt(start) == i, what);
            QVERIFY2(plan.lineAt(start + expected.at(i).size()) == i, what);
            start += expected.at(i).size() + 1;
        }
    };
    check("loaded");
    QCOMPARE(plan.planLineCount(), 300);
    plan.replace(plan.lineStart(63), plan.line(63).size() + 1, QString()); // one line fewer
    check("line 63 removed");
    // Seven characters go in and six are kept, as CR LF becomes one LF. 299 lines and 3 new ones
    // make the 302 below.
    plan.replace(plan.lineStart(10), 0, QStringLiteral("a\r\nb\rc\n")); // three more
    check("lines inserted, breaks made LF");
    QCOMPARE(plan.planLineCount(), 302);
    // A character beyond Latin-1 widens the text; lines and positions stay.
    const QString before = plan.text();
    const qsizetype at = plan.lineStart(200);
    plan.replace(at, 0, QString::fromUtf8("电脑,"));
    check("widened");
    QCOMPARE(plan.text(), before.left(at) + QString::fromUtf8("电脑,") + before.mid(at));
    QCOMPARE(plan.fileBytes().left(10), QByteArray("0>\r\n1>\r\n2>"));
    // An empty text still has one text line, which split returns as one empty piece, while the
    // plan has none.
    plan.replace(0, plan.size(), QString());
    check("emptied");
    QCOMPARE(plan.planLineCount(), 0);
}

void TestPatrolPlan::problem_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("names"); // a text the message must contain; empty: no problem
    QTest::newRow("fine") << Lines {"1,2>1", "3>2"} << QString();
    QTest::newRow("no lines") << Lines {} << QStringLiteral("为空");
    QTest::newRow("empty line") << Lines {"1>1", ""} << QStringLiteral("第2行");
    QTest::newRow("long line shown by its start")
        << Lines {QByteArray(1 << 20, '7')} << QStringLiteral("第1行缺少“>”和输出通道：7777");
    QTest::newRow("first of two bad lines")
        << Lines {"1>1", "2>2", "3,4", "5"} << QStringLiteral("第3行缺少“>”和输出通道：3,4");
    // One long line makes every line as long: 1000 steps of 1000 lines is the most there is.
    Lines atLimit(1000, "1>1");
    // 999 commas mean 1000 inputs, so 1000 steps by 1000 lines is exactly the 1000000 allowed; one
    // more line makes it 1001000.
    atLimit[0] = QByteArray(999, ',') + ">1";
    QTest::newRow("at the size limit") << atLimit << QString();
    Lines beyond = atLimit;
    beyond << "2>2";
    QTest::newRow("beyond the size limit")
        << beyond << QStringLiteral("巡检方案过大：1000步×1001行，超过1000000条指令。");
}

void TestPatrolPlan::problem()
{
    QFETCH(Lines, lines);
    QFETCH(QString, names);
    const QString text = PatrolPlan::problem(lines);
    QVERIFY2(text.size() < 100, "the message box must stay readable");
    // Every text contains the empty string, so contains() would pass any message here; a row
    // without a problem needs its own branch.
    if (names.isEmpty())
        QVERIFY(text.isEmpty());
    else
        QVERIFY2(text.contains(names), qPrintable(text));
}

void TestPatrolPlan::decimal_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << QByteArray("120") << true << 120;
    QTest::newRow("signs") << QByteArray("-3") << true << -3;
    QTest::newRow("plus") << QByteArray("+4") << true << 4;
    // A blank may stand before the number but not after it: " 7" is 7, "7 " is refused.
    QTest::newRow("leading blank") << QByteArray(" 7") << true << 7;
    QTest::newRow("hex prefix") << QByteArray("0x5") << false << 0;
    QTest::newRow("dollar hex") << QByteArray("$5") << false << 0;
    QTest::newRow("point") << QByteArray("1.5") << false << 0;
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("sign only") << QByteArray("-") << false << 0;
    QTest::newRow("trailing blank") << QByteArray("7 ") << false << 0;
    QTest::newRow("beyond int") << QByteArray("99999999999") << false << 0;
}

void TestPatrolPlan::decimal()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    try {
        QCOMPARE(PatrolPlan::decimal(text), value);
        QVERIFY(valid);
    } catch (const AppError &e) {
        QVERIFY(!valid);
        QCOMPARE(
            e.message(),
            QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text)));
    }
}

void TestPatrolPlan::defaultMode_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QByteArrayList>("rows"); // one per step

    // An entry is input, mode letter and output: "1,2>1" with V gives 1V1 in step 1 and 2V1 in
    // step 2.
    QTest::newRow("initial plan") << Lines {"1,2>1",  "3,4>2",   "5,6>3",   "7,8>4",
                                            "9,10>5", "11,12>6", "13,14>7", "15,16>8"}
                                  << 2
                                  << QByteArrayList {"1V1|3V2|5V3|7V4|9V5|11V6|13V7|15V8",
                                                     "2V1|4V2|6V3|8V4|10V5|12V6|14V7|16V8"};
    // The longest line sets four steps. "5,6" has two inputs, so step 3 takes the first again and
    // gives 5V2.
    QTest::newRow("short line starts over")
        << Lines {"1,2,3,4>1", "5,6>2", "7>3"} << 4
        << QByteArrayList {"1V1|5V2|7V3", "2V1|6V2|7V3", "3V1|5V2|7V3", "4V1|6V2|7V3"};
    QTest::newRow("output after the last >, scan ends at the first")
        << Lines {"1,2>3>4"} << 2 << QByteArrayList {"1V4", "2V4"};
    // Two commas in the whole line make three slots, and "01" and "2" fill two of them; step 3
    // takes the empty third and gives "V3,4".
    QTest::newRow("commas after > count; texts as written")
        << Lines {"01,2>3,4"} << 3 << QByteArrayList {"01V3,4", "2V3,4", "V3,4"};
    // The parse buffer lives for the whole compile: line 2 fills two slots and its third
    // input is the one line 1 left there.
    QTest::newRow("buffer kept between lines")
        << Lines {"1,2,3>1", "4,5>2,9"} << 3
        << QByteArrayList {"1V1|4V2,9", "2V1|5V2,9", "3V1|3V2,9"};
    // Lines far apart (past the text's line index) and not GBK-free: slots taken over from a
    // line 70 lines earlier, a channel name in two-byte characters.
    Lines far(72, "7>1");
    far[0] = "1,2,\xb5\xe7>1";
    far[71] = "4>2,,";
    // The 70 lines between write the first slot alone, so the second and third inputs of the first
    // line are still there for the last one.
    QByteArrayList farRows(3, QByteArrayList(70, "7V1").join('|'));
    farRows[0] = "1V1|" + farRows[0] + "|4V2,,";
    farRows[1] = "2V1|" + farRows[1] + "|2V2,,";
    farRows[2] = "\xb5\xe7V1|" + farRows[2] + "|\xb5\xe7V2,,";
    QTest::newRow("buffer kept across many lines") << far << 3 << farRows;
}

void TestPatrolPlan::defaultMode()
{
    QFETCH(Lines, lines);
    QFETCH(int, steps);
    QFETCH(QByteArrayList, rows);

    MatrixProfile hd(MatrixProfile::Kind::HD), sd(MatrixProfile::Kind::SD);
    setTemplate(hd, "AA", "nonsense"); // a default mode never touches the profiles
    const PatrolTable t = CompilePatrolPlan({lines, "V", false}, hd, sd, {});
    QCOMPARE(t.PatrolStepCount, steps);
    QCOMPARE(t.PatrolLineCount, int(lines.size()));
    for (int l = 1; l <= steps; ++l)
        QCOMPARE(stepRow(t, l), rows[l - 1]);
    for (int i = 0; i <= t.PatrolLineCount + 1; ++i) {
        QVERIFY(t.entry(0, i).isEmpty());
        QVERIFY(t.entry(steps + 1, i).isEmpty());
    }
    for (int i = 1; i <= t.PatrolLineCount; ++i)
        QCOMPARE(Gbk::encode(t.planLine(i)), lines.at(i - 1));
}

void TestPatrolPlan::templateModeChoosesProfileByInputCount()
{
    MatrixProfile hd(MatrixProfile::Kind::HD), sd(MatrixProfile::Kind::SD);
    // "0F" writes a number as two hex digits, 12 as 0C; "3135" writes the code of each character,
    // 12 as 31 32.
    setTemplate(hd, "AA", "0F");
    setTemplate(sd, "BB", "3135");
    {
        const PatrolTable t = CompilePatrolPlan({Lines {"1,2>1", "3,12>2"}, "B", true}, hd, sd, {});
        QCOMPARE(stepRow(t, 1), QByteArray("AA0101|AA0302"));
        QCOMPARE(stepRow(t, 2), QByteArray("AA0201|AA0C02"));
    }
    // The second line now has one input for two steps, so the SD profile builds it in both: BB,
    // then 31 32 for the input and 32 for the output.
    const PatrolTable t = CompilePatrolPlan({Lines {"1,2>1", "12>2"}, "B", true}, hd, sd, {});
    QCOMPARE(stepRow(t, 1), QByteArray("AA0101|BB31 3232"));
    QCOMPARE(stepRow(t, 2), QByteArray("AA0201|BB31 3232"));
    // The slots keep the channels of the last entry built.
    QCOMPARE(sd.StrCodes[1], QByteArray("31 32"));
}

void TestPatrolPlan::templateNumbers_data()
{
    QTest::addColumn<QByteArray>("conv");
    QTest::addColumn<bool>("zeroIsOne");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("error"); // empty: compiles
    QTest::addColumn<QByteArray>("entry");

    QTest::newRow("0F hex input refused")
        << QByteArray("0F") << false << QByteArray("0x5>1")
        << QStringLiteral("'0x5' is not a valid integer value") << QByteArray();
    QTest::newRow("0F name refused")
        << QByteArray("0F") << false << QByteArray("DVD>1")
        << QStringLiteral("'DVD' is not a valid integer value") << QByteArray();
    QTest::newRow("output with point")
        << QByteArray("3135") << false << QByteArray("1>1.5")
        << QStringLiteral("'1.5' is not a valid integer value") << QByteArray();
    QTest::newRow("empty output") << QByteArray("0F") << false << QByteArray("1>")
                                  << QStringLiteral("'' is not a valid integer value")
                                  << QByteArray();
    QTest::newRow("hex output") << QByteArray("3135") << false << QByteArray("1>$A")
                                << QStringLiteral("'$A' is not a valid integer value")
                                << QByteArray();
    QTest::newRow("3135 with ZeroIsOne needs a number")
        << QByteArray("3135") << true << QByteArray("x1>2")
        << QStringLiteral("'x1' is not a valid integer value") << QByteArray();
    // The characters 0, x and 5 become 30 78 35, so the input need not be a number; the output 2
    // follows as 32.
    QTest::newRow("3135 takes the input as written")
        << QByteArray("3135") << false << QByteArray("0x5>2") << QString()
        << QByteArray("AA30 78 3532");
    // ZeroIsOne takes one off input and output alike: 16 becomes 15, written 0F.
    QTest::newRow("0F with ZeroIsOne")
        << QByteArray("0F") << true << QByteArray("16>16") << QString() << QByteArray("AA0F0F");
}

void TestPatrolPlan::templateNumbers()
{
    QFETCH(QByteArray, conv);
    QFETCH(bool, zeroIsOne);
    QFETCH(QByteArray, line);
    QFETCH(QString, error);
    QFETCH(QByteArray, entry);

    MatrixProfile hd(MatrixProfile::Kind::HD), sd(MatrixProfile::Kind::SD);
    // The single line has as many inputs as the plan has steps, so the HD profile builds the entry
    // and SD needs no template.
    setTemplate(hd, "AA", conv, zeroIsOne);
    try {
        const PatrolTable t = CompilePatrolPlan({Lines {line}, "V", true}, hd, sd, {});
        QVERIFY2(error.isEmpty(), "compiled although a number was wrong");
        QCOMPARE(t.entry(1, 1), entry);
    } catch (const AppError &e) {
        QCOMPARE(e.message(), error);
    }
}

void TestPatrolPlan::formatErrorPerEntryLeavesItEmpty()
{
    MatrixProfile hd(MatrixProfile::Kind::HD), sd(MatrixProfile::Kind::SD);
    setTemplate(hd, "AA", "0F");
    setTemplate(sd, "BB", "0f");
    QStringList shown;
    // The SD line's bad texts are never read: the form is refused first.
    const PatrolTable t = CompilePatrolPlan({Lines {"1,2,3>1", "x>2", "4>3"}, "V", true}, hd, sd,
                                            [&](const QString &text) { shown << text; });
    // Two SD lines in three steps report six times. The compile goes on and leaves those entries
    // empty, whereas a bad number ends it with an AppError.
    QCOMPARE(shown, QStringList(6, FormatErrorMessage()));
    QCOMPARE(stepRow(t, 1), QByteArray("AA0101||"));
    QCOMPARE(stepRow(t, 3), QByteArray("AA0301||"));
}

QTEST_MAIN(TestPatrolPlan)
#include "tst_patrolplan.moc"
