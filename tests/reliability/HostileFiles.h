#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Settings and plan files made to hurt: junk bytes, huge lines, many sections, numbers out
// of every range, other encodings. Deterministic, so that a failure can be run again.
namespace HostileFiles {

using Files = QMap<QString, QByteArray>; // file name -> bytes

inline constexpr int TenMiB = 10 * 1024 * 1024;

// How long the program may take to start on hostile files or to load one: the aim is one
// second, and the tests report the real time. A sanitizer build checks every byte that each of
// start-up's thousand whole-file reads touches, and runs far slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 TakeInLimitMs = 30000;
#else
inline constexpr qint64 TakeInLimitMs = 5000;
#endif

// GBK bytes of a text written with \n line ends, which become CR LF.
QByteArray ini(const QString &text);
QByteArray junk(int bytes, quint32 variant);
// Every integer key of Config and ConfigVGA, and the input count, set to `value`.
Files allIntegers(const QByteArray &value);
// UTF-16 with its byte-order mark.
QByteArray utf16(const QString &text, bool bigEndian);

} // namespace HostileFiles
