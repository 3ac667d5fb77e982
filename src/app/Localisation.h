#pragma once

#include <QString>
#include <QStringList>

#include <future>

class QCoreApplication;

// Qt's own texts (standard buttons, file dialogs, context menus) in Chinese like the rest of
// the program, and the check that a font can show them.
namespace Localisation {

class FontCheck;

// At start: Qt's translation from the folders below, and, where fonts are the system's
// business rather than the program's (not on Windows), the notice when `fonts` found none that
// shows Chinese.
void setUp(QCoreApplication &app, FontCheck &fonts);

// Where Qt's translation for zh_CN is looked for, in order: Qt's own translations folder, then
// the copies that come with the program (a "translations" folder beside the executable, as a
// portable or Windows set-up has it, and share/vantrelo/translations of an installation).
QStringList qtTranslationFolders(const QString &qtTranslationsPath, const QString &programFolder);

// Loads qtbase_zh_CN.qm from the first of `folders` that has it and installs it in the
// application; returns the file loaded, empty when none was found.
QString installQtTranslation(QCoreApplication &app, const QStringList &folders);

// Texts the check requires a font to show: a sample of the program's own.
QString sampleText();

// True when an installed font shows every character of `text`.
bool fontCoversText(const QString &text);

// Whether an installed font shows `text`, asked while the program goes on. Outside Windows the
// check runs on a thread of its own from construction on and needs no application object:
// started first thing, fontconfig reads its configuration and font cache (some 3 ms) while Qt
// connects to the display. Construction sets the locale from the environment first, as
// QApplication does. On Windows, where it asks Qt's font database, it runs in the first call
// of covered(), after the application exists.
class FontCheck
{
public:
    explicit FontCheck(const QString &text = sampleText());
    FontCheck(const FontCheck &) = delete;
    FontCheck &operator=(const FontCheck &) = delete;
    // Waits for the check, at the first call, and gives its answer.
    bool covered();

private:
    std::shared_future<bool> m_covered;
};

// The one line printed on standard error when no font shows the program's texts.
QString missingFontNotice();

} // namespace Localisation
