// One running copy where the desktop has no hot keys to enforce it.
#include "InstanceLock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

// Set in a copy of this test program that is to take the lock in the named folder and then
// end without releasing it, as a copy that crashes does.
const char DeadCopyFolder[] = "VANTRELO_TEST_DEAD_COPY_FOLDER";

} // namespace

class TestInstanceLock final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondCopyIsRefused();
    void lockOfADeadCopyIsTakenOver();
    void unwritableFolder();
};

void TestInstanceLock::secondCopyIsRefused()
{
    QTemporaryDir dir;
    auto first = std::make_unique<InstanceLock>(dir.path());
    QVERIFY(first->tryLock());
    QVERIFY(QFile::exists(first->fileName()));
    QCOMPARE(QFileInfo(first->fileName()).absolutePath(), QDir(dir.path()).absolutePath());
    QVERIFY(first->tryLock()); // asking again keeps it

    InstanceLock second(dir.path());
    QVERIFY(!second.tryLock());

    first.reset();
    QVERIFY(second.tryLock());
}

void TestInstanceLock::lockOfADeadCopyIsTakenOver()
{
    QTemporaryDir dir;
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(DeadCopyFolder), dir.path());
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    copy.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(copy.waitForFinished(30000));
    QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.exitCode(), 0);

    InstanceLock lock(dir.path());
    QVERIFY(QFile::exists(lock.fileName()));
    QVERIFY(lock.tryLock());
}

void TestInstanceLock::unwritableFolder()
{
    // A folder where no lock file can be written must not pass for a running copy: the
    // program would end without a word.
    InstanceLock lock(QStringLiteral("/nonexistent/vantrelo-test"));
    QVERIFY(lock.tryLock());
    QVERIFY(!lock.isLocked());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString deadCopyFolder = qEnvironmentVariable(DeadCopyFolder);
    if (!deadCopyFolder.isEmpty()) {
        auto *lock = new InstanceLock(deadCopyFolder); // never destroyed: the lock stays
        std::_Exit(lock->tryLock() && lock->isLocked() ? 0 : 1);
    }
    TestInstanceLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_instancelock.moc"
