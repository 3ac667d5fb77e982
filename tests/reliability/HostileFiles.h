#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Settings and plan files made to hurt: junk bytes, huge lines, many sections, numbers out
// of every range, other encodings. Deterministic, so that a failure can be run again.
namespace HostileFiles {

using Files = QMap<QString, QByteArray>; // file name -> bytes

// GBK bytes of a text written with \n line ends, which become CR LF.
QByteArray ini(const QString &text);
QByteArray junk(int bytes, quint32 variant);
// Every integer key of Config and ConfigVGA, and the input count, set to `value`.
Files allIntegers(const QByteArray &value);
// UTF-16 with its byte-order mark.
QByteArray utf16(const QString &text, bool bigEndian);

} // namespace HostileFiles
