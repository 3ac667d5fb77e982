#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVector>

// The plan text in one piece: one QString whose lines are separated by LF, and the start of
// every 64th line. This is all a plan holds, whether shown, edited or run, however many lines
// it has; copies share the text until one of them changes it.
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

    const QString &text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }

    int textLineCount() const { return m_lineCount; }
    int planLineCount() const;
    // Text line `index` (from 0), without its break.
    QStringView line(int index) const;
    qsizetype lineStart(int index) const;
    // The text line that holds position `pos` (0..size()).
    int lineAt(qsizetype pos) const;
    // The text line with the most characters (the widest, in a fixed-pitch view).
    int longestLine() const { return m_longest; }

    // Replaces `length` characters at `pos` by `with` (line breaks made LF).
    void replace(qsizetype pos, qsizetype length, const QString &with);

    // The text of a plan file: every plan line in GBK, each ended by CR LF.
    QByteArray fileBytes() const;
    // The text of a plan file's bytes, as a load shows it: lines end at CR LF, CR or LF; a
    // final line break does not start another line.
    static QString fromFileBytes(const QByteArray &bytes);

    static QString normalised(const QString &text);

private:
    static constexpr int IndexStride = 64;
    void reindex();

    QString m_text;
    QVector<qsizetype> m_starts; // start of lines 0, 64, 128, ...
    int m_lineCount = 1;
    int m_longest = 0;
};
