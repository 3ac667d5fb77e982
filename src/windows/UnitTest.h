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

// The log and serial debug assistant TForm5: the block-switch command log, the bytes the
// serial port receives, and a send box for ASCII or hex text that goes to the serial port.
// It exists for the whole run and is shown without blocking the main window.
class TForm5 final : public QWidget
{
    Q_OBJECT
public:
    TForm5(Links &links, QWidget *parent);

    // One line of the command log (block switching hands its command texts here).
    void appendLog(const QByteArray &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void ComPort1RxChar(const QByteArray &bytes);
    void pnl1DblClick();
    void rb3Click();
    void rb4Click();
    bool mmo3KeyPress(QKeyEvent *event);
    void btn1Click();

    Links &m_links;
    QLabel *m_pnl1 = nullptr;
    QPlainTextEdit *m_mmo1 = nullptr;
    LineMonitorView *m_mmo2 = nullptr;
    QPlainTextEdit *m_mmo3 = nullptr;
    QRadioButton *m_rb1 = nullptr;
    QRadioButton *m_rb2 = nullptr;
    QRadioButton *m_rb3 = nullptr;
    QRadioButton *m_rb4 = nullptr;
    QPushButton *m_btn1 = nullptr;
};
