#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A copy of a built program in the test's folder, so that it finds its settings there; empty
// when the copy failed.
inline QString copyProgram(const QString &program, const QTemporaryDir &dir)
{
    const QString exe = dir.filePath(QStringLiteral("vantrelo"));
    if (!QFile::copy(program, exe))
        return {};
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    return exe;
}

// Where QSerialPort keeps the lock of a port on Linux: "/dev/pts/3" -> "/run/lock/LCK..pts_3".
inline QString serialLockFile(const QString &portPath)
{
    QString name = portPath;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/run/lock/LCK..") + name;
}
