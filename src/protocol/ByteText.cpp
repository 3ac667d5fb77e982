#include "ByteText.h"

#include "Gbk.h"
#include "HexDigit.h"

#include <array>
#include <vector>

namespace {

constexpr int LeadFirst = 0x81;
constexpr int LeadLast = 0xFE;
constexpr int TrailFirst = 0x40;
constexpr int TrailLast = 0xFE;
constexpr int TrailSpan = TrailLast - TrailFirst + 1;

bool isLead(unsigned char b)
{
    return b >= LeadFirst && b <= LeadLast;
}

bool isTrail(unsigned char b)
{
    return b >= TrailFirst && b <= TrailLast && b != 0x7F;
}

// Characters a reader cannot tell apart or a text box would change: private-use code
// points draw as empty boxes, and a text box hands back a no-break space as a blank and
// the two separators as line breaks.
bool showable(char16_t c)
{
    return c != 0xFFFD && !(c >= 0xE000 && c <= 0xF8FF) && c != 0x00A0 && c != 0x2028
        && c != 0x2029;
}

// What each byte above 0x7F and each lead/trail pair shows as; 0 where it is escaped.
// Built once: a conversion per pair is far too slow for a serial line at full speed.
class GbkTable
{
public:
    GbkTable()
        : m_pairs(std::size_t(LeadLast - LeadFirst + 1) * TrailSpan, 0)
    {
        auto entry = [&](QByteArrayView bytes) -> char16_t {
            // A lone lead byte reads as U+FFFD, which is not showable.
            const QString s = Gbk::decode(bytes);
            if (s.size() != 1 || !showable(s.at(0).unicode()))
                return 0;
            return Gbk::encode(s) == bytes ? s.at(0).unicode() : 0;
        };
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char one = char(b);
            m_single[std::size_t(b - 0x80)] = entry(QByteArrayView(&one, 1));
        }
        for (int lead = LeadFirst; lead <= LeadLast; ++lead) {
            for (int trail = TrailFirst; trail <= TrailLast; ++trail) {
                if (!isTrail((unsigned char)trail))
                    continue;
                const char pair[2] = {char(lead), char(trail)};
                m_pairs[index(lead, trail)] = entry(QByteArrayView(pair, 2));
            }
        }
    }

    char16_t single(unsigned char b) const { return m_single[std::size_t(b - 0x80)]; }
    char16_t pair(unsigned char lead, unsigned char trail) const
    {
        return m_pairs[index(lead, trail)];
    }

private:
    static std::size_t index(int lead, int trail)
    {
        return std::size_t(lead - LeadFirst) * TrailSpan + std::size_t(trail - TrailFirst);
    }

    std::array<char16_t, 128> m_single {};
    std::vector<char16_t> m_pairs;
};

const GbkTable &table()
{
    static const GbkTable t;
    return t;
}

void appendEscape(QString &out, unsigned char b)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += QChar(ByteText::EscapeOpen);
    out += QLatin1Char(digits[b >> 4]);
    out += QLatin1Char(digits[b & 15]);
    out += QChar(ByteText::EscapeClose);
}

QString convert(QByteArrayView bytes, bool editable)
{
    QString out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    const GbkTable *gbk = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            const bool control = b < 0x20 || b == 0x7F;
            if (!editable || !control || b == '\t') {
                out += QLatin1Char(char(b));
            } else if (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
                out += QLatin1Char('\n');
                ++i;
            } else {
                appendEscape(out, b);
            }
            continue;
        }
        if (!gbk)
            gbk = &table();
        if (isLead(b) && i + 1 < n) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            if (isTrail(trail)) {
                if (const char16_t c = gbk->pair(b, trail)) {
                    out += QChar(c);
                    ++i;
                    continue;
                }
            }
        }
        // A lead byte whose pair is no character stands alone; its partner is looked at
        // afresh, so an ASCII byte after it still shows as itself.
        if (const char16_t c = isLead(b) ? char16_t(0) : gbk->single(b))
            out += QChar(c);
        else
            appendEscape(out, b);
    }
    return out;
}

} // namespace

namespace ByteText {

QString toVisibleText(QByteArrayView bytes)
{
    // Most answers are plain ASCII: they need no look-up at all.
    return Gbk::isAscii(bytes) ? QString::fromLatin1(bytes) : convert(bytes, false);
}

QString toEditableText(QByteArrayView bytes)
{
    return convert(bytes, true);
}

QByteArray fromEditableText(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            out += Gbk::encode(text.sliced(runStart, end - runStart));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n') {
            flushRun(i);
            out += "\r\n";
            runStart = i + 1;
        } else if (c == EscapeOpen && i + 3 < n && text[i + 3].unicode() == EscapeClose
                   && text[i + 1].unicode() < 0x80 && text[i + 2].unicode() < 0x80
                   && hexDigitValue(char(text[i + 1].unicode())) >= 0
                   && hexDigitValue(char(text[i + 2].unicode())) >= 0) {
            flushRun(i);
            out += char(hexDigitValue(char(text[i + 1].unicode())) * 16
                        + hexDigitValue(char(text[i + 2].unicode())));
            i += 3;
            runStart = i + 1;
        }
    }
    flushRun(n);
    return out;
}

} // namespace ByteText
