// The real executable on a Qt whose ICU opens no converter: it cannot convert GBK, so it must
// refuse to start with one clear message and exit code 1, and write nothing at all, neither
// in its own folder nor in the user's configuration folder.
#include "ProgramCopy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList everythingIn(const QString &path)
{
    QStringList found;
    const QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    for (const QFileInfo &fi : QDir(path).entryInfoList(filters)) {
        found << fi.fileName();
        if (fi.isDir())
            for (const QString &inner : everythingIn(fi.filePath()))
                found << fi.fileName() + u'/' + inner;
    }
    return found;
}

} // namespace

class TestWithoutGbk final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusesToStart_data();
    void refusesToStart();
};

void TestWithoutGbk::refusesToStart_data()
{
    QTest::addColumn<bool>("withoutConverters");
    QTest::newRow("with ICU's converters") << false;
    QTest::newRow("without them") << true;
}

void TestWithoutGbk::refusesToStart()
{
    QFETCH(bool, withoutConverters);
    QTemporaryDir programDir;
    QTemporaryDir home;
    const QString exe = copyProgram(QStringLiteral(VANTRELO_PATH), programDir);
    QVERIFY(!exe.isEmpty());

    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    if (withoutConverters) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_ICU_CONVERTERS_PATH));
        // A sanitizer build wants its runtime first; the preloaded library comes before it.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(exe, {});
    QVERIFY(program.waitForStarted());

    if (!withoutConverters) {
        // The same copy with the converters in place starts and writes into its own folder
        // (its lock file, at least): that is the folder checked below.
        const bool wrote
            = QTest::qWaitFor([&] { return everythingIn(programDir.path()).size() > 1; }, 20000);
        program.kill();
        QVERIFY(program.waitForFinished(5000));
        QVERIFY2(wrote, program.readAllStandardError().constData());
        return;
    }
    QVERIFY(program.waitForFinished(20000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(errors.contains(QStringLiteral("cannot convert GBK text")), qPrintable(errors));
    QCOMPARE(errors.count(u'\n'), 1); // one message, nothing else
    QCOMPARE(everythingIn(programDir.path()), QStringList {QStringLiteral("vantrelo")});
    QCOMPARE(everythingIn(home.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestWithoutGbk)
#include "tst_withoutgbk.moc"
