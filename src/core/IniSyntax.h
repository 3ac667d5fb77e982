#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The line rules of the private-profile format on GBK text, shared by the reader and the
// writer so that both see the same sections, keys and values.
namespace IniSyntax {

// The longest value a read hands out, in bytes.
inline constexpr qsizetype maxValueLength = 2047;

// Space, tab, VT and FF; the full-width space A1 A1 is text.
bool isBlank(char c);
// A GBK lead byte: it and the byte after it are one character.
bool isLeadByte(char c);

QByteArrayView trimmed(QByteArrayView text);
QByteArrayView trimmedFront(QByteArrayView text);

// Case-insensitive for ASCII letters only; a GBK character is compared as one unit, so a
// trail byte that looks like a letter is never folded.
bool namesMatch(QByteArrayView a, QByteArrayView b);

// Bytes of the line end starting at pos: CR LF, LF CR, LF or CR; 0 when there is none.
qsizetype lineEndLength(QByteArrayView text, qsizetype pos);

// Walks the lines of a text; the last line may lack a line end, and a text that ends with a
// line end has no empty line after it.
class LineCursor final
{
public:
    explicit LineCursor(QByteArrayView text)
        : m_text(text)
    {
    }
    // The next line without its end, and the length of its end.
    bool next(QByteArrayView *line, qsizetype *endLength);
    // Like next(), but passes over every line whose first byte after blanks is not '[': the
    // lines that could be a section header.
    bool nextHeaderCandidate(QByteArrayView *line, qsizetype *endLength);

private:
    // Where the next byte c is at or after m_pos, or the text's size; *found keeps the answer.
    qsizetype nextOf(char c, qsizetype *found) const;

    static constexpr qsizetype npos = -1; // no such byte up to the end
    QByteArrayView m_text;
    qsizetype m_pos = 0;
    qsizetype m_nextCr = -2; // where the next CR, LF and '[' are; below m_pos: to be looked for
    qsizetype m_nextLf = -2;
    qsizetype m_nextBracket = -2;
};

enum class LineKind { Other, Header, Key };

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    QByteArrayView name; // section or key name, blanks removed
    QByteArrayView value; // the raw text after the first '=' of a key line
};

ParsedLine parseLine(QByteArrayView line);

// What a read returns for a stored value: blanks trimmed, one pair of enclosing quotes
// removed, cut to maxValueLength bytes on a character boundary.
QByteArray valueOf(QByteArrayView stored);

} // namespace IniSyntax
