#include "AtomicFile.h"

#include <QSaveFile>

namespace AtomicFile {

bool replace(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a disk that is full refuses the bytes in write() itself. Buffered,
    // they would fail only in commit()'s flush, which Qt 6.4 does not count: the cut-short
    // copy would be renamed over the old file and the write reported as done. commit()
    // syncs the data to the disk before the rename.
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && file.write(bytes) == bytes.size() && file.error() == QFileDevice::NoError
        && file.commit();
}

} // namespace AtomicFile
