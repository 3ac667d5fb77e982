// One running copy per user and settings folder: a second start asks the first to come to
// the front and ends.
#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void secondStartAsksTheFirst();
    void foldersAreSeparate();
    void copyThatDiedLeavesNothingInTheWay();
    void startingCopyThatDoesNotAnswerYet();
    void strangerOnTheSocketIsDropped();

private:
    QStringList entries(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QTemporaryDir m_runtime;
};

void TestSingleInstance::init()
{
    // The sockets live in a runtime folder of the test's own.
    QVERIFY(m_runtime.isValid());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
}

void TestSingleInstance::secondStartAsksTheFirst()
{
    QTemporaryDir settings;
    const QString folder = settings.filePath(QStringLiteral("cfg"));
    SingleInstance first(folder);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    QVERIFY(first.claim());
    QVERIFY(QDir(folder).exists());
    QVERIFY(QFile::exists(SingleInstance::serverName(folder)));
    const QStringList before = entries(folder);

    // The desktop's token of the new start is passed on; junk is not.
    qputenv("XDG_ACTIVATION_TOKEN", "kwin-42_abc");
    SingleInstance second(folder);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!second.claim());
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toByteArray(), QByteArray("kwin-42_abc"));
    qputenv("XDG_ACTIVATION_TOKEN", "two words");
    SingleInstance third(folder);
    QVERIFY(!third.claim());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).at(0).toByteArray(), QByteArray());
    // The later starts wrote nothing into the settings folder.
    QCOMPARE(entries(folder), before);
}

void TestSingleInstance::foldersAreSeparate()
{
    QTemporaryDir a, b;
    QVERIFY(SingleInstance::serverName(a.path()) != SingleInstance::serverName(b.path()));
    QCOMPARE(SingleInstance::serverName(a.path() + QStringLiteral("/")),
             SingleInstance::serverName(a.path()));
    SingleInstance first(a.path());
    SingleInstance other(b.path());
    QVERIFY(first.claim());
    QVERIFY(other.claim());
}

void TestSingleInstance::copyThatDiedLeavesNothingInTheWay()
{
    QTemporaryDir settings;
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // A copy that crashes leaves its socket and its lock file behind.
        auto *instance = new SingleInstance(settings.path());
        _exit(instance->claim() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(QFile::exists(SingleInstance::serverName(settings.path())));

    SingleInstance next(settings.path());
    QVERIFY(next.claim());
    SingleInstance after(settings.path());
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    QVERIFY(!after.claim());
    QCOMPARE(shown.size(), 1);
}

void TestSingleInstance::startingCopyThatDoesNotAnswerYet()
{
    // A copy that holds the lock but does not listen yet (it is starting up): the new start
    // still ends, within its time.
    QTemporaryDir settings;
    InstanceLock held(settings.path());
    QVERIFY(held.tryLock());
    SingleInstance second(settings.path());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!second.claim(400));
    QVERIFY(clock.elapsed() < 1500);
}

void TestSingleInstance::strangerOnTheSocketIsDropped()
{
    QTemporaryDir settings;
    SingleInstance first(settings.path());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    QVERIFY(first.claim());
    for (const QByteArray &junk : {QByteArray("hello\n"), QByteArray(4096, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::serverName(settings.path()));
        QVERIFY(socket.waitForConnected(2000));
        socket.write(junk);
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
    }
    QCOMPARE(shown.size(), 0);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
