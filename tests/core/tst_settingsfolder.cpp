#include "FileBytes.h"
#include "IniFile.h"
#include "SettingsFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Which folder holds the settings files.
class TestSettingsFolder final : public QObject
{
    Q_OBJECT

private slots:
    void locate_data();
    void locate();
    void systemPrefix_data();
    void systemPrefix();
    void anotherUsersInstallIsNotUsed();
};

void TestSettingsFolder::locate_data()
{
    QTest::addColumn<QString>("program"); // relative to a temporary folder, or absolute
    QTest::addColumn<QString>("holds"); // a settings file placed there first, if any
    QTest::addColumn<bool>("useProgram");
    QTest::newRow("writable program folder") << QStringLiteral("prog") << QString() << true;
    QTest::newRow("program folder with Save")
        << QStringLiteral("prog") << QStringLiteral("Save") << true;
    QTest::newRow("program folder missing") << QStringLiteral("gone") << QString() << false;
    QTest::newRow("program path is a file") << QStringLiteral("afile") << QString() << false;
    // Nobody, not even root, can create files in /proc.
    QTest::newRow("unwritable program folder") << QStringLiteral("/proc") << QString() << false;
    // Installed: the user's folder, even for a user (root) who could write there.
    QTest::newRow("installed under /usr") << QStringLiteral("/usr/bin") << QString() << false;
}

void TestSettingsFolder::locate()
{
    QFETCH(QString, program);
    QFETCH(QString, holds);
    QFETCH(bool, useProgram);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("prog"));
    QFile file(dir.filePath(QStringLiteral("afile")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString programFolder = QDir::isAbsolutePath(program) ? program : dir.filePath(program);
    if (!holds.isEmpty()) {
        QFile settings(QDir(programFolder).filePath(holds));
        QVERIFY(settings.open(QIODevice::WriteOnly));
    }
    const QString user = dir.filePath(QStringLiteral("user/config/vantrelo"));

    const QString chosen = SettingsFolder::locate(programFolder, user);

    QCOMPARE(chosen, useProgram ? programFolder : user);
    QCOMPARE(QFileInfo(user).isDir(), !useProgram);
    // The writability probe leaves nothing behind.
    if (useProgram)
        QCOMPARE(QDir(programFolder).entryList(QDir::Files | QDir::Hidden),
                 holds.isEmpty() ? QStringList() : QStringList(holds));
}

void TestSettingsFolder::systemPrefix_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("system");
    QTest::newRow("/usr/bin") << QStringLiteral("/usr/bin") << true;
    QTest::newRow("/usr") << QStringLiteral("/usr") << true;
    QTest::newRow("/usr/local/bin/") << QStringLiteral("/usr/local/bin/") << true;
    QTest::newRow("/opt/vantrelo/bin") << QStringLiteral("/opt/vantrelo/bin") << true;
    QTest::newRow("/usr2/bin") << QStringLiteral("/usr2/bin") << false;
    QTest::newRow("/optical") << QStringLiteral("/optical") << false;
    QTest::newRow("/home/u/usr") << QStringLiteral("/home/u/usr") << false;
}

void TestSettingsFolder::systemPrefix()
{
    QFETCH(QString, folder);
    QFETCH(bool, system);
    QCOMPARE(SettingsFolder::isSystemPrefix(folder), system);
}

// A program folder that root owns and holds root's Config, run by two other users: neither
// reads that file nor tries to write there, and each keeps settings in a folder of their own
// that the other's settings never reach. Each user's run is this test, copied beside the
// folders and started with root's rights dropped to those of that user.
void TestSettingsFolder::anotherUsersInstallIsNotUsed()
{
#ifndef Q_OS_UNIX
    QSKIP("users and file owners as this test needs them are those of a Unix system");
#else
    if (::geteuid() != 0)
        QSKIP("this case runs the program as other users and needs root to do so");
    QTemporaryDir base;
    QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
    const QString program = base.filePath(QStringLiteral("prog"));
    QVERIFY(QDir().mkpath(program));
    QVERIFY(::chmod(QFile::encodeName(program).constData(), 0755) == 0);
    const QString config = QDir(program).filePath(QStringLiteral("Config"));
    const QByteArray rootsConfig = "[a]\r\nk=root\r\n";
    QVERIFY(writeFileBytes(config, rootsConfig));
    QVERIFY(::chmod(QFile::encodeName(config).constData(), 0644) == 0);
    const QString copy = base.filePath(QStringLiteral("tst_settingsfolder"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0755) == 0);

    // "nobody" and a user id without a name: two users who share nothing.
    const uid_t users[] = {65534, 65533};
    QStringList folders;
    for (const uid_t uid : users) {
        const QString home = base.filePath(QStringLiteral("home%1").arg(uid));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(::chown(QFile::encodeName(home).constData(), uid, uid) == 0);
        const QString user = QDir(home).filePath(QStringLiteral(".config/Vantrelo"));
        QProcess child;
        child.setChildProcessModifier([uid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
        child.start(copy, {QStringLiteral("--locate"), program, user});
        QVERIFY2(child.waitForFinished(30000), qPrintable(child.errorString()));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(), user);
        QVERIFY(QFileInfo(user).isDir());
        QCOMPARE(QFileInfo(user).ownerId(), uint(uid));
        folders << user;
    }
    // Each user's write went to that user's own file, and root's file is as root left it.
    for (int i = 0; i < folders.size(); ++i)
        QCOMPARE(IniFile(QDir(folders[i]).filePath(QStringLiteral("Config")))
                     .ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"),
                 QByteArray::number(users[i]));
    QCOMPARE(readFileBytes(config), rootsConfig);
    // Root's own run of the same folder is the portable case and stays as it was.
    QCOMPARE(SettingsFolder::locate(program, base.filePath(QStringLiteral("root-config"))),
             program);
#endif
}

int main(int argc, char **argv)
{
    // The program's side of anotherUsersInstallIsNotUsed: the folder it picks.
    if (argc == 4 && std::strcmp(argv[1], "--locate") == 0) {
        const QString chosen = SettingsFolder::locate(QString::fromLocal8Bit(argv[2]),
                                                      QString::fromLocal8Bit(argv[3]));
        std::printf("%s\n", qPrintable(chosen));
#ifdef Q_OS_UNIX
        // A change of this user's, kept where the program keeps it.
        try {
            IniFile(QDir(chosen).filePath(QStringLiteral("Config")))
                .WriteInteger(QStringLiteral("a"), QStringLiteral("k"), int(::getuid()));
        } catch (const std::exception &) {
            return 1;
        }
#endif
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestSettingsFolder test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingsfolder.moc"
