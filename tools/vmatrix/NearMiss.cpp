/*
 * Gives a frame that was not understood a short key and a sentence about the command it resembles.
 * nearMissOf() goes through a fixed series of checks and the first that fits decides, so narrow
 * checks must stay ahead of the wider ones. Tests on raw bytes come first, and the text patterns
 * are tried only on printable ASCII. An empty result means that nothing came close.
 */
#include "NearMiss.h"

#include "Gbk.h"
#include "HexText.h"

#include <QRegularExpression>

namespace {

bool isPrintableAscii(const QByteArray &frame)
{
    for (char c : frame) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7E)
            return false;
    }
    return true;
}

NearMiss near(const char *key, const QByteArray &text)
{
    return {QByteArray(key), text};
}

// A route whose input is not a number: a name (GBK text), then "B", "V" or "A" and digits.
NearMiss namedInput(const QByteArray &frame)
{
    // Walks back over the trailing digits. For "DVDV12" i stops at 4, the letter is the "V" at
    // index 3 and the input part is "DVD".
    int i = int(frame.size());
    while (i > 0 && frame.at(i - 1) >= '0' && frame.at(i - 1) <= '9')
        --i;
    // Asks for at least one output digit, a mode letter and one byte or more before it. Testing i
    // < 2 first keeps at(i - 1) in range and makes sure that input.back() has a byte to return.
    if (i == frame.size() || i < 2 || !QByteArray("BVA").contains(frame.at(i - 1)))
        return {};
    const QByteArray input = frame.left(i - 1);
    const char last = input.back();
    // An input part that ends in a digit is left to the later checks, the plain number in "300V5"
    // among them.
    if (last >= '0' && last <= '9')
        return {};
    return near("input-not-a-number",
                "a route's input is a number, not \"" + Gbk::decode(input).toUtf8() + "\"");
}

} // namespace

NearMiss nearMissOf(const QByteArray &frame, bool hasTemplate)
{
    static const QRegularExpression edidAllCapitals(QStringLiteral("^EDID([0-9]{1,9})ALL\\.?$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression panel(QStringLiteral("^\\*HK([0-9]{2})$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));

    const QByteArray setId = HexTextToStr("44 45 56 41");
    // Stands before the line-end check, so a frame with this prefix is reported by its length even
    // if its last byte happens to be 0x0A or 0x0D. Four bytes alone give a count of 0.
    if (frame.startsWith(setId))
        return near("setid-length",
                    "the set-ID command is 44 45 56 41 and one ID byte, this has "
                        + QByteArray::number(frame.size() - setId.size()));
    // Must come before the printable test, which would call a text command with a trailing CR or
    // LF binary.
    if (frame.endsWith('\r') || frame.endsWith('\n'))
        return near("line-end", "ends in a line end; a command carries no terminator");
    // A scene recalls the text of the route record, which can be an input's display name.
    if (const NearMiss name = namedInput(frame); !name.isEmpty())
        return name;
    if (!isPrintableAscii(frame)) {
        // With a template loaded the advice to use one would be pointless, so there is no hint.
        if (hasTemplate)
            return {};
        return near("binary", "binary; a template command is understood with --template");
    }
    const QString text = QString::fromLatin1(frame);
    if (const auto m = edidAllCapitals.match(text);
        m.hasMatch() && !text.startsWith(QLatin1String("EDIDC"), Qt::CaseInsensitive)) {
        // "EDID3All" captures "3", and the hint then offers "EDIDC3All.".
        const QByteArray x = m.captured(1).toLatin1();
        return near("edid-all",
                    "the copy to every input is EDIDC<output>All., e.g. EDIDC" + x + "All.");
    }
    // Takes the remaining EDID texts, so it has to follow the more exact pattern above.
    if (text.startsWith(QLatin1String("EDID"), Qt::CaseInsensitive))
        return near("edid", "EDID commands are EDID<input>R<output>. and EDIDC<output>All.");
    // Checked before the search for "All" anywhere, which would match these frames too.
    if (text.endsWith(QLatin1String("All")))
        return near("all-without-period",
                    "ends in \"All\" without a period; \"All\" is understood only in "
                    "EDIDC<output>All.");
    if (text.contains(QLatin1String("All")))
        return near("all", "\"All\" is understood only in EDIDC<output>All.");
    // Two digits after "*HK" allow the hint to name the code; other "*HK" texts fall to the looser
    // test below.
    if (const auto m = panel.match(text); m.hasMatch())
        return near("panel-code",
                    "no front-panel key has the code " + m.captured(1).toLatin1()
                        + " (keys 00..15 and 20..25)");
    if (text.startsWith(QLatin1String("*HK")))
        return near("panel-code", "a panel code is *HK and two digits");
    if (digitsOnly.match(text).hasMatch())
        return near("no-mode-letter",
                    "digits only; a route has B, V or A between the input and the output");
    return {};
}
