#include "HexText.h"

#include "HexDigit.h"

QByteArray HexTextToStr(const QByteArray &text)
{
    QByteArray result;
    result.reserve(text.size() / 2 + 1);
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n) {
        while (p < n && hexDigitValue(text[p]) < 0)
            ++p;
        if (p >= n)
            break;
        const int high = hexDigitValue(text[p]);
        const int low = p + 1 < n ? hexDigitValue(text[p + 1]) : -1;
        // A digit without a partner is a byte of its own value; stepping two places also
        // steps over the separator that ended it.
        result.append(char(low < 0 ? high : high * 16 + low));
        p += 2;
    }
    return result;
}

QByteArray StrToHexText(const QByteArray &bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QByteArray result;
    if (bytes.isEmpty())
        return result;
    result.reserve(bytes.size() * 3 - 1);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            result.append(' ');
        const auto b = static_cast<unsigned char>(bytes[i]);
        result.append(digits[b >> 4]);
        result.append(digits[b & 0x0F]);
    }
    return result;
}
