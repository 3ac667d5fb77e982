#include "LogWindow.h"

#include "AppError.h"
#include "Gbk.h"
#include "HexText.h"
#include "LineMonitorView.h"
#include "Links.h"
#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int PanelHeight = 41;

QPlainTextEdit *makeMemo(const char *name, QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Undo history of a monitor that may take megabytes is memory nobody asked for.
    memo->setUndoRedoEnabled(false);
    return memo;
}

QGroupBox *makeColumn(const char *name, const QString &caption, QWidget *panel, QWidget *memo,
                      QWidget *parent)
{
    auto *group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    panel->setFixedHeight(PanelHeight);
    layout->addWidget(panel);
    layout->addWidget(memo, 1);
    return group;
}

// The box shows text; what is stored and sent is GBK, with CR LF between lines.
QByteArray memoBytes(const QPlainTextEdit *memo)
{
    QString text = memo->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return Gbk::encode(text);
}

QString bytesForMemo(const QByteArray &bytes)
{
    QString text = Gbk::decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace

LogWindow::LogWindow(Links &links, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_links(links)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("中控指令与串口调试助手（助手调试请在主控界面串口调试）"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    buildLayout();
    resize(932, 538);

    // Received data is shown while the window is hidden too.
    connect(&m_links, &Links::serialReceived, this, &LogWindow::showReceived);
}

void LogWindow::buildLayout()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_logCaption = new QLabel(QStringLiteral("中控指令"), this);
    m_logCaption->setObjectName(QStringLiteral("pnl1"));
    m_logCaption->setAlignment(Qt::AlignCenter);
    m_logCaption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_logCaption->setToolTip(QStringLiteral("双击清空"));
    m_logCaption->installEventFilter(this);
    m_commandLog = makeMemo("mmo1", this);
    auto *grp1 = makeColumn("grp1", QString(), m_logCaption, m_commandLog, this);
    grp1->setFixedWidth(241);

    auto *pnl2 = new QFrame(this);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_showAscii = new QRadioButton(QStringLiteral("ASCII"), pnl2);
    m_showAscii->setObjectName(QStringLiteral("rb1"));
    m_showHex = new QRadioButton(QStringLiteral("HEX"), pnl2);
    m_showHex->setObjectName(QStringLiteral("rb2"));
    m_showHex->setChecked(true);
    auto *pnl2Layout = new QHBoxLayout(pnl2);
    pnl2Layout->addWidget(m_showAscii);
    pnl2Layout->addWidget(m_showHex);
    pnl2Layout->addStretch(1);
    // Received data can run to megabytes in lines of thousands of characters: a view that
    // draws only what is in sight keeps the window answering while it comes in.
    m_receivedView = new LineMonitorView(this);
    m_receivedView->setObjectName(QStringLiteral("mmo2"));
    auto *grp2 = makeColumn("grp2", QStringLiteral("指令反馈（串口调试助手）"), pnl2,
                            m_receivedView, this);

    auto *pnl3 = new QFrame(this);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    pnl3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_sendButton = new QPushButton(QStringLiteral("发送"), pnl3);
    m_sendButton->setObjectName(QStringLiteral("btn1"));
    m_sendAscii = new QRadioButton(QStringLiteral("ASCII指令"), pnl3);
    m_sendAscii->setObjectName(QStringLiteral("rb3"));
    m_sendAscii->setChecked(true);
    m_sendHex = new QRadioButton(QStringLiteral("HEX指令"), pnl3);
    m_sendHex->setObjectName(QStringLiteral("rb4"));
    m_sendButton->setFixedWidth(56);
    auto *pnl3Layout = new QHBoxLayout(pnl3);
    pnl3Layout->setContentsMargins(6, 4, 4, 4);
    pnl3Layout->addWidget(m_sendButton);
    pnl3Layout->addWidget(m_sendAscii);
    pnl3Layout->addWidget(m_sendHex);
    pnl3Layout->addStretch(1);
    m_sendText = makeMemo("mmo3", this);
    m_sendText->installEventFilter(this);
    auto *grp3
        = makeColumn("grp3", QStringLiteral("指令发送（串口调试助手）"), pnl3, m_sendText, this);
    grp3->setFixedWidth(244);

    row->addWidget(grp1);
    row->addWidget(grp2, 1);
    row->addWidget(grp3);

    // The two pairs sit in different panels, so each pair is exclusive on its own.
    connect(m_sendAscii, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            switchSendToAscii();
    });
    connect(m_sendHex, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            switchSendToHex();
    });
    connect(m_sendButton, &QPushButton::clicked, this, &LogWindow::sendText);
}

void LogWindow::appendLog(const QByteArray &line)
{
    m_commandLog->appendPlainText(Gbk::decode(line));
}

void LogWindow::showReceived(const QByteArray &bytes)
{
    // ASCII shows the bytes as the program's own 8-bit text (GBK), nothing filtered; the view
    // breaks the line at the CRs and LFs in it. An append costs little and the view repaints
    // at most once a frame, so a fast stream needs no batching here.
    if (m_showAscii->isChecked())
        m_receivedView->appendText(Gbk::decode(bytes));
    else
        m_receivedView->appendHex(bytes);
}

void LogWindow::clearLog()
{
    m_commandLog->clear();
}

void LogWindow::switchSendToAscii()
{
    m_sendText->setPlainText(bytesForMemo(HexTextToStr(Gbk::encode(m_sendText->toPlainText()))));
}

void LogWindow::switchSendToHex()
{
    m_sendText->setPlainText(QString::fromLatin1(StrToHexText(memoBytes(m_sendText))));
}

// True when the key is dropped. Keys that type nothing (arrows, Delete) always pass; X11
// gives Delete the text DEL, so it is let through by its key.
bool LogWindow::filterSendKey(QKeyEvent *event)
{
    if (!m_sendHex->isChecked() || event->text().isEmpty() || event->key() == Qt::Key_Delete)
        return false;
    // Copying and selecting change nothing in the box.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll))
        return false;
    const QChar c = event->text().at(0);
    const ushort u = c.unicode();
    if (u == 8 || u == 13 || u == 27 || u == ' ' || (u >= '0' && u <= '9')
        || (u >= 'A' && u <= 'F'))
        return false;
    if (u >= 'a' && u <= 'f') {
        // The box itself types the capital letter, as if that key had been pressed.
        QKeyEvent upper(QEvent::KeyPress, event->key(), event->modifiers(),
                        QString(QChar(u - 'a' + 'A')), event->isAutoRepeat());
        QCoreApplication::sendEvent(m_sendText, &upper);
        return true;
    }
    return true;
}

void LogWindow::sendText()
{
    if (!m_links.isSerialOpen())
        return;
    const QByteArray bytes = m_sendHex->isChecked()
        ? HexTextToStr(Gbk::encode(m_sendText->toPlainText()))
        : memoBytes(m_sendText);
    if (bytes.isEmpty())
        return;
    try {
        m_links.writeSerial(bytes);
    } catch (const AppError &) {
        // The port was open a moment ago, so the one failure left is the link's own loss,
        // which Links has already closed and reported.
    }
}

bool LogWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_logCaption && event->type() == QEvent::MouseButtonDblClick) {
        clearLog();
        return true;
    }
    if (watched == m_sendText && event->type() == QEvent::KeyPress)
        return filterSendKey(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void LogWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        WindowPlacement::centreOnParent(this);
}
