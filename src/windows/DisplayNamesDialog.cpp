#include "DisplayNamesDialog.h"

#include "AppContext.h"
#include "AppError.h"
#include "Gbk.h"
#include "GbkCoverage.h"
#include "Guard.h"
#include "IniFile.h"
#include "IniSyntax.h"
#include "MainView.h"
#include "MatrixProfile.h"
#include "ProfileSettings.h"
#include "Prompts.h"
#include "SwitchCommand.h"
#include "WindowPlacement.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int EditCount = 256;
constexpr int EditWidth = 105;
constexpr int EditHeight = 21;
constexpr int LabelSpacing = 3;

struct Mode
{
    const char *radioCaption;
    MatrixProfile::Kind kind;
    bool outputs;
    const char *caption;
};

// Index 1..4 is the mode number.
const Mode Modes[5] = {
    {"", MatrixProfile::Kind::SD, false, ""},
    {"AV矩阵输入设置①", MatrixProfile::Kind::SD, false, "修改显示名称：AV/VGA/RGB矩阵输入设置"},
    {"AV矩阵输出设置①", MatrixProfile::Kind::SD, true, "修改显示名称：AV/VGA/RGB矩阵输出设置"},
    {"矩阵输入显示名称设置", MatrixProfile::Kind::HD, false, "修改显示名称：高清矩阵输入设置"},
    {"矩阵输出显示名称设置", MatrixProfile::Kind::HD, true, "修改显示名称：高清矩阵输出设置"},
};

QByteArray storedName(const ProfileSettings &file, const Mode &mode, int n)
{
    return mode.outputs ? file.outputName(n) : file.inputName(n);
}

void storeName(ProfileSettings &file, const Mode &mode, int n, const QByteArray &name)
{
    if (mode.outputs)
        file.setOutputName(n, name);
    else
        file.setInputName(n, name);
}

int number(const QString &text)
{
    return toInt(Gbk::encode(text));
}

} // namespace

DisplayNamesDialog::DisplayNamesDialog(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("修改显示名称"));
    // A dialog, not a plain window: only dialogs tell the window manager which window they
    // belong to (their transient parent), so that minimising or stacking never hides the
    // modal editor behind a main window that takes no input.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    buildLayout();
    // The 256 name edits are made when the window is first shown (or a target first loaded).
    resize(924, 534);
}

