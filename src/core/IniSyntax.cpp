#include "IniSyntax.h"

namespace IniSyntax {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isLeadByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

QByteArrayView trimmedFront(QByteArrayView text)
{
    qsizetype b = 0;
    while (b < text.size() && isBlank(text[b]))
        ++b;
    return text.sliced(b);
}

QByteArrayView trimmed(QByteArrayView text)
{
    text = trimmedFront(text);
    // A GBK trail byte is never a blank, so trimming from the back cannot split a character.
    qsizetype e = text.size();
    while (e > 0 && isBlank(text[e - 1]))
        --e;
    return text.first(e);
}

static char foldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool namesMatch(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    qsizetype i = 0;
    while (i < a.size()) {
        if (isLeadByte(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            i += 2;
        } else {
            if (foldAscii(a[i]) != foldAscii(b[i]))
                return false;
            ++i;
        }
    }
    return true;
}

qsizetype lineEndLength(QByteArrayView text, qsizetype pos)
{
    if (pos >= text.size())
        return 0;
    const char c = text[pos];
    if (c != '\r' && c != '\n')
        return 0;
    const char pair = c == '\r' ? '\n' : '\r';
    return (pos + 1 < text.size() && text[pos + 1] == pair) ? 2 : 1;
}

bool LineCursor::next(QByteArrayView *line, qsizetype *endLength)
{
    if (m_pos >= m_text.size())
        return false;
    const char *begin = m_text.data() + m_pos;
    const char *stop = m_text.data() + m_text.size();
    const char *p = begin;
    while (p != stop && *p != '\r' && *p != '\n')
        ++p;
    const qsizetype contentEnd = p - m_text.data();
    *line = m_text.sliced(m_pos, contentEnd - m_pos);
    *endLength = lineEndLength(m_text, contentEnd);
    m_pos = contentEnd + *endLength;
    return true;
}

// Position of the last ']' that is a character of its own, or -1.
static qsizetype lastClosingBracket(QByteArrayView text)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLeadByte(text[i]) && i + 1 < text.size())
            ++i;
        else if (text[i] == ']')
            found = i;
    }
    return found;
}

ParsedLine parseLine(QByteArrayView line)
{
    ParsedLine parsed;
    const QByteArrayView text = trimmedFront(line);
    if (text.startsWith('[')) {
        const QByteArrayView inner = text.sliced(1);
        const qsizetype close = lastClosingBracket(inner);
        if (close >= 0) {
            parsed.kind = LineKind::Header;
            parsed.name = trimmed(inner.first(close));
            return parsed;
        }
    }
    // '=' (0x3D) is below every GBK trail byte, so a plain byte search is safe.
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = trimmed(text.first(eq));
    parsed.value = text.sliced(eq + 1);
    return parsed;
}

QByteArray valueOf(QByteArrayView stored)
{
    QByteArrayView v = trimmed(stored);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    if (v.size() > maxValueLength) {
        qsizetype end = 0;
        while (end < v.size()) {
            const qsizetype unit = (isLeadByte(v[end]) && end + 1 < v.size()) ? 2 : 1;
            if (end + unit > maxValueLength)
                break;
            end += unit;
        }
        v = v.first(end);
    }
    return v.toByteArray();
}

} // namespace IniSyntax
