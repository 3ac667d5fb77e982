#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>

// A read-only view of received lines that may be megabytes long in all. Nothing is laid out:
// each paint draws only the lines in view and, with a fixed-pitch font, only the slice of each
// line that is in view, so the cost of a paint follows the window's size and not the data's.
// Hex lines keep the received bytes and make their hex text at paint time, a third of the
// memory of the text itself. Lines that come in fast reach the screen together, a frame at a
// time, so the cost of drawing does not grow with the number of receive events either.
class LineMonitorView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit LineMonitorView(QWidget *parent = nullptr);

    // One line showing the bytes as upper-case hex pairs separated by single spaces.
    void appendHex(const QByteArray &bytes);
    // Text as it is shown; CR, LF and CR LF inside it break the line as in a text box.
    void appendText(const QString &text);

    // Every line, joined by "\n".
    QString toPlainText() const;
    int lineCount() const { return int(m_lines.size()); }
    // The operator reads and copies here; nothing is typed in.
    bool isReadOnly() const { return true; }

    // The text of toPlainText() by character offsets, without building all of it: what a
    // screen reader asks for, often and in small pieces.
    qint64 characterCount() const { return m_textLength; }
    QString textRange(qint64 start, qint64 end) const;
    // The line that holds the character at `offset`, and where that line starts.
    int lineAtOffset(qint64 offset) const;
    qint64 lineStart(int line) const { return qint64(m_lineStarts[std::size_t(line)]); }
    void scrollToLine(int line);

    bool isAllSelected() const { return m_allSelected; }
    void selectAll();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Line
    {
        std::uint64_t start; // into m_bytes (hex) or m_chars (text)
        std::uint32_t length; // bytes or characters
        std::uint32_t cells; // width in character cells
        bool hex;
    };

    void appendTextLine(const QChar *chars, int count);
    void pushLine(const Line &line);
    void refresh();
    void updateScrollBars();
    QString lineText(const Line &line) const;
    // The part of a line from cell column `firstCell` on, at most `cellCount` cells, and the
    // column where the returned text starts (a wide character may start before `firstCell`).
    // For drawing, control characters become blanks.
    QString slice(const Line &line, int firstCell, int cellCount, int *startCell,
                  bool forDrawing) const;
    void copy() const;
    static std::uint32_t textLength(const Line &line);

    std::deque<Line> m_lines;
    // Where each line starts in toPlainText(), and that text's length.
    std::deque<std::uint64_t> m_lineStarts;
    qint64 m_textLength = 0;
    std::deque<char> m_bytes;
    std::deque<char16_t> m_chars;
    std::uint32_t m_widestLine = 0;
    bool m_allSelected = false;
    QTimer m_refresh;
};
