#include "SettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Which folder holds the settings files.
class TstSettingsFolder final : public QObject
{
    Q_OBJECT

private slots:
    void locate_data();
    void locate();
};

void TstSettingsFolder::locate_data()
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
}

void TstSettingsFolder::locate()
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

QTEST_GUILESS_MAIN(TstSettingsFolder)
#include "tst_settingsfolder.moc"
