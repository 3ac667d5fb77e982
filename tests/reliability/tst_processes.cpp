// The real executable, copied into a folder of its own (which it then uses for its settings):
// a second copy ends at once with exit code 0, a copy that died does not block the next one,
// and hostile settings files do not bring it down.
#include "HostileFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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

QProcessEnvironment environment(const QString &platform, const QString &display = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    if (display.isEmpty())
        env.remove(QStringLiteral("DISPLAY"));
    else
        env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

QString programCopy(const QTemporaryDir &dir)
{
    const QString exe = dir.filePath(QStringLiteral("vantrelo"));
    if (!QFile::copy(QStringLiteral(VANTRELO_PATH), exe))
        return {};
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    return exe;
}

// Whether the process is still up after `ms` of the event loop.
bool staysUp(Copy &copy, int ms)
{
    return !copy.process().waitForFinished(ms) && copy.running();
}

} // namespace

class Processes final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondCopyEndsAtOnceOffscreen();
    void secondCopyEndsAtOnceOnX11();
    void survivesHostileSettings_data();
    void survivesHostileSettings();
};

void Processes::secondCopyEndsAtOnceOffscreen()
{
    QTemporaryDir dir;
    const QString exe = programCopy(dir);
    QVERIFY(!exe.isEmpty());
    const QString lock = dir.filePath(QStringLiteral("Vantrelo.lock"));
    {
        Copy first(exe, environment(QStringLiteral("offscreen")));
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(lock); }, 10000));
        QVERIFY(staysUp(first, 500));

        QElapsedTimer clock;
        clock.start();
        Copy second(exe, environment(QStringLiteral("offscreen")));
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
    Copy next(exe, environment(QStringLiteral("offscreen")));
    QVERIFY2(staysUp(next, 1500), next.process().readAllStandardError().constData());
}

void Processes::secondCopyEndsAtOnceOnX11()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("no Xvfb");
    // A display number nobody uses; local socket only, no TCP listener.
    int number = 0;
    for (int n = 87; n < 120 && !number; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            number = n;
    QVERIFY(number);
    const QString display = QStringLiteral(":%1").arg(number);
    QProcess server;
    server.start(xvfb,
                 {display, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                  QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    QVERIFY(server.waitForStarted());
    const bool up = QTest::qWaitFor(
        [&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); }, 10000);
    auto stopServer = qScopeGuard([&] {
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
    });
    QVERIFY(up);

    QTemporaryDir dir;
    const QString exe = programCopy(dir);
    QVERIFY(!exe.isEmpty());
    Copy first(exe, environment(QStringLiteral("xcb"), display));
    // Up and holding its hot keys once it has run a while; a refused grab would end it.
    QVERIFY2(staysUp(first, 3000), first.process().readAllStandardError().constData());
    // On X11 too the lock file and the local socket keep to one copy: hot keys held by
    // another program no longer end the program.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Vantrelo.lock"))));

    QElapsedTimer clock;
    clock.start();
    Copy second(exe, environment(QStringLiteral("xcb"), display));
    QVERIFY(second.process().waitForFinished(10000));
    qInfo("the second copy ended after %lld ms", clock.elapsed());
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY(first.running());
}

void Processes::survivesHostileSettings_data()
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

void Processes::survivesHostileSettings()
{
    QFETCH(Files, files);
    QTemporaryDir dir;
    const QString exe = programCopy(dir);
    QVERIFY(!exe.isEmpty());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile f(dir.filePath(it.key()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
    Copy copy(exe, environment(QStringLiteral("offscreen")));
    const bool up = staysUp(copy, 3000);
    const QByteArray errors = copy.process().readAllStandardError();
    QVERIFY2(up, errors.constData());
    QVERIFY2(!errors.contains("runtime error") && !errors.contains("Sanitizer"),
             errors.constData());
}

QTEST_GUILESS_MAIN(Processes)
#include "tst_processes.moc"
