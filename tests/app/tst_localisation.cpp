// Qt's standard texts in Chinese from Qt's translations folder or the program's own copy, the
// notice when no font shows Chinese, and --help/--version without a display.

#include "Localisation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

QString qtFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QStringList buttonTexts(QDialogButtonBox::StandardButtons which)
{
    QDialogButtonBox box(which);
    QStringList texts;
    for (QDialogButtonBox::StandardButton b : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel,
                                               QDialogButtonBox::Yes, QDialogButtonBox::No}) {
        if (QPushButton *button = box.button(b))
            texts << button->text();
    }
    return texts;
}

// The real program, copied into a folder of its own so that its settings stay there.
struct ProgramCopy
{
    QTemporaryDir dir;
    QString path;
    bool make()
    {
        path = dir.filePath(QStringLiteral("vantrelo"));
        return dir.isValid() && QFile::copy(QStringLiteral(VANTRELO_PROGRAM), path);
    }
};

// Its standard error up to the notice that the desktop has no hot keys, which start-up prints
// after the font check (the offscreen platform has no global hot keys).
QByteArray stderrOfStart(const QProcessEnvironment &environment, const QString &program)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setWorkingDirectory(QFileInfo(program).absolutePath());
    p.start(program, {});
    QByteArray err;
    // The caller judges what arrived; a start that printed less shows in its checks.
    (void)QTest::qWaitFor(
        [&] {
            err += p.readAllStandardError();
            return err.contains("global hot keys") || p.state() == QProcess::NotRunning;
        },
        30000);
    p.kill();
    p.waitForFinished();
    return err + p.readAllStandardError();
}

} // namespace

class TestLocalisation final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void standardButtonsInChinese_data();
    void standardButtonsInChinese();
    void untranslatedWithoutAnyCopy();
    void fontCheck();
    void noFontNoticeAtStart();
    void informationWithoutDisplay_data();
    void informationWithoutDisplay();
};

void TestLocalisation::cleanup()
{
    // A translator removes itself from the application when it goes.
    qDeleteAll(qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly));
}

void TestLocalisation::standardButtonsInChinese_data()
{
    QTest::addColumn<bool>("fromQtFolder");
    QTest::newRow("Qt's translations folder") << true;
    // Qt's folder without the file: the copy that comes with the program is taken.
    QTest::newRow("the program's own copy") << false;
}

void TestLocalisation::standardButtonsInChinese()
{
    QFETCH(bool, fromQtFolder);
    const QString source = QDir(qtFolder()).filePath(QStringLiteral("qtbase_zh_CN.qm"));
    QVERIFY2(QFile::exists(source), "qt6-translations-l10n is not installed");

    QTemporaryDir emptyQtFolder;
    QTemporaryDir programFolder;
    QString expected = source;
    if (!fromQtFolder) {
        QVERIFY(QDir(programFolder.path()).mkpath(QStringLiteral("translations")));
        expected = programFolder.filePath(QStringLiteral("translations/qtbase_zh_CN.qm"));
        QVERIFY(QFile::copy(source, expected));
    }
    const QStringList folders = Localisation::qtTranslationFolders(
        fromQtFolder ? qtFolder() : emptyQtFolder.path(), programFolder.path());
    QCOMPARE(QFileInfo(Localisation::installQtTranslation(*qApp, folders)).canonicalFilePath(),
             QFileInfo(expected).canonicalFilePath());

    // The buttons of the message boxes and of the serial setup dialog.
    QCOMPARE(buttonTexts(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                         | QDialogButtonBox::No),
             (QStringList {QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("是(&Y)"),
                           QStringLiteral("否(&N)")}));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("警告！"), QStringLiteral("x"),
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    // A text the program sets itself is not touched.
    QPushButton own(QStringLiteral("打开串口"));
    QCOMPARE(own.text(), QStringLiteral("打开串口"));
}

void TestLocalisation::untranslatedWithoutAnyCopy()
{
    QTemporaryDir emptyQtFolder;
    QTemporaryDir programFolder;
    const QStringList folders
        = Localisation::qtTranslationFolders(emptyQtFolder.path(), programFolder.path());
    QCOMPARE(Localisation::installQtTranslation(*qApp, folders), QString());
    QVERIFY(qApp->findChildren<QTranslator *>().isEmpty());
    QCOMPARE(buttonTexts(QDialogButtonBox::Yes), QStringList {QStringLiteral("&Yes")});
}

void TestLocalisation::fontCheck()
{
    // The test machine has fonts-wqy-zenhei (scripts/install-deps).
    QVERIFY(Localisation::fontCoversText(Localisation::sampleText()));
    // A character no CJK font of the machine holds (a private-use code point).
    QVERIFY(!Localisation::fontCoversText(Localisation::sampleText() + QChar(0xE000)));
    // The same answers from the check that runs beside the start-up, asked twice.
    Localisation::FontCheck covered;
    Localisation::FontCheck uncovered(Localisation::sampleText() + QChar(0xE000));
    QVERIFY(covered.covered());
    QVERIFY(!uncovered.covered());
    QVERIFY(covered.covered());
}

void TestLocalisation::noFontNoticeAtStart()
{
    ProgramCopy copy;
    QVERIFY(copy.make());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QByteArray withFonts = stderrOfStart(env, copy.path);
    QVERIFY2(withFonts.contains("global hot keys"), withFonts.constData());
    QVERIFY2(!withFonts.contains("fonts-wqy-zenhei"), withFonts.constData());

    // Fontconfig on a folder without fonts: nothing can show the texts.
    QTemporaryDir fonts;
    QVERIFY(QDir(fonts.path()).mkpath(QStringLiteral("none")));
    QFile conf(fonts.filePath(QStringLiteral("fonts.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("<?xml version=\"1.0\"?><fontconfig><dir>" + fonts.filePath("none").toUtf8()
               + "</dir><cachedir>" + fonts.filePath("cache").toUtf8()
               + "</cachedir></fontconfig>\n");
    conf.close();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
    const QByteArray withoutFonts = stderrOfStart(env, copy.path);
    QByteArrayList notices;
    for (const QByteArray &line : withoutFonts.split('\n'))
        if (line.contains("fonts-wqy-zenhei"))
            notices << line;
    QCOMPARE(notices.size(), 1);
    QCOMPARE(QString::fromLocal8Bit(notices.first()), Localisation::missingFontNotice());
}

void TestLocalisation::informationWithoutDisplay_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("--help") << "--help" << QByteArray("Usage: vantrelo");
    QTest::newRow("-h") << "-h" << QByteArray("Usage: vantrelo");
    QTest::newRow("--version") << "--version" << QByteArray("vantrelo " VANTRELO_VERSION_TEXT "\n");
}

void TestLocalisation::informationWithoutDisplay()
{
    QFETCH(QString, argument);
    QFETCH(QByteArray, start);
    ProgramCopy copy;
    QVERIFY(copy.make());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(copy.path, {argument});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().startsWith(start));
    // Nothing was started: no settings were written beside the executable.
    QCOMPARE(QDir(copy.dir.path()).entryList(QDir::Files), QStringList {"vantrelo"});
}

QTEST_MAIN(TestLocalisation)
#include "tst_localisation.moc"
