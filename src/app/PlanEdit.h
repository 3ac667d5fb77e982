#pragma once

#include "PlanText.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <algorithm>

class QMenu;

// A plain text editor over a PlanText, for plans of a hundred thousand lines: it lays out and
// paints only the lines in view, and the text is the one PlanText a run shares. It types,
// deletes, selects (mouse, Shift with the cursor keys, select all), cuts, copies, pastes,
// undoes and scrolls as a plain text edit does, with word moves (Ctrl+arrows, Ctrl+Backspace,
// Ctrl+Delete), a blinking cursor and, on X11, middle-click paste of the selection; no
// wrapping, one font.
class PlanEdit final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PlanEdit(QWidget *parent = nullptr);

    const PlanText &plan() const { return m_plan; }
    // Replaces the text; the undo history is cleared, the text is not modified, the cursor at
    // the start.
    void setPlainText(const QString &text);
    void setPlan(const PlanText &plan);
    QString toPlainText() const { return m_plan.text(); }
    void clear() { setPlainText(QString()); }
    // Inserts at the cursor, over the selection, as typing or pasting does.
    void insertPlainText(const QString &text);

    qsizetype cursorPosition() const { return m_cursor; }
    qsizetype selectionStart() const { return std::min(m_anchor, m_cursor); }
    qsizetype selectionEnd() const { return std::max(m_anchor, m_cursor); }
    void setCursorPosition(qsizetype pos, bool keepAnchor = false);
    QString selectedText() const;
    void selectAll();
    bool isUndoAvailable() const { return !m_undo.isEmpty(); }
    bool isRedoAvailable() const { return !m_redo.isEmpty(); }
    bool isModified() const { return m_modified; }
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // One change: `removed` at `pos` became `inserted`.
    struct Edit
    {
        qsizetype pos = 0;
        QString removed;
        QString inserted;
    };

    void replaceSelection(const QString &text, bool typed);
    void apply(const Edit &edit, bool forward);
    // Undo (from the undo list to the redo list) or redo (the other way).
    void step(QList<Edit> &from, QList<Edit> &to, bool forward);
    bool hasSelection() const { return m_anchor != m_cursor; }
    qsizetype positionAt(const QPoint &viewportPoint) const;
    void moveVertically(int lines, bool keepAnchor);
    // Where Ctrl+Right (forward) or Ctrl+Left goes from pos: the start of the next word, or
    // of the word the cursor is in or after; a line break counts as one step.
    qsizetype wordBoundary(qsizetype pos, bool forward) const;
    // Shows the cursor at once and blinks it at the desktop's rate while the editor has focus.
    void restartBlink();
    // Makes the selected text the X11 selection, for a middle-click paste elsewhere.
    void offerSelection() const;
    void ensureCursorVisible();
    void updateScrollBars();
    int lineHeight() const;

    PlanText m_plan;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    int m_column = -1; // the column kept by Up and Down
    bool m_modified = false;
    bool m_typing = false; // the last edit was typed and the next typed one joins it
    QList<Edit> m_undo;
    QList<Edit> m_redo;
    QBasicTimer m_blink;
    bool m_cursorShown = true;
};
