/*
 * Fills a stamp from the file's metadata without reading its content, so two stamps can be
 * compared to notice a change.
 */
#include "FileStamp.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDateTime>
#include <QFileInfo>
#else
#include <sys/stat.h>
#endif

FileStamp FileStamp::of(const QString &path)
{
    FileStamp s;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists())
        return s;
    s.exists = true;
    s.size = info.size();
    const QDateTime modified = info.lastModified().toUTC();
    s.modifiedSeconds = modified.toSecsSinceEpoch();
    // Only milliseconds are taken here: 250 ms becomes 250000000.
    s.modifiedNanoseconds = qint64(modified.time().msec()) * 1000000;
    // The creation time serves as the identity here; device and the status change stay 0.
    s.inode = quint64(info.birthTime().toMSecsSinceEpoch());
#else
    struct stat st;
    // On failure the default stamp goes back, so two stamps of a missing file compare equal.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedSeconds = qint64(st.st_mtim.tv_sec);
    s.modifiedNanoseconds = qint64(st.st_mtim.tv_nsec);
    s.changedSeconds = qint64(st.st_ctim.tv_sec);
    s.changedNanoseconds = qint64(st.st_ctim.tv_nsec);
#endif
    return s;
}
