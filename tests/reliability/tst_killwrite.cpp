// The settings writer is killed (SIGKILL) at random moments while it writes round after
// round; afterwards every file must read back whole, each key holding the value of the round
// before or of the round that was cut short, in the order the writer writes them.
#include "FileBytes.h"
#include "Gbk.h"
#include "IniFile.h"
#include "WriterPlan.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <climits>

namespace {

QString fileOf(const QDir &dir, const QString &name)
{
    return dir.filePath(name);
}

// The writes of round `finished` + 1 reached the files in order, up to some point;
// `cutShort` tells whether that point lies inside the round.
QString wrongValues(const QDir &dir, int finished, bool *cutShort)
{
    const QList<WriterPlan::Entry> plan = WriterPlan::writes();
    const QByteArray missing = "<missing>";
    bool newStillAllowed = true;
    for (int i = 0; i < plan.size(); ++i) {
        const WriterPlan::Entry &e = plan[i];
        const QByteArray v = IniFile(fileOf(dir, e.file)).ReadString(e.section, e.key, missing);
        const QByteArray oldValue = finished > 0 ? WriterPlan::valueFor(finished, i) : missing;
        if (newStillAllowed && v == WriterPlan::valueFor(finished + 1, i)) {
            *cutShort = true;
            continue;
        }
        if (v != oldValue)
            return QStringLiteral("%1 [%2] %3 = %4 after round %5")
                .arg(e.file, e.section, e.key, Gbk::decode(v.left(40)))
                .arg(finished);
        newStillAllowed = false;
    }
    const bool present = IniFile(fileOf(dir, WriterPlan::ToggleFile))
                             .ReadString(WriterPlan::ToggleSection, WriterPlan::ToggleKey, missing)
        == "1";
    const bool oldPresent = finished > 0 && finished % 2 == 0;
    const bool newPresent = (finished + 1) % 2 == 0;
    if (present != oldPresent && !(newStillAllowed && present == newPresent))
        return QStringLiteral("toggle key %1 after round %2").arg(present).arg(finished);
    return {};
}

// With the writes committed behind the writer, each file on its own is as after some prefix of
// the writes to that file: its entries hold round r + 1 up to some point and round r after it,
// every value whole. Returns the round r + 1 reached in `reached`.
QString wrongFile(const QDir &dir, const QString &file, int *reached)
{
    const QList<WriterPlan::Entry> plan = WriterPlan::writes();
    const QByteArray missing = "<missing>";
    const IniFile ini(fileOf(dir, file));
    int previous = -1;
    int lowest = INT_MAX;
    int highest = 0;
    for (int i = 0; i < plan.size(); ++i) {
        const WriterPlan::Entry &e = plan[i];
        if (e.file != file)
            continue;
        const QByteArray v = ini.ReadString(e.section, e.key, missing);
        const int round = v == missing ? 0 : v.left(v.indexOf(':')).toInt();
        if (round > 0 && v != WriterPlan::valueFor(round, i))
            return QStringLiteral("%1 [%2] %3 torn").arg(file, e.section, e.key);
        if (previous >= 0 && round > previous)
            return QStringLiteral("%1 [%2] %3 newer than the key before it")
                .arg(file, e.section, e.key);
        previous = round;
        lowest = qMin(lowest, round);
        highest = qMax(highest, round);
    }
    if (highest - lowest > 1)
        return QStringLiteral("%1 mixes rounds %2 and %3").arg(file).arg(lowest).arg(highest);
    if (file == QStringLiteral("Config")) {
        const int finished = ini.ReadInteger(WriterPlan::RoundSection, WriterPlan::RoundKey, 0);
        // The round key follows the round's last write: in the middle of round r + 1 it holds
        // r; once all of Config's keys hold r + 1, it holds r or r + 1.
        const bool valid = highest > lowest ? finished == lowest
                                            : (finished == highest || finished == highest - 1);
        if (!valid)
            return QStringLiteral("Config finished round %1 with keys of %2..%3")
                .arg(finished)
                .arg(lowest)
                .arg(highest);
    }
    *reached = highest;
    return {};
}

// Every line is a section header or a key line, and no key appears twice in its section.
QString badLines(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(path);
    const QByteArray text = f.readAll();
    if (!text.isEmpty() && !text.endsWith("\r\n"))
        return QStringLiteral("%1 ends in the middle of a line").arg(path);
    QSet<QByteArray> seen;
    QByteArray section;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l.isEmpty())
            continue;
        if (l.startsWith('[') && l.endsWith(']')) {
            section = l;
        } else if (!l.contains('=') || l.contains('\r')) {
            return QStringLiteral("%1: stray line %2").arg(path, Gbk::decode(l.left(40)));
        }
        const QByteArray id = l.startsWith('[') ? l : section + l.left(l.indexOf('='));
        if (seen.contains(id))
            return QStringLiteral("%1: %2 twice").arg(path, Gbk::decode(id));
        seen.insert(id);
    }
    return {};
}

} // namespace

