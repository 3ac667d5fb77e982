#pragma once

#include <QByteArray>

// Hex text: bytes written as pairs of hexadecimal digits.
// Non-digits are skipped, digits pair greedily, a lone digit is a byte of its own value.
QByteArray HexTextToStr(const QByteArray &text);
// Upper-case pairs separated by single spaces; empty in, empty out.
QByteArray StrToHexText(const QByteArray &bytes);
