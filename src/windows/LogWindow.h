#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class LineMonitorView;
class Links;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The log and serial debug assistant LogWindow: the block-switch command log, the bytes the
// serial port receives, and a send box for ASCII or hex text that goes to the serial port.
// It exists for the whole run and is shown without blocking the main window.
class LogWindow final : public QWidget
{
    Q_OBJECT
public:
    LogWindow(Links &links, QWidget *parent);

    // One line of the command log (block switching hands its command texts here).
    void appendLog(const QByteArray &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void showReceived(const QByteArray &bytes);
    void clearLog();
    void switchSendToAscii();
    void switchSendToHex();
    bool filterSendKey(QKeyEvent *event);
    void sendText();

    Links &m_links;
    QLabel *m_logCaption = nullptr;
    QPlainTextEdit *m_commandLog = nullptr;
    LineMonitorView *m_receivedView = nullptr;
    QPlainTextEdit *m_sendText = nullptr;
    QRadioButton *m_showAscii = nullptr;
    QRadioButton *m_showHex = nullptr;
    QRadioButton *m_sendAscii = nullptr;
    QRadioButton *m_sendHex = nullptr;
    QPushButton *m_sendButton = nullptr;
};
