#include "LogWindow.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "ByteText.h"
#include "Gbk.h"
#include "Guard.h"
#include "HexText.h"
#include "IdleGapFramer.h"
#include "LineMonitorView.h"
#include "Links.h"
#include "Prompts.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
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

// The box is a view of the bytes that "发送" writes: line breaks are CR LF, and bytes that are
// no character of their own stand as escapes, so switching forms never loses or adds one.
QByteArray memoBytes(const QPlainTextEdit *memo)
{
    return ByteText::fromEditableText(memo->toPlainText());
}

QString bytesForMemo(const QByteArray &bytes)
{
    return ByteText::toEditableText(bytes);
}

FileDialogSpec logDialog()
{
    return {QStringLiteral("文本文件(*.txt)|*.txt"), QStringLiteral("日志"), QStringLiteral("txt"),
            QStringLiteral(".")};
}

} // namespace

LogWindow::LogWindow(Links &links, Prompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_links(links)
    , m_prompts(prompts)
    , m_framer(new IdleGapFramer(this))
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("中控指令与串口调试助手（助手调试请在主控界面串口调试）"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    buildLayout();
    resize(932, 538);

    // Received data is shown while the window is hidden too.
    connect(&m_links, &Links::serialReceived, this, &LogWindow::appendReceived);
    connect(m_framer, &IdleGapFramer::frameReady, this, &LogWindow::showReceived);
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
    auto *logColumn = makeColumn("grp1", QString(), m_logCaption, m_commandLog, this);
    logColumn->setFixedWidth(241);

    QWidget *receiveOptions = buildReceivePanel();
    // Received data can run to megabytes in lines of thousands of characters: a view that
    // draws only what is in sight keeps the window answering while it comes in.
    m_receivedView = new LineMonitorView(this);
    m_receivedView->setObjectName(QStringLiteral("mmo2"));
    m_receivedView->setAccessibleName(QStringLiteral("指令反馈"));
    auto *receiveColumn = makeColumn("grp2", QStringLiteral("指令反馈（串口调试助手）"),
                                     receiveOptions, m_receivedView, this);

    auto *sendOptions = new QFrame(this);
    sendOptions->setObjectName(QStringLiteral("pnl3"));
    sendOptions->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_sendButton = new QPushButton(QStringLiteral("发送"), sendOptions);
    m_sendButton->setObjectName(QStringLiteral("btn1"));
    m_sendAscii = new QRadioButton(QStringLiteral("ASCII指令"), sendOptions);
    m_sendAscii->setObjectName(QStringLiteral("rb3"));
    m_sendAscii->setChecked(true);
    m_sendHex = new QRadioButton(QStringLiteral("HEX指令"), sendOptions);
    m_sendHex->setObjectName(QStringLiteral("rb4"));
    m_sendButton->setFixedWidth(56);
    auto *sendOptionsLayout = new QHBoxLayout(sendOptions);
    sendOptionsLayout->setContentsMargins(6, 4, 4, 4);
    sendOptionsLayout->addWidget(m_sendButton);
    sendOptionsLayout->addWidget(m_sendAscii);
    sendOptionsLayout->addWidget(m_sendHex);
    sendOptionsLayout->addStretch(1);
    m_sendText = makeMemo("mmo3", this);
    m_sendText->installEventFilter(this);
    auto *sendColumn = makeColumn("grp3", QStringLiteral("指令发送（串口调试助手）"), sendOptions,
                                  m_sendText, this);
    sendColumn->setFixedWidth(244);

    row->addWidget(logColumn);
    row->addWidget(receiveColumn, 1);
    row->addWidget(sendColumn);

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

QWidget *LogWindow::buildReceivePanel()
{
    auto *receiveOptions = new QFrame(this);
    receiveOptions->setObjectName(QStringLiteral("pnl2"));
    receiveOptions->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_showAscii = new QRadioButton(QStringLiteral("ASCII"), receiveOptions);
    m_showAscii->setObjectName(QStringLiteral("rb1"));
    m_showHex = new QRadioButton(QStringLiteral("HEX"), receiveOptions);
    m_showHex->setObjectName(QStringLiteral("rb2"));
    m_showHex->setChecked(true);

    // The extras sit at the panel's far end, behind ASCII and HEX, which keep their place.
    m_timeStamps = new QCheckBox(QStringLiteral("时间戳"), receiveOptions);
    m_timeStamps->setObjectName(QStringLiteral("CheckTimeStamp"));
    m_timeStamps->setToolTip(QStringLiteral("在每行指令和反馈前加上时间（时:分:秒.毫秒）"));
    m_framing = new QCheckBox(QStringLiteral("分帧"), receiveOptions);
    m_framing->setObjectName(QStringLiteral("CheckFrameGap"));
    m_framing->setToolTip(QStringLiteral("数据停顿达到间隔时才结束一行，而不是每次接收一行"));
    m_frameGap = new QSpinBox(receiveOptions);
    m_frameGap->setObjectName(QStringLiteral("SpinFrameGap"));
    m_frameGap->setRange(1, 10000);
    m_frameGap->setValue(m_framer->gapMs());
    m_frameGap->setSuffix(QStringLiteral("ms"));
    m_frameGap->setEnabled(false);
    m_saveLog = new QToolButton(receiveOptions);
    m_saveLog->setObjectName(QStringLiteral("BtnSaveLog"));
    m_saveLog->setText(QStringLiteral("保存日志…"));
    m_saveLog->setPopupMode(QToolButton::MenuButtonPopup);
    auto *saveMenu = new QMenu(m_saveLog);
    m_saveAsGbk = saveMenu->addAction(QStringLiteral("以GBK编码保存"));
    m_saveAsGbk->setObjectName(QStringLiteral("ActSaveLogGbk"));
    m_saveAsGbk->setCheckable(true);
    m_saveLog->setMenu(saveMenu);

    auto *layout = new QHBoxLayout(receiveOptions);
    layout->addWidget(m_showAscii);
    layout->addWidget(m_showHex);
    layout->addStretch(1);
    layout->addWidget(m_timeStamps);
    layout->addWidget(m_framing);
    layout->addWidget(m_frameGap);
    layout->addWidget(m_saveLog);

    connect(m_framing, &QCheckBox::toggled, this, &LogWindow::setFraming);
    connect(m_frameGap, &QSpinBox::valueChanged, m_framer, &IdleGapFramer::setGapMs);
    connect(m_saveLog, &QToolButton::clicked, this,
            [this] { guarded(m_prompts, [&] { saveLog(); }); });
    return receiveOptions;
}

void LogWindow::appendLog(const QByteArray &line)
{
    m_commandLog->appendPlainText(stampFor(QDateTime::currentDateTime()) + Gbk::decode(line));
}

QString LogWindow::stampFor(const QDateTime &at) const
{
    if (!m_timeStamps->isChecked())
        return QString();
    return QLatin1Char('[') + at.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1String("] ");
}

void LogWindow::appendReceived(const QByteArray &bytes)
{
    if (m_framing->isChecked())
        m_framer->push(bytes);
    else
        showReceived(bytes, QDateTime::currentDateTime());
}

void LogWindow::setFraming(bool on)
{
    m_frameGap->setEnabled(on);
    // Bytes gathered so far are shown, not kept back until framing comes on again.
    if (!on)
        m_framer->flush();
}

void LogWindow::showReceived(const QByteArray &bytes, const QDateTime &arrived)
{
    // ASCII shows the bytes as the program's own 8-bit text (GBK), control characters kept;
    // the view breaks the line at the CRs and LFs in it. A byte that is no character of its
    // own (a lead byte whose trail came in another event, say) is shown as its escape. An
    // append costs little and the view repaints at most once a frame, so a fast stream needs
    // no batching here.
    const QString stamp = stampFor(arrived);
    if (m_showAscii->isChecked())
        m_receivedView->appendText(stamp + ByteText::toVisibleText(bytes));
    else if (stamp.isEmpty())
        m_receivedView->appendHex(bytes);
    else
        m_receivedView->appendText(stamp + QString::fromLatin1(StrToHexText(bytes)));
}

// Both columns as they are shown, the command log first, with CR LF line ends.
void LogWindow::saveLog()
{
    const QString path = m_prompts.saveFile(logDialog());
    if (path.isEmpty())
        return;
    QString text = QStringLiteral("中控指令\n") + m_commandLog->toPlainText()
        + QStringLiteral("\n\n指令反馈（串口调试助手）\n") + m_receivedView->toPlainText()
        + QLatin1Char('\n');
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QByteArray bytes;
    if (m_saveAsGbk->isChecked()) {
        // GBK holds no escape brackets; plain ones keep the escaped bytes readable.
        text.replace(QChar(ByteText::EscapeOpen), QLatin1Char('<'));
        text.replace(QChar(ByteText::EscapeClose), QLatin1Char('>'));
        bytes = Gbk::encode(text);
    } else {
        bytes = text.toUtf8();
    }
    if (!AtomicFile::replace(path, bytes))
        throw AppError(Messages::unableToWrite(path));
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
