// The real program holds its serial port's lock file (QSerialPort takes one in /run/lock on
// Linux) and must not leave it behind, whichever way it ends: a lock left by root keeps every
// other user off the port.
#include "ChildAnswer.h"
#include "Gbk.h"
#include "ProgramCopy.h"
#include "Pty.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void startCopy(QProcess &process, const QString &exe)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(exe, {});
}

// Opens the port in a child process, as nobody when this test runs as root: a lock file
// that root left behind would keep that user off the port.
QByteArray openAsAnotherUser(const QString &portPath)
{
    return ChildAnswer::run([&]() -> QByteArray {
        if (const QByteArray why = ChildAnswer::dropRoot(); !why.isEmpty())
            return why;
        QSerialPort port(portPath);
        const QByteArray answer
            = port.open(QIODevice::ReadWrite) ? QByteArray("opened") : port.errorString().toUtf8();
        port.close();
        return answer;
    });
}

} // namespace

class TestExitLock final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noLockIsLeftBehind_data();
    void noLockIsLeftBehind();
};

void TestExitLock::noLockIsLeftBehind_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("secondCopy");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("a second copy, then SIGTERM") << int(SIGTERM) << true;
}

void TestExitLock::noLockIsLeftBehind()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, secondCopy);
    Pty pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    const QString exe = copyProgram(QStringLiteral(VANTRELO_PATH), dir);
    QVERIFY(!exe.isEmpty());
    QFile config(dir.filePath(QStringLiteral("Config")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(Gbk::encode(QStringLiteral("[串口设置]\r\n串口=%1\r\n").arg(pty.slavePath())));
    config.close();
    // A lock left by a process that is gone may be there already: it is no error, and the
    // program takes it over.
    const QString lock = serialLockFile(pty.slavePath());
    const auto lockHolder = [&] {
        QFile f(lock);
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
    };

    QProcess first;
    startCopy(first, exe);
    QVERIFY(first.waitForStarted(5000));
    QVERIFY2(QTest::qWaitFor([&] { return lockHolder() == first.processId(); }, 15000),
             first.readAllStandardError().constData());
    QTest::qWait(300); // start-up done
    QVERIFY(first.state() == QProcess::Running);
    if (secondCopy) {
        QProcess second;
        startCopy(second, exe);
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(lockHolder(), first.processId()); // still the first copy's
        QVERIFY(first.state() == QProcess::Running);
    }
    const QByteArray settings = QFile(dir.filePath(QStringLiteral("Config"))).exists()
        ? [&] {
              QFile f(dir.filePath(QStringLiteral("Config")));
              f.open(QIODevice::ReadOnly);
              return f.readAll();
          }()
        : QByteArray();

    QVERIFY(::kill(pid_t(first.processId()), signalNumber) == 0);
    QVERIFY2(first.waitForFinished(8000), "the program did not end");
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY2(!QFile::exists(lock), qPrintable(lock + QStringLiteral(" was left behind")));
    QFile after(dir.filePath(QStringLiteral("Config")));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), settings); // nothing written on the way out

    QCOMPARE(::chmod(pty.slavePath().toLocal8Bit().constData(), 0666), 0);
    QCOMPARE(openAsAnotherUser(pty.slavePath()), QByteArray("opened"));
}

QTEST_GUILESS_MAIN(TestExitLock)
#include "tst_exitlock.moc"
