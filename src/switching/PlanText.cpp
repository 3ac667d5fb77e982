/*
 * Holds a plan as one text with LF breaks, in one byte per character while every character fits
 * Latin-1 and in UTF-16 otherwise. Text comes in through the constructors, fromFileBytes() or
 * replace(), which turn CR LF and CR into LF and then rebuild the line index. That index stores
 * the start of every IndexStride-th line only; the line lookups jump to the nearest stored start
 * and scan for breaks from there. Positions count characters and line indexes start at 0.
 * fileBytes() turns the text back into GBK with CR LF breaks.
 */
#include "PlanText.h"

#include "Gbk.h"

#include <algorithm>
#include <cstring>

namespace {

bool isLatin1(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

// CR LF and a lone CR made LF, in bytes where CR and LF are bytes of their own.
QByteArray normalisedBytes(QByteArray bytes)
{
    if (!bytes.contains('\r'))
        return bytes;
    // Pairs go first: replacing lone CRs before them would turn each CR LF into two breaks.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    return bytes;
}

} // namespace

PlanText::PlanText()
{
    reindex();
}

PlanText::PlanText(const QString &text)
{
    setText(normalised(text));
}

PlanText::PlanText(const QList<QByteArray> &gbkLines)
{
    QByteArray text = gbkLines.join('\n');
    // A last line that is empty needs its own break to stay a line.
    if (!gbkLines.isEmpty() && gbkLines.last().isEmpty())
        text += '\n';
    setText(normalised(Gbk::decode(text)));
}

PlanText PlanText::fromFileBytes(const QByteArray &bytes)
{
    PlanText plan;
    // Plain ASCII reads the same in GBK and in Latin-1: it is kept as it is.
    QByteArray text = normalisedBytes(bytes);
    if (Gbk::isAscii(text)) {
        plan.m_latin1 = std::move(text);
    } else {
        const QString decoded = Gbk::decode(text);
        text.clear();
        plan.setText(decoded);
    }
    // One final break ends the last line; a break after an empty line keeps that line.
    const qsizetype n = plan.size();
    const auto charAt = [&plan](qsizetype i) {
        return plan.m_wide ? plan.m_utf16.at(i) : QChar(QLatin1Char(plan.m_latin1.at(i)));
    };
    // "a\n" becomes "a", while "a\n\n" stays whole and counts as two lines, the second one empty.
    if (n >= 2 && charAt(n - 1) == QLatin1Char('\n') && charAt(n - 2) != QLatin1Char('\n')) {
        if (plan.m_wide)
            plan.m_utf16.chop(1);
        else
            plan.m_latin1.chop(1);
    }
    // Needed in both branches: the ASCII one has not indexed yet, and the chop may have removed a
    // line.
    plan.reindex();
    return plan;
}

QString PlanText::normalised(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

void PlanText::setText(const QString &text)
{
    m_wide = !isLatin1(text);
    if (m_wide) {
        m_utf16 = text;
        m_latin1.clear();
    } else {
        m_latin1 = text.toLatin1();
        m_utf16.clear();
    }
    reindex();
}

QString PlanText::text() const
{
    return m_wide ? m_utf16 : QString::fromLatin1(m_latin1);
}

QString PlanText::mid(qsizetype pos, qsizetype length) const
{
    return m_wide ? m_utf16.mid(pos, length) : QString::fromLatin1(m_latin1.mid(pos, length));
}

// Without a further break the result is the text's size, so the last line ends there like any
// other.
qsizetype PlanText::nextBreak(qsizetype from) const
{
    if (m_wide) {
        const qsizetype at = m_utf16.indexOf(QLatin1Char('\n'), from);
        return at < 0 ? m_utf16.size() : at;
    }
    if (from >= m_latin1.size())
        return m_latin1.size();
    const void *at = std::memchr(m_latin1.constData() + from, '\n', size_t(m_latin1.size() - from));
    return at ? static_cast<const char *>(at) - m_latin1.constData() : m_latin1.size();
}

void PlanText::reindex()
{
    m_starts.clear();
    m_starts.append(0);
    m_lineCount = 1;
    m_longest = 0;
    // Starting below zero lets even an empty first line count; of equally long lines the first one
    // wins.
    qsizetype longest = -1;
    const qsizetype total = size();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = nextBreak(start);
        if (end - start > longest) {
            longest = end - start;
            m_longest = m_lineCount - 1;
        }
        if (end == total)
            break;
        start = end + 1;
        // m_lineCount is still the 0-based index of the line at start, so entry k of m_starts
        // belongs to line k * IndexStride.
        if (m_lineCount % IndexStride == 0)
            m_starts.append(start);
        ++m_lineCount;
    }
    m_starts.squeeze();
}

// The index counts an empty line after a final break, which is no plan line: "a\n" has two indexed
// lines but one plan line.
int PlanText::planLineCount() const
{
    const qsizetype total = size();
    if (total == 0)
        return 0;
    const bool endsWithBreak
        = m_wide ? m_utf16.endsWith(QLatin1Char('\n')) : m_latin1.endsWith('\n');
    return endsWithBreak ? m_lineCount - 1 : m_lineCount;
}

// The index must be below m_lineCount; past the last line the scan would run beyond the text.
qsizetype PlanText::lineStart(int index) const
{
    qsizetype pos = m_starts.at(index / IndexStride);
    for (int k = index % IndexStride; k > 0; --k)
        pos = nextBreak(pos) + 1;
    return pos;
}

qsizetype PlanText::lineLength(int index) const
{
    const qsizetype start = lineStart(index);
    return nextBreak(start) - start;
}

QString PlanText::line(int index) const
{
    const qsizetype start = lineStart(index);
    return mid(start, nextBreak(start) - start);
}

// A position on a break belongs to the line it ends, and one past the text to the last line.
int PlanText::lineAt(qsizetype pos) const
{
    // The last indexed line that starts at or before pos, then line by line.
    const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), pos);
    const qsizetype block = std::max<qsizetype>(0, (after - m_starts.cbegin()) - 1);
    int index = int(block) * IndexStride;
    qsizetype start = m_starts.at(block);
    while (index + 1 < m_lineCount) {
        const qsizetype next = nextBreak(start) + 1;
        if (next > pos)
            break;
        start = next;
        ++index;
    }
    return index;
}

void PlanText::replace(qsizetype pos, qsizetype length, const QString &with)
{
    const QString text = normalised(with);
    // One byte stands for one character, so pos and length stay valid after widening. Later edits
    // keep the text wide, even if they remove the last wide character.
    if (!m_wide && !isLatin1(text)) {
        m_utf16 = QString::fromLatin1(m_latin1);
        m_latin1.clear();
        m_wide = true;
    }
    if (m_wide)
        m_utf16.replace(pos, length, text);
    else
        m_latin1.replace(pos, length, text.toLatin1());
    reindex();
}

QByteArray PlanText::fileBytes() const
{
    // GBK keeps LF a byte of its own, so the breaks can be widened after the conversion.
    QByteArray out = !m_wide && Gbk::isAscii(m_latin1) ? m_latin1 : Gbk::encode(text());
    out.replace("\n", "\r\n");
    // A missing final break is added, so "a" and "a\n" give the same file; an empty plan gives an
    // empty one.
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += "\r\n";
    return out;
}
