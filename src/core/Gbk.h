#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// All text the program stores or sends is GBK; widgets show QString. This is the one place
// where the two meet. On Windows the conversion is the system's code page 936; elsewhere it is
// Qt's ICU converter. A byte sequence that is not GBK decodes to U+FFFD; a character GBK cannot
// hold encodes as '?'. Nothing is dropped: a lead byte or a high surrogate at the very end
// converts too.
namespace Gbk {

// Whether this build can convert GBK at all (a Qt without ICU cannot, outside Windows).
bool available();
// The one message for a build without GBK: the program does not start, so that no settings
// file is ever written with empty or lost text.
QString unavailableNotice();
// Puts the notice where the user sees it: standard error, and on Windows a message box.
void reportUnavailable();

// Bytes below 0x80 only: GBK reads them as ASCII, byte for character, as Latin-1 does.
bool isAscii(QByteArrayView bytes);

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

} // namespace Gbk
