#include "AppError.h"
#include "FileBytes.h"
#include "IniFile.h"
#include "SettingsWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// The settings store: reads served from the parsed document and checked against the disk,
// writes seen at once and committed behind the caller, failures reported once and undone.
class TestSettingsStore final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void otherProgramsChangeIsSeen_data();
    void otherProgramsChangeIsSeen();
    void readsTogetherSeeOneVersion_data();
    void readsTogetherSeeOneVersion();
    void writeIsSeenAtOnceAndCommittedBehind();
    void commitsDoNotWaitForWritesToStop();
    void changeByAnotherProgramBeforeTheCommitIsKept();
    void failedCommitIsReportedOnceAndUndone();
    void endOfWriterCommitsWhatIsPending();

private:
    QByteArray onDisk() const;
    void writeFile(const QByteArray &bytes) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("Config"));
}

QByteArray TestSettingsStore::onDisk() const
{
    return QFile::exists(m_path) ? readFileBytes(m_path) : QByteArray("<none>");
}

void TestSettingsStore::writeFile(const QByteArray &bytes) const
{
    if (!writeFileBytes(m_path, bytes))
        qFatal("cannot write fixture");
}

void TestSettingsStore::otherProgramsChangeIsSeen_data()
{
    QTest::addColumn<bool>("behind");
    QTest::addColumn<QString>("change");
    for (const bool behind : {false, true}) {
        const char *mode = behind ? "committed behind" : "written at once";
        for (const char *change :
             {"same size in place", "renamed over, same size and time", "removed"})
            QTest::addRow("%s, %s", mode, change) << behind << QString::fromLatin1(change);
    }
}

void TestSettingsStore::otherProgramsChangeIsSeen()
{
    QFETCH(bool, behind);
    QFETCH(QString, change);
    writeFile("[a]\r\nk=1\r\n");
    SettingsWriter writer;
    IniFile ini(m_path, behind ? &writer : nullptr);
    QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"), QByteArray("1"));

    if (change == QLatin1String("same size in place")) {
        // At once after the first write, in the same second: only the nanoseconds differ.
        writeFile("[a]\r\nk=2\r\n");
        QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"), QByteArray("2"));
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(m_path));
        QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"), QByteArray("?"));
    } else {
        const QDateTime modified = QFileInfo(m_path).lastModified();
        const QString other = m_dir->filePath(QStringLiteral("other"));
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[a]\r\nk=3\r\n");
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
        f.close();
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QFile::rename(other, m_path));
        QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"), QByteArray("3"));
    }
}

void TestSettingsStore::readsTogetherSeeOneVersion_data()
{
    QTest::addColumn<bool>("behind");
    QTest::newRow("written at once") << false;
    QTest::newRow("committed behind") << true;
}

void TestSettingsStore::readsTogetherSeeOneVersion()
{
    QFETCH(bool, behind);
    writeFile("[a]\r\nk=1\r\nj=1\r\n");
    SettingsWriter writer;
    IniFile ini(m_path, behind ? &writer : nullptr);
    const auto read = [&](const char *key) {
        return ini.ReadString(QStringLiteral("a"), QString::fromLatin1(key), "?");
    };
    {
        const IniFile::ReadTogether together(ini);
        QCOMPARE(read("k"), QByteArray("1"));
        writeFile("[a]\r\nk=2\r\nj=2\r\n");
        {
            const IniFile::ReadTogether inner(ini);
            QCOMPARE(read("j"), QByteArray("1"));
        }
        // The inner scope's end is not the outer one's.
        QCOMPARE(read("k"), QByteArray("1"));
        // A write looks at the disk: it goes on top of the other program's change.
        ini.WriteString(QStringLiteral("a"), QStringLiteral("w"), "x");
        QCOMPARE(read("j"), QByteArray("2"));
        writeFile("[a]\r\nk=3\r\nj=3\r\n");
        QCOMPARE(read("k"), QByteArray("2"));
    }
    QCOMPARE(read("j"), QByteArray("3"));
}

void TestSettingsStore::writeIsSeenAtOnceAndCommittedBehind()
{
    writeFile("[a]\r\nk=1\r\n");
    SettingsWriter writer;
    IniFile ini(m_path, &writer);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 200; ++i)
        ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QByteArray::number(i));
    QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"), QByteArray("199"));
    const qint64 burstMs = clock.elapsed();
    QVERIFY(writer.commitAll().isEmpty());
    QCOMPARE(onDisk(), QByteArray("[a]\r\nk=199\r\n"));
    // A burst of writes is a commit per 50 ms of it (and the last), not 200.
    const quint64 commits = writer.commits();
    QVERIFY2(commits <= quint64(burstMs / 50 + 2),
             qPrintable(QStringLiteral("%1 commits in %2 ms").arg(commits).arg(burstMs)));
    // What is on disk is what the store holds: no re-read changes anything.
    QCOMPARE(IniFile(m_path).ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"),
             QByteArray("199"));
}

