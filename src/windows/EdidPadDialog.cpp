/*
 * Builds a fixed-size key pad whose send button doubles as the command buffer: character keys
 * append to its caption, and a press encodes that caption as GBK and hands it to Links.
 * IdleCaption marks the state in which nothing has been composed, so appendKey, sendCommand and
 * the constructor's layout all depend on the same constant. INITSYS bypasses the buffer and goes
 * out directly after a yes/no prompt. Both sending paths run inside guarded().
 */
#include "EdidPadDialog.h"

#include "Gbk.h"
#include "Guard.h"
#include "Links.h"
#include "Prompts.h"
#include "WindowPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {

const QString IdleCaption = QStringLiteral("发送设置EDID数据");

constexpr int KeyWidth = 65;
constexpr int KeyHeight = 49;
constexpr int TopKeyHeight = 57;
constexpr int Pitch = KeyWidth + 7; // btn16 spans four keys: 4 × 65 + 3 × 7 = 281
// Centres the five-key row: 5 × 65 + 4 × 7 = 353, and (397 - 353) / 2 leaves 22 on either side.
// The 397 must match the width given to setFixedSize.
constexpr int Left = (397 - (5 * KeyWidth + 4 * 7)) / 2;
constexpr int Top = 14;
constexpr int RowGap = 8;

// One pad key. The caption is both the label and the exact text added to the command, so changing
// it changes what is sent. Captions are read as Latin-1.
struct Key
{
    const char *name;
    const char *caption;
    int row; // 1..3 below the send row
    int column; // 1..5
};

// The pad as it stands; the control numbers do not follow the captions everywhere.
const Key Keys[] = {
    {"btn1", "1", 1, 1},    {"btn2", "2", 1, 2},  {"btn4", "3", 1, 3},      {"btn3", "4", 1, 4},
    {"btn5", "5", 1, 5},    {"btn6", "6", 2, 1},  {"btn7", "7", 2, 2},      {"btn9", "8", 2, 3},
    {"btn8", "9", 2, 4},    {"btn10", "0", 2, 5}, {"btn11", "EDID", 3, 1},  {"btn12", "R", 3, 2},
    {"btn14", "ALL", 3, 3}, {"btn13", ".", 3, 4}, {"btn15", "CLEAR", 3, 5},
};

// One line of the help text, with its indent kept as a count of blanks. The text is read as UTF-8,
// unlike the key captions.
struct ReferenceLine
{
    int spaces;
    const char *text;
};

const ReferenceLine Reference[] = {
    {0, "编辑EDID"},
    {4, "1、控制面板说明："},
    {10, "进入EDID设置：连续按下AV按键5次，AV灯亮起，进入"},
    {28, "EDID编辑模式，依次按下输入输出通道来选择读"},
    {28, "取输出通道的显示器EDID存入输入通道。"},
    {10, "退出设置保存：按下V/VGA切换到矩阵切换模式。"},
    {4, "2、 EDID【x1】R【x2】."},
    {10, "功能是把矩阵输出x2通道所接的显示器EDID读取后，写到"},
    {11, "矩阵输入x1通道的EDID上，然后矩阵会驱动输出设备（电"},
    {11, "脑主机，DVD等）重新读取EDID。"},
    {10, "例：EDID01R01."},
    {4, "3、EDIDC【x2】All."},
    {9, "功能是把矩阵输出x2通道所接的显示器EDID读取后，写到矩"},
    {9, "阵输入的每个通道的EDID上。"},
    {9, "例：EDIDC01All."},
    {3, "4、恢复系统默认设置  INITSYS"},
    {0, ""},
    {7, ""},
};

QString referenceText()
{
    QString text;
    for (const ReferenceLine &line : Reference)
        text += QString(line.spaces, QLatin1Char(' ')) + QString::fromUtf8(line.text)
            + QLatin1String("\r\n");
    return text;
}

// Rows count from 1 below the taller send row: row 1 starts at 14 + 57 + 8 = 79, row 2 at 136 and
// row 3 at 193.
int rowTop(int row)
{
    return Top + TopKeyHeight + RowGap + (row - 1) * (KeyHeight + RowGap);
}

} // namespace

EdidPadDialog::EdidPadDialog(Links &links, Prompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_links(links)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("高清矩阵EDID编辑"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(397, 499);
    buildLayout();
}

void EdidPadDialog::buildLayout()
{
    m_commandButton = new QPushButton(IdleCaption, this);
    m_commandButton->setObjectName(QStringLiteral("btn16"));
    m_commandButton->setGeometry(Left, Top, 4 * KeyWidth + 3 * (Pitch - KeyWidth), TopKeyHeight);
    connect(m_commandButton, &QPushButton::clicked, this, &EdidPadDialog::sendCommand);

    auto *initSystemButton = new QPushButton(QStringLiteral("INITSYS"), this);
    initSystemButton->setObjectName(QStringLiteral("btn17"));
    initSystemButton->setGeometry(Left + 4 * Pitch, Top, KeyWidth, TopKeyHeight);
    connect(initSystemButton, &QPushButton::clicked, this, &EdidPadDialog::sendInitSystem);

    // CLEAR is told apart by its caption, not its object name. The other keys capture their
    // caption by value, because the local string is gone by the time a click arrives.
    for (const Key &key : Keys) {
        const QString caption = QString::fromLatin1(key.caption);
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(key.name));
        button->setGeometry(Left + (key.column - 1) * Pitch, rowTop(key.row), KeyWidth, KeyHeight);
        if (caption == QLatin1String("CLEAR"))
            connect(button, &QPushButton::clicked, this, &EdidPadDialog::clearCommand);
        else
            connect(button, &QPushButton::clicked, this, [this, caption] { appendKey(caption); });
    }

    auto *referenceLabel = new QLabel(this);
    referenceLabel->setObjectName(QStringLiteral("lbl1"));
    referenceLabel->setTextFormat(Qt::PlainText);
    referenceLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    referenceLabel->setText(referenceText());
    // The help fills the bottom 247 pixels, from y = 252; the last key row ends at 193 + 49 = 242.
    referenceLabel->setGeometry(0, 499 - 247, 397, 247);
}

// Shared by the fourteen character keys.
void EdidPadDialog::appendKey(const QString &caption)
{
    // The first key replaces the idle caption instead of extending it; after that, "1" followed by
    // "R" gives "1R".
    if (m_commandButton->text() == IdleCaption)
        m_commandButton->setText(caption);
    else
        m_commandButton->setText(m_commandButton->text() + caption);
}

void EdidPadDialog::clearCommand()
{
    m_commandButton->setText(QString());
}

void EdidPadDialog::sendCommand()
{
    guarded(m_prompts, [&] {
        if (m_commandButton->text() == IdleCaption)
            return;
        m_links.SendToLinks(Gbk::encode(m_commandButton->text()));
        // Reached only if SendToLinks returns normally; an exception skips it, so the composed
        // command stays on the button.
        m_commandButton->setText(IdleCaption);
    });
}

void EdidPadDialog::sendInitSystem()
{
    guarded(m_prompts, [&] {
        if (m_prompts.yesNo(
                QStringLiteral("警告！"),
                QStringLiteral("请确定是否恢复出厂EDID设置！\r确定按是(Y)，取消否(N)。")))
            m_links.SendToLinks(QByteArrayLiteral("INITSYS"));
    });
}

void EdidPadDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; skipping them keeps the position the user chose.
    if (!event->spontaneous())
        WindowPlacement::centreOnParent(this);
}
