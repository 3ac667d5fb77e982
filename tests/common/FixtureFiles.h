#pragma once

#include "FileBytes.h"
#include "Gbk.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Files with given bytes in a temporary folder, one new file per call, for tests that read
// settings files as they are found on disk.
class FixtureFiles final
{
public:
    QString withBytes(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1").arg(++m_files));
        if (!writeFileBytes(path, bytes))
            qFatal("cannot write fixture");
        return path;
    }

    // A path in the folder that no call has written.
    QString pathOf(const QString &name) const { return m_dir.filePath(name); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};

// The GBK bytes of a UTF-8 source literal.
inline QByteArray gbk(const char *utf8)
{
    return Gbk::encode(QString::fromUtf8(utf8));
}
