#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

// The plan text in one piece, and the start of every 64th line. This is all a plan holds,
// whether shown, edited or run, however many lines it has; copies share the text until one
// of them changes it. A text of Latin-1 characters only (every plan that is typed: digits,
// "," "." ">") is kept one byte a character, any other in UTF-16. Lines are separated by LF.
//
// Text lines are what the plan text shows: a text "a\nb\n" has three, the last one empty.
// Plan lines are what a line list of the text reads: a final line break does not start
// another line, so the same text has the plan lines "a" and "b".
class PlanText final
{
public:
    PlanText();
    // CR LF and a lone CR become LF.
    explicit PlanText(const QString &text);
    // The lines (GBK) as a loaded file gives them: shown one per text line, and a last line
    // that is empty keeps its own break.
    PlanText(const QList<QByteArray> &gbkLines); // NOLINT: a line list is a plan text
    // The text of a plan file's bytes (GBK), as a load shows it: lines end at CR LF, CR or
    // LF; a final line break does not start another line.
    static PlanText fromFileBytes(const QByteArray &bytes);

    QString text() const;
    qsizetype size() const { return m_wide ? m_utf16.size() : m_latin1.size(); }
    QString mid(qsizetype pos, qsizetype length) const;

    int textLineCount() const { return m_lineCount; }
    int planLineCount() const;
    // Text line `index` (from 0), without its break.
    QString line(int index) const;
    qsizetype lineLength(int index) const;
    qsizetype lineStart(int index) const;
    // The end of the line that starts at `start` (its LF, or size()): the next line starts
    // after it. Going through the lines this way costs one pass over the text.
    qsizetype lineEnd(qsizetype start) const { return nextBreak(start); }
    // The text line that holds position `pos` (0..size()).
    int lineAt(qsizetype pos) const;
    // The text line with the most characters (the widest, in a fixed-pitch view).
    int longestLine() const { return m_longest; }

    // Replaces `length` characters at `pos` by `with` (line breaks made LF).
    void replace(qsizetype pos, qsizetype length, const QString &with);

    // The text of a plan file: every plan line in GBK, each ended by CR LF.
    QByteArray fileBytes() const;

    static QString normalised(const QString &text);

private:
    static constexpr int IndexStride = 64;
    void setText(const QString &text);
    void reindex();
    qsizetype nextBreak(qsizetype from) const; // the LF at or after `from`, or size()

    bool m_wide = false;
    QByteArray m_latin1; // the text while it is Latin-1
    QString m_utf16; // the text once it is not
    QVector<qsizetype> m_starts; // start of lines 0, 64, 128, ...
    int m_lineCount = 1;
    int m_longest = 0;
};