void DisplayNamesDialog::buildLayout()
{
    auto *top = new QGroupBox(this);
    top->setObjectName(QStringLiteral("GroupBox1"));
    auto *row = new QHBoxLayout(top);
    for (int k = 1; k <= 4; ++k) {
        auto *radio = new QRadioButton(QString::fromUtf8(Modes[k].radioCaption), top);
        radio->setObjectName(QStringLiteral("RadioButton%1").arg(k));
        // The SD modes exist, but nothing in the program shows their buttons.
        radio->setVisible(k > 2);
        connect(radio, &QRadioButton::toggled, this, [this, k](bool checked) {
            if (checked)
                guarded(m_ctx.prompts, [&] { loadMode(k); });
        });
        row->addWidget(radio);
        m_radio[size_t(k)] = radio;
    }
    row->addStretch(1);
    auto *okButton = new QPushButton(QStringLiteral("确定"), top);
    okButton->setObjectName(QStringLiteral("Button1"));
    auto *exitButton = new QPushButton(QStringLiteral("退出"), top);
    exitButton->setObjectName(QStringLiteral("Button2"));
    // Enter in a name edit must not press a button.
    for (QPushButton *b : {okButton, exitButton}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    connect(okButton, &QPushButton::clicked, this,
            [this] { guarded(m_ctx.prompts, [&] { saveNames(); }); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("NameArea"));
    m_content->setFixedWidth(112 * 8 - 104 + EditWidth + 8);
    fitContentTo(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("NameScroll"));
    m_scroll->setWidget(m_content);
    m_scroll->setFrameShape(QFrame::NoFrame);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(m_scroll, 1);
}

void DisplayNamesDialog::CreateNameEdits()
{
    if (m_nameEdits[1])
        return;
    QFont labelFont = font();
    labelFont.setPointSize(12);
    for (int r = 1; r <= 32; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const int n = (r - 1) * 8 + c;
            if (m_nameEdits[size_t(n)])
                continue;
            auto *edit = new QLineEdit(m_content);
            edit->setObjectName(QStringLiteral("IE%1").arg(n));
            edit->setText(QString::number(n));
            auto *label = new QLabel(QStringLiteral("《%1》").arg(n), m_content);
            label->setObjectName(QStringLiteral("IE%1Label").arg(n));
            label->setFont(labelFont);
            QPalette red = label->palette();
            red.setColor(QPalette::WindowText, QColor(255, 0, 0));
            label->setPalette(red);
            const int top = 50 * r + 30;
            const int left = 112 * c - 104;
            edit->setGeometry(left, top, EditWidth, EditHeight);
            const int labelHeight = label->sizeHint().height();
            label->setGeometry(left, top - labelHeight - LabelSpacing, EditWidth, labelHeight);
            label->setBuddy(edit);
            edit->hide();
            label->hide();
            m_nameEdits[size_t(n)] = edit;
            m_nameLabels[size_t(n)] = label;
        }
    }
}

// The scroll range ends below the last row shown, as the window's own scroll bars would:
// all 32 rows make the area 1660 high.
void DisplayNamesDialog::fitContentTo(int count)
{
    const int rows = (qBound(0, count, EditCount) + 7) / 8;
    m_content->setFixedHeight(50 * rows + 30 + EditHeight + 9);
}

void DisplayNamesDialog::setEditShown(int n, bool shown)
{
    m_nameEdits[size_t(n)]->setVisible(shown);
    m_nameLabels[size_t(n)]->setVisible(shown);
}

// The count as the main window shows it at this moment.
int DisplayNamesDialog::modeCount(int mode) const
{
    const MainView &view = m_ctx.view;
    const Mode &m = Modes[mode];
    if (!m.outputs)
        return number(view.inputCountText(m.kind));
    return number(view.columnsText(m.kind)) * number(view.rowsText(m.kind));
}

IniFile &DisplayNamesDialog::modeFile(int mode) const
{
    return Modes[mode].kind == MatrixProfile::Kind::SD ? m_ctx.ConfigIni : m_ctx.ConfigVGAIni;
}

void DisplayNamesDialog::loadMode(int mode)
{
    const Mode &m = Modes[mode];
    const IniFile::ReadTogether together(modeFile(mode));
    const ProfileSettings file(modeFile(mode));
    CreateNameEdits();
    for (int n = 1; n <= EditCount; ++n) {
        if (n > modeCount(mode)) {
            setEditShown(n, false);
            continue;
        }
        setEditShown(n, true);
        m_nameEdits[size_t(n)]->setText(Gbk::decode(storedName(file, m, n)));
    }
    fitContentTo(modeCount(mode));
    m_nameMode = mode;
    setWindowTitle(QString::fromUtf8(m.caption));
}

void DisplayNamesDialog::saveNames()
{
    if (m_nameMode == 0)
        return;
    const Mode &m = Modes[m_nameMode];
    ProfileSettings file(modeFile(m_nameMode));
    // There are 256 edits whatever an editable count box holds.
    const int count = qMin(modeCount(m_nameMode), EditCount);
    refuseNamesGbkCannotHold(count);
    for (int n = 1; n <= count; ++n) {
        QLineEdit *edit = m_nameEdits[size_t(n)];
        // A read trims the blanks at both ends (and one pair of enclosing quotes), so the
        // name is kept, in the menu and the grid as in the box, as the file will give it back:
        // otherwise "DVD " would be "DVD " until the next start and "DVD" after it.
        const QByteArray stored = IniSyntax::trimmed(Gbk::encode(edit->text())).toByteArray();
        const QByteArray name = IniSyntax::valueOf(stored);
        storeName(file, m, n, stored);
        const QString shown = Gbk::decode(name);
        if (edit->text() != shown)
            edit->setText(shown);
        switch (m_nameMode) {
        case 2:
            m_ctx.sd.OutputNames[size_t(n - 1)] = name;
            break;
        case 3:
            m_ctx.view.setInputMenuCaption(n, name);
            break;
        case 4:
            m_ctx.hd.OutputNames[size_t(n - 1)] = name;
            break;
        default:
            // SD input names have no menu to follow them; the file is all there is.
            break;
        }
    }
    if (m_nameMode == 4) {
        const MatrixProfile::Kind hd = MatrixProfile::Kind::HD;
        m_ctx.view.RebuildGrid(number(m_ctx.view.columnsText(hd)), number(m_ctx.view.rowsText(hd)));
    }
}

// Names are stored as GBK, which would turn a character it cannot hold into '?': such a save
// is refused as a whole before anything is written, naming each box and its characters.
void DisplayNamesDialog::refuseNamesGbkCannotHold(int count) const
{
    QStringList refused;
    for (int n = 1; n <= count; ++n) {
        const QString missing = Gbk::charactersNotHeld(m_nameEdits[size_t(n)]->text());
        if (!missing.isEmpty())
            refused << QStringLiteral("《%1》：%2").arg(n).arg(missing);
    }
    if (!refused.isEmpty())
        throw AppError(QStringLiteral("以下名称含有GBK编码无法保存的字符，本次未保存任何名称：\r")
                       + refused.join(QLatin1Char('\r')));
}

void DisplayNamesDialog::showEvent(QShowEvent *event)
{
    CreateNameEdits();
    QDialog::showEvent(event);
    if (!event->spontaneous())
        WindowPlacement::centreOnParent(this);
}
