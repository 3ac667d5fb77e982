// One running copy where the desktop has no hot keys to enforce it.
#include "InstanceLock.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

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
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        InstanceLock lock(dir.path());
        // A copy that crashes leaves its lock file behind.
        _exit(lock.tryLock() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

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

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
