// The real program holds its serial port's lock file (QSerialPort takes one in /run/lock on
// Linux) and must not leave it behind, whichever way it ends: a lock left by root keeps every
// other user off the port.
#include "Gbk.h"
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

// Where QSerialPort keeps the lock of a port: "/dev/pts/3" -> "/run/lock/LCK..pts_3".
QString lockFileOf(const QString &portPath)
{
    QString name = portPath;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/run/lock/LCK..") + name;
}

QString programCopy(const QTemporaryDir &dir)
{
    const QString exe = dir.filePath(QStringLiteral("vantrelo"));
    if (!QFile::copy(QStringLiteral(VANTRELO_PATH), exe))
        return {};
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    return exe;
}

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
    int out[2];
    if (::pipe(out) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        QByteArray answer;
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            answer = "could not become nobody: " + QByteArray(std::strerror(errno));
        } else {
            QSerialPort port(portPath);
            answer = port.open(QIODevice::ReadWrite) ? QByteArray("opened")
                                                     : port.errorString().toUtf8();
            port.close();
        }
        [[maybe_unused]] ssize_t n = ::write(out[1], answer.constData(), answer.size());
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray answer;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        answer += QByteArray(buf, int(n));
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return answer;
}

} // namespace

class ExitLockTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noLockIsLeftBehind_data();
    void noLockIsLeftBehind();
};

void ExitLockTest::noLockIsLeftBehind_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("secondCopy");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("a second copy, then SIGTERM") << int(SIGTERM) << true;
}

void ExitLockTest::noLockIsLeftBehind()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, secondCopy);
    Pty pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    const QString exe = programCopy(dir);
    QVERIFY(!exe.isEmpty());
    QFile config(dir.filePath(QStringLiteral("Config")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(Gbk::encode(QStringLiteral("[串口设置]\r\n串口=%1\r\n").arg(pty.slavePath())));
    config.close();
    // A lock left by a process that is gone may be there already: it is no error, and the
    // program takes it over.
    const QString lock = lockFileOf(pty.slavePath());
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

QTEST_GUILESS_MAIN(ExitLockTest)
#include "tst_exitlock.moc"
