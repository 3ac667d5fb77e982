// The real executable, copied into a folder of its own (which it then uses for its settings):
// a second copy ends at once with exit code 0, a copy that died does not block the next one,
// and hostile settings files do not bring it down.
#include "FileBytes.h"
#include "HostileFiles.h"
#include "ProgramCopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include "XvfbServer.h"
#endif

using namespace HostileFiles;

Q_DECLARE_METATYPE(HostileFiles::Files)

namespace {

// A copy of the program in `dir`, started on the given platform.
class Copy final
{
public:
    Copy(const QString &exe, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(exe, {});
    }
    ~Copy()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// Whether the process is still up after `ms` of the event loop.
bool staysUp(Copy &copy, int ms)
{
    return !copy.process().waitForFinished(ms) && copy.running();
}

} // namespace

class TestProcesses final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondCopyEndsAtOnceOffscreen();
    void secondCopyEndsAtOnceOnX11();
    void survivesHostileSettings_data();
    void survivesHostileSettings();
};

void TestProcesses::secondCopyEndsAtOnceOffscreen()
{
    QTemporaryDir dir;
    const QString exe = copyProgram(QStringLiteral(VANTRELO_PATH), dir);
    QVERIFY(!exe.isEmpty());
    const QString lock = dir.filePath(QStringLiteral("Vantrelo.lock"));
    {
        Copy first(exe, programEnvironment());
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(lock); }, 10000));
        QVERIFY(staysUp(first, 500));

        QElapsedTimer clock;
        clock.start();
        Copy second(exe, programEnvironment());
        QVERIFY(second.process().waitForFinished(10000));
        qInfo("the second copy ended after %lld ms", clock.elapsed());
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY(first.running());

        // The first copy dies without a word (SIGKILL): its lock must not keep the next
        // copy from starting.
        first.process().kill();
        QVERIFY(first.process().waitForFinished(5000));
    }
    QVERIFY(QFile::exists(lock));
    Copy next(exe, programEnvironment());
    QVERIFY2(staysUp(next, 1500), next.process().readAllStandardError().constData());
}

void TestProcesses::secondCopyEndsAtOnceOnX11()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("no Xvfb");
#ifndef Q_OS_UNIX
    QSKIP("X11 is a Unix system's");
#else
    XvfbServer server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString display = QString::fromLatin1(server.display());

    QTemporaryDir dir;
    const QString exe = copyProgram(QStringLiteral(VANTRELO_PATH), dir);
    QVERIFY(!exe.isEmpty());
    Copy first(exe, programEnvironment(QStringLiteral("xcb"), display));
    // Up and holding its hot keys once it has run a while; a refused grab would end it.
    QVERIFY2(staysUp(first, 3000), first.process().readAllStandardError().constData());
    // On X11 too the lock file and the local socket keep to one copy: hot keys held by
    // another program no longer end the program.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Vantrelo.lock"))));

    QElapsedTimer clock;
    clock.start();
    Copy second(exe, programEnvironment(QStringLiteral("xcb"), display));
    QVERIFY(second.process().waitForFinished(10000));
    qInfo("the second copy ended after %lld ms", clock.elapsed());
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY(first.running());
#endif
}

void TestProcesses::survivesHostileSettings_data()
{
    QTest::addColumn<Files>("files");
    QTest::newRow("binary junk") << Files {
        {"Config", junk(65536, 11)}, {"ConfigVGA", junk(65536, 12)}, {"Save", junk(65536, 13)}};
    QTest::newRow("UTF-16 marks, then junk")
        << Files {{"Config", QByteArray("\xFF\xFE", 2) + junk(9999, 14)},
                  {"ConfigVGA", QByteArray("\xFE\xFF", 2) + junk(9999, 15)}};
    QTest::newRow("integers out of range") << allIntegers("-2147483648");
    QTest::newRow("largest integers") << allIntegers("2147483647");
}

void TestProcesses::survivesHostileSettings()
{
    QFETCH(Files, files);
    QTemporaryDir dir;
    const QString exe = copyProgram(QStringLiteral(VANTRELO_PATH), dir);
    QVERIFY(!exe.isEmpty());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(writeFileBytes(dir.filePath(it.key()), it.value()));
    Copy copy(exe, programEnvironment());
    const bool up = staysUp(copy, 3000);
    const QByteArray errors = copy.process().readAllStandardError();
    QVERIFY2(up, errors.constData());
    QVERIFY2(!errors.contains("runtime error") && !errors.contains("Sanitizer"),
             errors.constData());
}

QTEST_GUILESS_MAIN(TestProcesses)
#include "tst_processes.moc"