class TestKillWrite final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyFileStaysWhole_data();
    void everyFileStaysWhole();
};

void TestKillWrite::everyFileStaysWhole_data()
{
    QTest::addColumn<bool>("behind");
    QTest::newRow("each write replaces the file") << false;
    QTest::newRow("writes committed behind the writer") << true;
}

void TestKillWrite::everyFileStaysWhole()
{
    QFETCH(bool, behind);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QStringList names {QStringLiteral("Config"), QStringLiteral("ConfigVGA"),
                             QStringLiteral("Save")};
    int lastFinished = 0;
    int cutShort = 0;
    constexpr int Kills = 40;
    for (int kill = 1; kill <= Kills; ++kill) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(WRITER_PATH),
                     behind ? QStringList {QStringLiteral("--behind"), dir.path()}
                            : QStringList {dir.path()});
        QVERIFY(writer.waitForStarted());
        // Killed only once it is at work: a slow start (a sanitizer build) must not make the
        // kills land before the first write.
        const QString config = folder.filePath(QStringLiteral("Config"));
        const QByteArray startBytes = readFileBytes(config);
        QVERIFY(QTest::qWaitFor([&] { return readFileBytes(config) != startBytes; }, 10000));
        const int delayMs = int(QRandomGenerator::global()->bounded(0, 120));
        QThread::msleep(ulong(delayMs));
        writer.kill(); // SIGKILL; TerminateProcess on Windows
        QVERIFY(writer.waitForFinished(5000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const int finished = IniFile(folder.filePath(QStringLiteral("Config")))
                                 .ReadInteger(WriterPlan::RoundSection, WriterPlan::RoundKey, 0);
        const QString where = QStringLiteral("kill %1 after %2 ms: ").arg(kill).arg(delayMs);
        for (const QString &name : names) {
            const QString bad = badLines(folder.filePath(name));
            QVERIFY2(bad.isEmpty(), qPrintable(where + bad));
        }
        if (behind) {
            // Each file is committed on its own, so "cut short" means files left at different
            // points of the writer's work.
            QSet<int> reachedRounds;
            for (const QString &name : names) {
                int reached = 0;
                const QString wrong = wrongFile(folder, name, &reached);
                QVERIFY2(wrong.isEmpty(), qPrintable(where + wrong));
                reachedRounds.insert(reached);
            }
            cutShort += reachedRounds.size() > 1;
        } else {
            bool inRound = false;
            const QString wrong = wrongValues(folder, finished, &inRound);
            QVERIFY2(wrong.isEmpty(), qPrintable(where + wrong));
            cutShort += inRound;
        }
        QVERIFY2(finished >= lastFinished, qPrintable(where + QStringLiteral("went backwards")));
        lastFinished = finished;
    }
    // Many kills must have cut a round short, or the test proved little. Behind the writer,
    // close writes are committed together, so a kill finds every file at one commit more often
    // (17 of 40 in a sanitizer build on a busy machine).
    const int enough = behind ? Kills / 3 : Kills / 2;
    QVERIFY2(cutShort >= enough, qPrintable(QString::number(cutShort)));

    // A kill between writing the temporary copy and renaming it leaves that copy behind.
    QStringList leftOver = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        leftOver.removeAll(name);
    qInfo("%d rounds finished in %d kills, %d of them inside a round; %lld temporary copies left "
          "behind",
          lastFinished, Kills, cutShort, qint64(leftOver.size()));
}

QTEST_GUILESS_MAIN(TestKillWrite)
#include "tst_killwrite.moc"
