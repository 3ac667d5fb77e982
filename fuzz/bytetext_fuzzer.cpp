// Any bytes: their text for editing gives them back, and their text for reading holds every
// one of them, each either as the character it is part of or as its escape.

#include "ByteText.h"
#include "Gbk.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "bytetext_fuzzer: %s\n", what);
        std::abort();
    }
}

int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// An independent reading of the text for reading: an escape is its byte, every other
// character its GBK bytes on its own.
QByteArray readVisible(const QString &text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == ByteText::EscapeOpen) {
            check(i + 3 < text.size() && text[i + 3].unicode() == ByteText::EscapeClose,
                  "escape not closed");
            const int high = digitValue(text[i + 1].unicode());
            const int low = digitValue(text[i + 2].unicode());
            check(high >= 0 && low >= 0, "escape without two upper-case hex digits");
            bytes.append(char(high * 16 + low));
            i += 3;
            continue;
        }
        check(c != ByteText::EscapeClose, "closing bracket without an escape");
        check(c != 0xFFFD, "replacement character instead of an escape");
        const QByteArray one = Gbk::encode(QString(QChar(c)));
        check(one.size() >= 1 && one.size() <= 2, "character that GBK does not hold");
        bytes.append(one);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString editable = ByteText::toEditableText(input);
    for (const QChar c : editable)
        check(c.unicode() >= 0x20 || c == QLatin1Char('\n') || c == QLatin1Char('\t'),
              "control character in the text for editing");
    check(ByteText::fromEditableText(editable) == input, "round trip through the edited text");

    check(readVisible(ByteText::toVisibleText(input)) == input,
          "byte lost from the text for reading");
    return 0;
}
