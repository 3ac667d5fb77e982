#include "SettingsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace SettingsFolder {

// Asking the file system for permissions is unreliable (root, ACLs, read-only mounts);
// creating a file is the real test.
static bool canCreateFiles(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.vantrelo-probe-XXXXXX"));
    return probe.open();
}

static bool holdsSettings(const QString &folder)
{
    const QDir dir(folder);
    for (const char *name : {"Config", "ConfigVGA", "Save"})
        if (QFileInfo::exists(dir.filePath(QString::fromLatin1(name))))
            return true;
    return false;
}

QString locate(const QString &programFolder, const QString &userConfigFolder)
{
    const QString program = QDir::cleanPath(programFolder);
    if (QFileInfo(program).isDir() && (holdsSettings(program) || canCreateFiles(program)))
        return program;
    const QString user = QDir::cleanPath(userConfigFolder);
    QDir().mkpath(user);
    return user;
}

} // namespace SettingsFolder
