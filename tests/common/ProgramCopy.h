#pragma once

#include <QFile>
#include <QProcessEnvironment>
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

// This process's environment for a started copy of the program: the given Qt platform, UTF-8
// messages, and the given X display or none at all.
inline QProcessEnvironment programEnvironment(const QString &platform = QStringLiteral("offscreen"),
                                              const QString &display = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    if (display.isEmpty())
        env.remove(QStringLiteral("DISPLAY"));
    else
        env.insert(QStringLiteral("DISPLAY"), display);
    return env;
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
