#pragma once

#include <QString>

// Where the three settings files live. A program installed in a system prefix (under /usr or
// /opt) always uses the user's configuration folder, so that each user keeps settings of their
// own and a file left in the program's folder by another user (root) is never read. Otherwise
// the program's own folder is used when the user can create files there or can write a
// settings file it holds (the portable set-up); any other folder is someone else's install,
// and the user's configuration folder is used.
namespace SettingsFolder {
QString locate(const QString &programFolder, const QString &userConfigFolder);
// True for /usr, /opt and every folder below them.
bool isSystemPrefix(const QString &folder);
} // namespace SettingsFolder
