#include "SettingsFolder.h"

#include <QDir>
#include <QFile>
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

// Opened for appending, which changes nothing in the file.
static bool holdsWritableSettings(const QString &folder)
{
    const QDir dir(folder);
    for (const char *name : {"Config", "ConfigVGA", "Save"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (file.exists() && file.open(QIODevice::WriteOnly | QIODevice::Append))
            return true;
    }
    return false;
}

bool isSystemPrefix(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    for (const QString &prefix : {QStringLiteral("/usr"), QStringLiteral("/opt")})
        if (path == prefix || path.startsWith(prefix + QLatin1Char('/')))
            return true;
    return false;
}

QString locate(const QString &programFolder, const QString &userConfigFolder)
{
    const QString program = QDir::cleanPath(programFolder);
    const QFileInfo info(program);
    // A link from elsewhere to an installed program is still the installed program.
    const QString real = info.canonicalFilePath();
    if (info.isDir() && !isSystemPrefix(program) && !isSystemPrefix(real)
        && (canCreateFiles(program) || holdsWritableSettings(program)))
        return program;
    const QString user = QDir::cleanPath(userConfigFolder);
    QDir().mkpath(user);
    return user;
}

} // namespace SettingsFolder
