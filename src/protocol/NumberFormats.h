#pragma once

#include <QByteArray>

// Number formats of the switch command builder, also used wherever a number typed in a
// control is converted.

// Upper-case hex, at least two digits; a negative value as its 32-bit two's complement
// (eight digits, -1 gives FFFFFFFF).
QByteArray hex2(qint64 v);
// Decimal with a leading "-" when negative.
QByteArray dec(qint64 v);
// Strict conversion of the whole text: leading blanks, an optional sign, then decimal digits,
// or hex digits after "$", "x", "X", "0x" or "0X". Decimal must fit an int; hex is a 32-bit
// pattern ("$FFFFFFFF" is -1). Throws AppError("'<text>' is not a valid integer value").
int toInt(const QByteArray &text);
