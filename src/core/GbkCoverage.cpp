#include "GbkCoverage.h"

#include "Gbk.h"

namespace Gbk {

// Each character on its own: it is held when it encodes to one or two bytes that decode back
// to it. That also refuses the four-byte forms of GB18030, which is what encode() falls back
// to where the platform has no GBK converter.
QString charactersNotHeld(const QString &text)
{
    QString missing;
    QStringEncoder toGbk = encoder();
    QStringDecoder fromGbk = decoder();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype width
            = text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString c = text.sliced(i, width);
        i += width;
        const QByteArray bytes = toGbk.encode(c);
        const bool encoded = !toGbk.hasError();
        toGbk.resetState();
        const bool held = encoded && bytes.size() <= 2 && fromGbk.decode(bytes) == c;
        fromGbk.resetState();
        if (!held && !missing.contains(c))
            missing += c;
    }
    return missing;
}

} // namespace Gbk
