#include "PlanText.h"

#include "Gbk.h"

PlanText::PlanText()
{
    reindex();
}

PlanText::PlanText(const QString &text)
    : m_text(normalised(text))
{
    reindex();
}

PlanText::PlanText(const QList<QByteArray> &gbkLines)
{
    QByteArray text = gbkLines.join('\n');
    // A last line that is empty needs its own break to stay a line.
    if (!gbkLines.isEmpty() && gbkLines.last().isEmpty())
        text += '\n';
    m_text = normalised(Gbk::decode(text));
    reindex();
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

QString PlanText::fromFileBytes(const QByteArray &bytes)
{
    QString text = normalised(Gbk::decode(bytes));
    // One final break ends the last line; a break after an empty line keeps that line.
    if (text.size() >= 2 && text.endsWith(QLatin1Char('\n'))
        && text.at(text.size() - 2) != QLatin1Char('\n'))
        text.chop(1);
    return text;
}

void PlanText::reindex()
{
    m_starts.clear();
    m_starts.append(0);
    m_lineCount = 1;
    m_longest = 0;
    qsizetype lineStart = 0;
    qsizetype longest = -1;
    const QChar *data = m_text.constData();
    const qsizetype size = m_text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && data[i] != QLatin1Char('\n'))
            continue;
        if (i - lineStart > longest) {
            longest = i - lineStart;
            m_longest = m_lineCount - 1;
        }
        if (i == size)
            break;
        lineStart = i + 1;
        if (m_lineCount % IndexStride == 0)
            m_starts.append(lineStart);
        ++m_lineCount;
    }
    m_starts.squeeze();
}

int PlanText::planLineCount() const
{
    if (m_text.isEmpty())
        return 0;
    return m_text.endsWith(QLatin1Char('\n')) ? m_lineCount - 1 : m_lineCount;
}

qsizetype PlanText::lineStart(int index) const
{
    qsizetype pos = m_starts.at(index / IndexStride);
    for (int k = index % IndexStride; k > 0; --k)
        pos = m_text.indexOf(QLatin1Char('\n'), pos) + 1;
    return pos;
}

QStringView PlanText::line(int index) const
{
    const qsizetype start = lineStart(index);
    qsizetype end = m_text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = m_text.size();
    return QStringView(m_text).mid(start, end - start);
}

int PlanText::lineAt(qsizetype pos) const
{
    // The last indexed line that starts at or before pos, then line by line.
    qsizetype lo = 0;
    qsizetype hi = m_starts.size() - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (m_starts.at(mid) <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    int index = int(lo) * IndexStride;
    qsizetype start = m_starts.at(lo);
    while (index + 1 < m_lineCount) {
        const qsizetype next = m_text.indexOf(QLatin1Char('\n'), start) + 1;
        if (next > pos)
            break;
        start = next;
        ++index;
    }
    return index;
}

void PlanText::replace(qsizetype pos, qsizetype length, const QString &with)
{
    m_text.replace(pos, length, normalised(with));
    reindex();
}

QByteArray PlanText::fileBytes() const
{
    // GBK keeps LF a byte of its own, so the breaks can be widened after the conversion.
    QByteArray out = Gbk::encode(m_text);
    out.replace("\n", "\r\n");
    if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n')))
        out += "\r\n";
    return out;
}