void TestSettingsStore::commitsDoNotWaitForWritesToStop()
{
    SettingsWriter writer;
    IniFile ini(m_path, &writer);
    // Writes every few milliseconds for 600 ms: commits follow them at least every 100 ms and
    // at most every 50 ms, so a value written is on disk long before the writes end.
    QElapsedTimer clock;
    clock.start();
    int firstOnDisk = -1;
    // What a kill would lose: how long ago the oldest write the disk does not hold yet was made.
    // The writer promises 100 ms; the margin is for a machine busy with other work.
    QList<qint64> writtenAt;
    qint64 worstLossMs = 0;
    for (int i = 0; clock.elapsed() < 600; ++i) {
        ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QByteArray::number(i));
        writtenAt << clock.elapsed();
        const QByteArray disk = onDisk();
        if (firstOnDisk < 0 && disk.startsWith("[a]"))
            firstOnDisk = int(clock.elapsed());
        const int held = disk.startsWith("[a]\r\nk=") ? disk.mid(7).trimmed().toInt() : -1;
        if (held < i)
            worstLossMs = qMax(worstLossMs, clock.elapsed() - writtenAt[held + 1]);
        QThread::msleep(3);
        QCoreApplication::processEvents();
    }
    const quint64 commits = writer.commits();
    QVERIFY2(firstOnDisk >= 0 && firstOnDisk < 400, qPrintable(QString::number(firstOnDisk)));
    QVERIFY2(commits >= 3 && commits <= 600 / 50 + 2, qPrintable(QString::number(commits)));
    QVERIFY2(worstLossMs < 100 + 150, qPrintable(QString::number(worstLossMs)));
}

void TestSettingsStore::changeByAnotherProgramBeforeTheCommitIsKept()
{
    writeFile("[a]\r\nk=1\r\n");
    SettingsWriter writer;
    IniFile ini(m_path, &writer);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("mine"), "2");
    {
        // The writer cannot take the text before the other program is done.
        const auto hold = writer.lock();
        writeFile("[a]\r\nk=1\r\ntheirs=3\r\n");
    }
    QVERIFY(writer.commitAll().isEmpty());
    // The store found the file changed at its commit, read it again and wrote its key there.
    QCoreApplication::processEvents();
    QVERIFY(writer.commitAll().isEmpty());
    QCOMPARE(onDisk(), QByteArray("[a]\r\nk=1\r\ntheirs=3\r\nmine=2\r\n"));
    QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("theirs"), "?"), QByteArray("3"));
    QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("mine"), "?"), QByteArray("2"));
}

void TestSettingsStore::failedCommitIsReportedOnceAndUndone()
{
    const QString folder = m_dir->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    m_path = QDir(folder).filePath(QStringLiteral("Config"));
    writeFile("[a]\r\nk=1\r\n");

    QStringList reports;
    bool refusedWhileReported = false;
    IniFile *store = nullptr;
    SettingsWriter writer([&](const QString &message) {
        reports << message;
        // The operation that wrote goes on inside the report's event loop: its next write
        // must end it instead of starting another commit.
        try {
            store->WriteString(QStringLiteral("a"), QStringLiteral("k"), "again");
        } catch (const WriteRefused &) {
            refusedWhileReported = true;
        }
    });
    IniFile ini(m_path, &writer);
    store = &ini;
    ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "?");
    const quint64 failuresBefore = ini.failureCount();
    QVERIFY(QDir(folder).removeRecursively());

    ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), "2");
    QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"), QByteArray("2"));
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 10000);
    QCOMPARE(reports.front(),
             QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(m_path)));
    QVERIFY(refusedWhileReported);
    QCOMPARE(ini.failureCount(), failuresBefore + 1);
    // Back to what is on disk: nothing there, so the default.
    QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"), QByteArray("?"));
    QTest::qWait(300);
    QCOMPARE(reports.size(), 1);

    // Once reported, writes work again.
    QVERIFY(QDir().mkpath(folder));
    ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), "3");
    QVERIFY(writer.commitAll().isEmpty());
    QCOMPARE(onDisk(), QByteArray("[a]\r\nk=3\r\n"));
    QCOMPARE(reports.size(), 1);
}

void TestSettingsStore::endOfWriterCommitsWhatIsPending()
{
    {
        SettingsWriter writer;
        IniFile ini(m_path, &writer);
        ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), "1");
        ini.WriteString(QStringLiteral("b"), QStringLiteral("k"), "2");
    }
    QCOMPARE(onDisk(), QByteArray("[a]\r\nk=1\r\n[b]\r\nk=2\r\n"));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
