#include "UnitTest.h"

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

TForm5::TForm5(Links &links, QWidget *parent)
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
    connect(&m_links, &Links::serialReceived, this, &TForm5::ComPort1RxChar);
}

void TForm5::buildLayout()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_pnl1 = new QLabel(QStringLiteral("中控指令"), this);
    m_pnl1->setObjectName(QStringLiteral("pnl1"));
    m_pnl1->setAlignment(Qt::AlignCenter);
    m_pnl1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_pnl1->setToolTip(QStringLiteral("双击清空"));
    m_pnl1->installEventFilter(this);
    m_mmo1 = makeMemo("mmo1", this);
    auto *grp1 = makeColumn("grp1", QString(), m_pnl1, m_mmo1, this);
    grp1->setFixedWidth(241);

    auto *pnl2 = new QFrame(this);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_rb1 = new QRadioButton(QStringLiteral("ASCII"), pnl2);
    m_rb1->setObjectName(QStringLiteral("rb1"));
    m_rb2 = new QRadioButton(QStringLiteral("HEX"), pnl2);
    m_rb2->setObjectName(QStringLiteral("rb2"));
    m_rb2->setChecked(true);
    auto *pnl2Layout = new QHBoxLayout(pnl2);
    pnl2Layout->addWidget(m_rb1);
    pnl2Layout->addWidget(m_rb2);
    pnl2Layout->addStretch(1);
    // Received data can run to megabytes in lines of thousands of characters: a view that
    // draws only what is in sight keeps the window answering while it comes in.
    m_mmo2 = new LineMonitorView(this);
    m_mmo2->setObjectName(QStringLiteral("mmo2"));
    auto *grp2 = makeColumn("grp2", QStringLiteral("指令反馈（串口调试助手）"), pnl2, m_mmo2, this);

    auto *pnl3 = new QFrame(this);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    pnl3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_btn1 = new QPushButton(QStringLiteral("发送"), pnl3);
    m_btn1->setObjectName(QStringLiteral("btn1"));
    m_rb3 = new QRadioButton(QStringLiteral("ASCII指令"), pnl3);
    m_rb3->setObjectName(QStringLiteral("rb3"));
    m_rb3->setChecked(true);
    m_rb4 = new QRadioButton(QStringLiteral("HEX指令"), pnl3);
    m_rb4->setObjectName(QStringLiteral("rb4"));
    m_btn1->setFixedWidth(56);
    auto *pnl3Layout = new QHBoxLayout(pnl3);
    pnl3Layout->setContentsMargins(6, 4, 4, 4);
    pnl3Layout->addWidget(m_btn1);
    pnl3Layout->addWidget(m_rb3);
    pnl3Layout->addWidget(m_rb4);
    pnl3Layout->addStretch(1);
    m_mmo3 = makeMemo("mmo3", this);
    m_mmo3->installEventFilter(this);
    auto *grp3 = makeColumn("grp3", QStringLiteral("指令发送（串口调试助手）"), pnl3, m_mmo3, this);
    grp3->setFixedWidth(244);

    row->addWidget(grp1);
    row->addWidget(grp2, 1);
    row->addWidget(grp3);

    // The two pairs sit in different panels, so each pair is exclusive on its own.
    connect(m_rb3, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rb3Click();
    });
    connect(m_rb4, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rb4Click();
    });
    connect(m_btn1, &QPushButton::clicked, this, &TForm5::btn1Click);
}

void TForm5::appendLog(const QByteArray &line)
{
    m_mmo1->appendPlainText(Gbk::decode(line));
}

void TForm5::ComPort1RxChar(const QByteArray &bytes)
{
    // ASCII shows the bytes as the program's own 8-bit text (GBK), nothing filtered; the view
    // breaks the line at the CRs and LFs in it. An append costs little and the view repaints
    // at most once a frame, so a fast stream needs no batching here.
    if (m_rb1->isChecked())
        m_mmo2->appendText(Gbk::decode(bytes));
    else
        m_mmo2->appendHex(bytes);
}

void TForm5::pnl1DblClick()
{
    m_mmo1->clear();
}

void TForm5::rb3Click()
{
    m_mmo3->setPlainText(bytesForMemo(HexTextToStr(Gbk::encode(m_mmo3->toPlainText()))));
}

void TForm5::rb4Click()
{
    m_mmo3->setPlainText(QString::fromLatin1(StrToHexText(memoBytes(m_mmo3))));
}

// True when the key is dropped. Keys that type nothing (arrows, Delete) always pass; X11
// gives Delete the text DEL, so it is let through by its key.
bool TForm5::mmo3KeyPress(QKeyEvent *event)
{
    if (!m_rb4->isChecked() || event->text().isEmpty() || event->key() == Qt::Key_Delete)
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
        QCoreApplication::sendEvent(m_mmo3, &upper);
        return true;
    }
    return true;
}

void TForm5::btn1Click()
{
    if (!m_links.isSerialOpen())
        return;
    const QByteArray bytes
        = m_rb4->isChecked() ? HexTextToStr(Gbk::encode(m_mmo3->toPlainText())) : memoBytes(m_mmo3);
    if (bytes.isEmpty())
        return;
    try {
        m_links.writeSerial(bytes);
    } catch (const AppError &) {
        // The port was open a moment ago, so the one failure left is the link's own loss,
        // which Links has already closed and reported.
    }
}

bool TForm5::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pnl1 && event->type() == QEvent::MouseButtonDblClick) {
        pnl1DblClick();
        return true;
    }
    if (watched == m_mmo3 && event->type() == QEvent::KeyPress)
        return mmo3KeyPress(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void TForm5::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        WindowPlacement::centreOnParent(this);
}
