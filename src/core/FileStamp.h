#pragma once

#include <QString>
#include <QtGlobal>

// What says that a file on disk is still the one that was read: its identity, size and
// modification time (to the nanosecond where the system keeps it).
struct FileStamp
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0; // status change: a chmod leaves the modification time alone
    qint64 changedNanoseconds = 0;

    static FileStamp of(const QString &path);

    friend bool operator==(const FileStamp &a, const FileStamp &b)
    {
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode
            && a.size == b.size && a.modifiedSeconds == b.modifiedSeconds
            && a.modifiedNanoseconds == b.modifiedNanoseconds
            && a.changedSeconds == b.changedSeconds && a.changedNanoseconds == b.changedNanoseconds;
    }
    friend bool operator!=(const FileStamp &a, const FileStamp &b) { return !(a == b); }
};
