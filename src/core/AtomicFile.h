#pragma once

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Replaces the file at `path` with `bytes` as one step: a temporary copy in the same folder,
// synced to the disk, renamed over the old file. false when the system refused any part of
// it; the old file is then unchanged.
bool replace(const QString &path, const QByteArray &bytes);

} // namespace AtomicFile
