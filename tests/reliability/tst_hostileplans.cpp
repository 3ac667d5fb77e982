// Patrol plan files made to hurt, loaded with "调用方案" and started with "执行方案": the
// program loads them within a second (measured generously), refuses what it cannot run with
// a message, runs what it can, and never crashes or leaves the patrol half started.
#include "FileBytes.h"
#include "Gbk.h"
#include "HostileFiles.h"
#include "LiveControls.h"
#include "MainWindowFixture.h"
#include "ProcessMeasures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace HostileFiles;

namespace {
// A plan file of a few MB may cost some tens of MB on screen and in the compiled table, not
// a multiple of the machine's memory.
constexpr qint64 PeakGrowthLimitKiB = 256 * 1024;

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}
} // namespace

class TestHostilePlans final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsAndStartsOrRefuses_data();
    void loadsAndStartsOrRefuses();
};

void TestHostilePlans::loadsAndStartsOrRefuses_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QByteArray>("interval"); // Config "巡检方案"/"间隔时间"; empty: none
    QTest::addColumn<bool>("templateMode");
    QTest::addColumn<bool>("runs");
    // A part of the one text shown; "*": any one text; empty: nothing is shown.
    QTest::addColumn<QString>("shown");

    const QByteArray plain = "1,2>1\r\n3,4>2\r\n";
    QTest::newRow("binary junk") << junk(65536, 7) << QByteArray() << false << false
                                 << QStringLiteral("缺少“>”");
    QTest::newRow("empty file") << QByteArray() << QByteArray() << false << false
                                << QStringLiteral("巡检方案为空");
    QTest::newRow("line ends only")
        << QByteArray("\r\n\n\r") << QByteArray() << false << false << QStringLiteral("第1行缺少");
    QTest::newRow("a line without >") << QByteArray("1,2>1\r\n3,4\r\n") << QByteArray() << false
                                      << false << QStringLiteral("第2行缺少");
    QTest::newRow("mixed line ends")
        << QByteArray("1>1\r2>2\n3>3\r\n") << QByteArray() << false << true << QString();
    // Files over 1 MiB are refused at load, before Memo1 lays them out; the plan already in
    // Memo1 (the initial one) is what then runs.
    QTest::newRow("a 10 MB input") << QByteArray(TenMiB, '1') + ">1" << QByteArray() << false
                                   << true << QStringLiteral("巡检方案文件过大");
    QTest::newRow("a line of 100 000 inputs")
        << repeated("12,", 100000) + ">1" << QByteArray() << false << true << QString();
    QTest::newRow("a 10 MB line of commas")
        << repeated("1,", 5 * 1024 * 1024) + ">1" << QByteArray() << false << true
        << QStringLiteral("巡检方案文件过大");
    QTest::newRow("100 000 lines")
        << repeated("1,2>1\r\n", 100000) << QByteArray() << false << true << QString();
    // Plan files are GBK: UTF-16 is not decoded, and its NUL bytes after each CR make lines
    // without ">" of their own, so the plan is refused with a message, in either mode.
    QTest::newRow("UTF-16 text") << utf16(QStringLiteral("1,2>1\n3,4>2\n"), false) << QByteArray()
                                 << false << false << QStringLiteral("第2行缺少");
    QTest::newRow("UTF-16 text, template mode")
        << utf16(QStringLiteral("1,2>1\n3,4>2\n"), false) << QByteArray() << true << false
        << QStringLiteral("第2行缺少");
    QTest::newRow("template mode, output not a number")
        << QByteArray("1,2>x\r\n") << QByteArray() << true << false
        << QStringLiteral("'x' is not a valid integer value");
    QTest::newRow("template mode, input beyond int")
        << QByteArray("99999999999>1\r\n") << QByteArray() << true << false
        << QStringLiteral("'99999999999' is not a valid integer value");
    QTest::newRow("template mode, negative channels")
        << QByteArray("-5,-1>-7\r\n") << QByteArray() << true << true << QString();
    QTest::newRow("interval negative") << plain << QByteArray("-5") << false << true << QString();
    QTest::newRow("interval not a number") << plain << QByteArray("abc") << false << false
                                           << QStringLiteral("'abc' is not a valid integer value");
    QTest::newRow("interval beyond int")
        << plain << QByteArray("99999999999") << false << false
        << QStringLiteral("'99999999999' is not a valid integer value");
}

void TestHostilePlans::loadsAndStartsOrRefuses()
{
    QFETCH(QByteArray, plan);
    QFETCH(QByteArray, interval);
    QFETCH(bool, templateMode);
    QFETCH(bool, runs);
    QFETCH(QString, shown);

    QTemporaryDir planDir;
    const QString planPath = planDir.filePath(QStringLiteral("plan.TXT"));
    MainWindowFixture app;
    app.writeFile(QStringLiteral("ConfigVGA"), ini(QStringLiteral("[行列设置]\n行=2\n列=2\n")));
    if (!interval.isEmpty())
        app.writeFile(QStringLiteral("Config"),
                      ini(QStringLiteral("[巡检方案]\n间隔时间=")) + interval + "\r\n");
    QVERIFY(writeFileBytes(planPath, plan));
    app.start();
    app.prompts.shown.clear();
    app.showTab(2);

    app.prompts.fileAnswer = planPath;
    ProcessMeasures::resetPeakResident();
    const qint64 peakBefore = ProcessMeasures::peakResidentKiB();
    QElapsedTimer clock;
    clock.start();
    app.click(QStringLiteral("Button3"));
    const qint64 loadMs = clock.elapsed();
    if (templateMode)
        app.find<QRadioButton>(QStringLiteral("RadioButton6"))->click();
    clock.restart();
    app.click(QStringLiteral("BtnGoon"));
    const qint64 startMs = clock.elapsed();
    const qint64 peakGrowth = ProcessMeasures::peakResidentKiB() - peakBefore;

    const QString caption = app.caption(QStringLiteral("BtnGoon"));
    QStringList said = app.prompts.messages() + app.prompts.errors();
    qInfo("load %lld ms, start %lld ms, peak memory +%lld MiB: %s; %s", loadMs, startMs,
          peakGrowth / 1024, qPrintable(caption),
          qPrintable(said.join(QStringLiteral(" | ")).left(120)));
    QVERIFY2(peakGrowth < PeakGrowthLimitKiB, qPrintable(QString::number(peakGrowth)));
    QVERIFY2(loadMs < TakeInLimitMs, qPrintable(QString::number(loadMs)));
    QVERIFY2(startMs < TakeInLimitMs, qPrintable(QString::number(startMs)));

    auto *memo = app.find<QPlainTextEdit>(QStringLiteral("Memo1"));
    const bool running = caption == QStringLiteral("停止");
    QCOMPARE(running, runs);
    // The caption, the flag the worker reads and the plan text agree.
    QCOMPARE(app.form().context().live.patrolRunning.load(), running);
    QCOMPARE(memo->isEnabled(), !running);
    if (shown.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
    else
        QVERIFY2(said.size() == 1 && (shown == QLatin1String("*") || said.first().contains(shown)),
                 qPrintable(said.join('\n')));

    if (running) {
        QTest::qWait(300);
        app.click(QStringLiteral("BtnGoon"));
        QCOMPARE(app.caption(QStringLiteral("BtnGoon")), QStringLiteral("执行方案"));
        QVERIFY(memo->isEnabled());
    }
}

QTEST_MAIN(TestHostilePlans)

#include "tst_hostileplans.moc"
