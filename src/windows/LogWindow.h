#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QWidget>

class IdleGapFramer;
class LineMonitorView;
class Links;
class Prompts;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

// The log and serial debug assistant LogWindow: the block-switch command log, the bytes the
// serial port receives, and a send box for ASCII or hex text that goes to the serial port.
// Once built it exists for the rest of the run, and is shown without blocking the main
// window. A few extras stay off until the operator turns them on, so the window first looks
// and works as it always has: time stamps, framing of received data by an idle gap, keeping
// both columns in a file.
class LogWindow final : public QWidget
{
    Q_OBJECT
public:
    LogWindow(Links &links, Prompts &prompts, QWidget *parent);

    // One line of the command log (block switching hands its command texts here).
    void appendLog(const QByteArray &line);
    // One receive of the serial port. The window takes the port's receives from its
    // construction on; what came before is handed over through here.
    void appendReceived(const QByteArray &bytes);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    QWidget *buildReceivePanel();
    void showReceived(const QByteArray &bytes, const QDateTime &arrived);
    QString stampFor(const QDateTime &at) const;
    void setFraming(bool on);
    void saveLog();
    void clearLog();
    void switchSendToAscii();
    void switchSendToHex();
    bool filterSendKey(QKeyEvent *event);
    void sendText();

    Links &m_links;
    Prompts &m_prompts;
    QLabel *m_logCaption = nullptr;
    QPlainTextEdit *m_commandLog = nullptr;
    LineMonitorView *m_receivedView = nullptr;
    QPlainTextEdit *m_sendText = nullptr;
    QRadioButton *m_showAscii = nullptr;
    QRadioButton *m_showHex = nullptr;
    QRadioButton *m_sendAscii = nullptr;
    QRadioButton *m_sendHex = nullptr;
    QPushButton *m_sendButton = nullptr;
    QCheckBox *m_timeStamps = nullptr;
    QCheckBox *m_framing = nullptr;
    QSpinBox *m_frameGap = nullptr;
    QToolButton *m_saveLog = nullptr;
    QAction *m_saveAsGbk = nullptr;
    IdleGapFramer *m_framer = nullptr;
};
