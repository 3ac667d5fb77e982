#pragma once

#include <QString>

// Where the three settings files live: the program's own folder when it is writable or
// already holds one of them (the portable set-up), otherwise the user's configuration folder.
namespace SettingsFolder {
QString locate(const QString &programFolder, const QString &userConfigFolder);
} // namespace SettingsFolder
