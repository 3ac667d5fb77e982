#include "Localisation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstdio>

#ifdef Q_OS_WIN
#include <QFontDatabase>
#include <QFontMetrics>
#else
#include <fontconfig/fontconfig.h>
#endif

namespace Localisation {

QStringList qtTranslationFolders(const QString &qtTranslationsPath, const QString &programFolder)
{
    const QDir program(programFolder);
    QStringList folders;
    if (!qtTranslationsPath.isEmpty())
        folders << qtTranslationsPath;
    folders << program.filePath(QStringLiteral("translations"))
            << QDir::cleanPath(program.filePath(QStringLiteral("../share/vantrelo/translations")));
    return folders;
}

QString installQtTranslation(QCoreApplication &app, const QStringList &folders)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const QString &folder : folders) {
        // Owned by the application: it must live as long as the texts it gives.
        auto *translator = new QTranslator(&app);
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator))
            return translator->filePath();
        delete translator;
    }
    return QString();
}

QString sampleText()
{
    // The captions of the main window's link panel and tabs, and of an error box.
    return QStringLiteral(
        "打开串口关闭串口矩阵控制模拟键盘通道巡检场景模式切换发码间隔时间确定是否");
}

#ifdef Q_OS_WIN
bool fontCoversText(const QString &text)
{
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString &family : families) {
        const QFontMetrics metrics {QFont(family)};
        bool all = true;
        for (const QChar c : text) {
            if (!metrics.inFont(c)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}
#else
bool fontCoversText(const QString &text)
{
    // Asked of fontconfig's cache, which Qt reads anyway: no font file is opened for the
    // check, and the window loads only the font it draws with.
    FcCharSet *wanted = FcCharSetCreate();
    for (const char32_t c : text.toUcs4())
        FcCharSetAddChar(wanted, c);
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcObjectSet *fields = FcObjectSetBuild(FC_FAMILY, static_cast<char *>(nullptr));
    FcFontSet *fonts = FcFontList(nullptr, pattern, fields);
    const bool covered = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    return covered;
}
#endif

QString missingFontNotice()
{
    return QStringLiteral("vantrelo: no installed font shows Chinese text, so every caption "
                          "would be a box; install a CJK font, e.g. the package fonts-wqy-zenhei "
                          "(or fonts-noto-cjk)");
}

#ifdef Q_OS_WIN
FontCheck::FontCheck(const QString &text)
    : m_covered(std::async(std::launch::deferred, fontCoversText, text))
{
}
#else
FontCheck::FontCheck(const QString &text)
{
    // QApplication sets the locale from the environment. Set here first, it does not change
    // while the check's thread reads fontconfig's files.
    std::setlocale(LC_ALL, "");
    m_covered = std::async(std::launch::async, fontCoversText, text).share();
}
#endif

bool FontCheck::covered()
{
    return m_covered.get();
}

void setUp(QCoreApplication &app, FontCheck &fonts)
{
    installQtTranslation(app,
                         qtTranslationFolders(QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                              QCoreApplication::applicationDirPath()));
#ifndef Q_OS_WIN
    if (!fonts.covered())
        std::fprintf(stderr, "%s\n", qPrintable(missingFontNotice()));
#else
    Q_UNUSED(fonts)
#endif
}

} // namespace Localisation
