#pragma once

#include <QByteArray>

// Hex text: bytes written as pairs of hexadecimal digits.
// Non-digits separate runs of digits; each run is read in pairs from its start, and the last
// digit of a run of odd length is a byte of its own value ("F2 1A3" gives F2 1A 03).
QByteArray HexTextToStr(const QByteArray &text);
// Upper-case pairs separated by single spaces; empty in, empty out.
QByteArray StrToHexText(const QByteArray &bytes);
