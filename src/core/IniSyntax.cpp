#include "IniSyntax.h"

#include <cstring>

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
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f'))
        ++p;
    return text.sliced(p - text.data());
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

qsizetype LineCursor::nextOf(char c, qsizetype *found) const
{
    const bool passed = *found != npos && *found < m_pos;
    if (passed && m_pos >= m_text.size()) {
        *found = npos; // an empty text may have no data for memchr to look at
    } else if (passed) {
        const char *begin = m_text.data() + m_pos;
        const void *at = std::memchr(begin, c, size_t(m_text.size() - m_pos));
        *found = at ? m_pos + (static_cast<const char *>(at) - begin) : npos;
    }
    return *found == npos ? m_text.size() : *found;
}

bool LineCursor::next(QByteArrayView *line, qsizetype *endLength)
{
    if (m_pos >= m_text.size())
        return false;
    // memchr keeps a read of a file with very long lines fast (start-up reads hundreds of
    // keys, each from the whole file). The next CR and the next LF are each looked for once
    // and kept until the cursor has passed them, so a file of lone CRs stays linear too.
    const qsizetype contentEnd = qMin(nextOf('\r', &m_nextCr), nextOf('\n', &m_nextLf));
    *line = m_text.sliced(m_pos, contentEnd - m_pos);
    *endLength = lineEndLength(m_text, contentEnd);
    m_pos = contentEnd + *endLength;
    return true;
}

bool LineCursor::nextHeaderCandidate(QByteArrayView *line, qsizetype *endLength)
{
    const char *const text = m_text.data();
    for (;;) {
        const qsizetype bracket = nextOf('[', &m_nextBracket);
        if (bracket >= m_text.size()) {
            m_pos = m_text.size();
            return false;
        }
        // The '[' opens a line when only blanks stand between it and the line's start. A
        // GBK trail byte that is '[' has its lead byte before it, so it never does.
        qsizetype start = bracket;
        while (start > m_pos && isBlank(text[start - 1]))
            --start;
        if (start == m_pos || text[start - 1] == '\r' || text[start - 1] == '\n') {
            m_pos = start;
            return next(line, endLength);
        }
        // Not a header: go on from the start of the next line, which m_pos always is.
        m_pos = bracket + 1;
        if (!next(line, endLength))
            return false;
    }
}

// Position of the last ']' that is a character of its own, or -1. Plain pointers: every
// header of the file passes through here on every read.
static qsizetype lastClosingBracket(QByteArrayView text)
{
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *found = nullptr;
    for (const char *p = begin; p < end; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        if (u >= 0x81 && u <= 0xFE && p + 1 < end)
            ++p; // a GBK character: its trail byte may look like ']'
        else if (u == ']')
            found = p;
    }
    return found ? found - begin : -1;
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
