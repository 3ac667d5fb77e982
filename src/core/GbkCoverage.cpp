#include "GbkCoverage.h"

#include "Gbk.h"

namespace Gbk {

// Each character on its own: it is held when it encodes to one or two bytes that decode back
// to it (one GBK cannot hold encodes as '?').
QString charactersNotHeld(const QString &text)
{
    QString missing;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype width
            = text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString c = text.sliced(i, width);
        i += width;
        const QByteArray bytes = encode(c);
        const bool held = bytes.size() <= 2 && decode(bytes) == c;
        if (!held && !missing.contains(c))
            missing += c;
    }
    return missing;
}

} // namespace Gbk
