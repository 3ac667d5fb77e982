// Any bytes: StrToHexText and back gives them again, and HexTextToStr of the same bytes read
// as hex text agrees with a second, independent reading of how digits make bytes (runs of
// digits read in pairs, a lone last digit a byte of its own; see readByRuns).

#include "HexText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "hex_fuzzer: %s\n", what);
        std::abort();
    }
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text falls into runs of digits; each run is read in pairs from its start, and a run of
// odd length ends with a one-digit byte.
QByteArray readByRuns(const QByteArray &text)
{
    QByteArray bytes;
    QByteArray run;
    auto endRun = [&] {
        qsizetype i = 0;
        for (; i + 1 < run.size(); i += 2)
            bytes.append(char(digitValue(run[i]) * 16 + digitValue(run[i + 1])));
        if (i < run.size())
            bytes.append(char(digitValue(run[i])));
        run.clear();
    };
    for (const char c : text) {
        if (digitValue(c) >= 0)
            run.append(c);
        else
            endRun();
    }
    endRun();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray text = StrToHexText(input);
    check(text.size() == (input.isEmpty() ? 0 : input.size() * 3 - 1), "hex text length");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ok = i % 3 == 2 ? c == ' ' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        check(ok, "hex text is not upper-case pairs separated by single blanks");
    }
    check(HexTextToStr(text) == input, "round trip");

    check(HexTextToStr(input) == readByRuns(input), "pairing of arbitrary text");
    return 0;
}
