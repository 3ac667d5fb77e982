#pragma once

#include <QWidget>

class OperationProgress;
class QEvent;
class QLabel;
class QPushButton;

// The slim line beside the tabs that shows how far a block switch or a scene recall is
// ("已切换 3/16") with "停止" beside it. It is hidden while nothing runs. Esc in the window it
// belongs to stops the running operations too.
class ProgressLine final : public QWidget
{
    Q_OBJECT
public:
    ProgressLine(OperationProgress &progress, QWidget *parent);

    // Whether an input event that reaches a window while an operation holds the input is
    // one that stops it (Esc in this line's window, the pointer on "停止").
    bool isStopInput(QObject *receiver, QEvent *event) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showProgress();
    // Fixes the text's size to the widest count of `total` outputs, so that a new count
    // repaints the text and lays out nothing.
    void fitTextTo(int total);
    bool isEscapeInWindow(QObject *receiver, QEvent *event) const;

    OperationProgress &m_progress;
    QLabel *m_text;
    QPushButton *m_stop;
    int m_fittedTotal = -1;
};
