// hex2, dec and toInt: the number formats of the switch command builder.
#include "NumberFormats.h"

#include "AppError.h"
#include "HexDigit.h"

QByteArray hex2(qint64 v)
{
    if (v < 0) {
        // A negative channel (input "0" with "0为1") goes out as its 32-bit pattern.
        return QByteArray::number(quint32(v), 16).toUpper().rightJustified(8, '0');
    }
    return QByteArray::number(v, 16).toUpper().rightJustified(2, '0');
}

QByteArray dec(qint64 v)
{
    return QByteArray::number(v);
}

int toInt(const QByteArray &text)
{
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && text[p] == ' ')
        ++p;
    bool negative = false;
    if (p < n && (text[p] == '-' || text[p] == '+')) {
        negative = text[p] == '-';
        ++p;
    }
    bool hex = false;
    if (p < n && (text[p] == '$' || text[p] == 'x' || text[p] == 'X')) {
        hex = true;
        ++p;
    } else if (p + 1 < n && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
        hex = true;
        p += 2;
    }

    // Hex text is a 32-bit pattern: "$FFFFFFFF" is -1, which the checksum must accept because
    // the builder itself writes FFFFFFFF into a slot for input "0" with "0为1".
    const quint64 limit = hex ? (negative ? 0x80000000ull : 0xFFFFFFFFull)
                              : (negative ? 2147483648ull : 2147483647ull);
    const qsizetype firstDigit = p;
    quint64 magnitude = 0;
    for (; p < n; ++p) {
        int digit = -1;
        if (hex)
            digit = hexDigitValue(text[p]);
        else if (text[p] >= '0' && text[p] <= '9')
            digit = text[p] - '0';
        if (digit < 0)
            break;
        magnitude = magnitude * (hex ? 16 : 10) + quint64(digit);
        if (magnitude > limit)
            throw AppError(Messages::notAnInteger(text));
    }
    if (p == firstDigit || p != n)
        throw AppError(Messages::notAnInteger(text));

    quint32 bits = quint32(magnitude);
    if (negative)
        bits = 0u - bits;
    return qint32(bits);
}
