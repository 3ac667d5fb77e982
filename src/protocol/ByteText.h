#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Bytes shown as text without losing one. GBK characters and printable ASCII stand as
// themselves; every other byte (a lead byte without its trail, a byte that maps to no
// character, or to one that does not map back to the same bytes) is written as ⟨XX⟩, its
// two upper-case hex digits between the brackets U+27E8 and U+27E9. GBK holds neither
// bracket, so such an escape never stands for a character that was received or typed.
namespace ByteText {

// For reading: control characters (CR and LF included) are kept as they are, so that a
// view can break lines at them.
QString toVisibleText(QByteArrayView bytes);

// For editing in a text box: CR LF is a line break ("\n"); every other control byte, tab
// aside, is escaped as well, so that fromEditableText() gives back exactly these bytes.
QString toEditableText(QByteArrayView bytes);

// The bytes of an edited text: "\n" is CR LF, ⟨XX⟩ is the byte XX (either case), all
// else is GBK (a character GBK cannot hold becomes '?').
QByteArray fromEditableText(QStringView text);

inline constexpr char16_t EscapeOpen = u'\u27E8';
inline constexpr char16_t EscapeClose = u'\u27E9';

} // namespace ByteText
