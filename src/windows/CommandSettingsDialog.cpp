/*
 * Edits the switch-command settings of one matrix profile, SD or HD, in a modal dialog. The save
 * button's "hint" property records which profile is open; target() and targetFile() derive the
 * profile and its settings file from it, so it must be set before either is used. Opening copies
 * the file's values into the widgets, edits there only refresh a preview built on a scratch
 * profile, and saving writes each value to the file and then to the shared profile under its
 * mutex. The default mode and the set-ID command bypass the save button: they act as soon as their
 * own button is used.
 */
#include "CommandSettingsDialog.h"

#include "AppContext.h"
#include "AppError.h"
#include "Gbk.h"
#include "Guard.h"
#include "HexText.h"
#include "IniFile.h"
#include "Links.h"
#include "MainView.h"
#include "ProfileSettings.h"
#include "Prompts.h"
#include "SwitchCommand.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include <algorithm>

namespace {

// Values of the save button's "hint" property. target() compares against SdHint and takes anything
// else as HD, so the two texts must stay different.
const QString SdHint = QStringLiteral("HKV");
const QString HdHint = QStringLiteral("HKVV");

// Narrow literals that the help box decodes as UTF-8, one entry per displayed line; the box does
// not wrap, so the line breaks are the ones given here.
const char *const HelpLines[] = {
    "例：F2 00 IN 22 OUT 00 ID  ",
    "（为本公司矩阵另一种协议，在最下",
    "    方“设置ID”处设置过ID后生效）",
    "其中：第1、2为固定格式，第3为输入",
    "，第4为固定，第5为输出，第6为固定",
    "第7位为ID。",
    "1.使用上面指令（勾选）",
    "2.将控制指令字符串写入对应位置",
    "StrCode1-10。",
    "3.选择输入、输出的对应位置“输入在",
    "StrCode3”和“输出在StrCode5”。",
    "4.开始位置为1时为通道1，所以",
    "  不需要要勾选“0为1”。",
    "5.转换形式：15转换应该为0F。",
    "6.没有校验和位，不用勾选。",
    "（校验位置字符串不需要填写）",
    "然后按“保存设置”完成。",
    "",
    "如果不勾选“使用上面指令”将会使用",
    "默认指令，请在“默认指令”选择切",
    "换模式。",
};

// What the ten slot boxes hold until a profile is loaded into them.
const char *const InitialSlotTexts[10] = {"F2", "00", "01", "22", "02", "00", "01", "", "", ""};

// Positions outside 1..10 exist only in hand-edited files; they are shown as the nearest
// valid slot, so that saving stores what the dialog shows.
int positionIndex(int stored)
{
    // Returns a combo index from 0 to 9 for a slot number from 1 to 10: a stored 3 gives 2, a
    // stored 0 is raised to 1 and gives 0, a stored 14 is lowered to 10 and gives 9.
    return qBound(1, stored, 10) - 1;
}

} // namespace

// The widgets must all exist before the two update calls at the end, which read them. Those calls
// are needed because the initial values are set before the signals are connected and so trigger no
// handler.
CommandSettingsDialog::CommandSettingsDialog(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("修改控制指令"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    // The size equals that of the outer group box; children are placed at fixed coordinates
    // without layouts, so a change here has to be matched there.
    setFixedSize(452, 472);
    buildLayout();
    updateCommandGroups();
    updatePreview();
}

void CommandSettingsDialog::buildLayout()
{
    m_commandGroup = new QGroupBox(QStringLiteral("AV矩阵控制指令设置"), this);
    m_commandGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_commandGroup->setGeometry(0, 0, 452, 472);

    buildTemplateGroup();

    m_checkCode = new QCheckBox(QStringLiteral("使用上面指令（不勾为下面指令）"), m_commandGroup);
    m_checkCode->setObjectName(QStringLiteral("CheckCode"));
    m_checkCode->setGeometry(16, 306, 300, 22);
    // Checked before the connection below is made: updateCommandGroups() also touches the default
    // group, which is not built until the end of this method.
    m_checkCode->setChecked(true);
    // The groups follow the box, also when an opening sets it.
    connect(m_checkCode, &QCheckBox::toggled, this, [this] { updateCommandGroups(); });

    m_saveButton = new QPushButton(QStringLiteral("保存设置"), m_commandGroup);
    m_saveButton->setObjectName(QStringLiteral("Button1"));
    // Gives target() a valid answer from the start, since the constructor's updatePreview()
    // already asks for the profile kind; loadFor() replaces it at each opening.
    m_saveButton->setProperty("hint", SdHint);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in
    // another field could then trigger a save.
    m_saveButton->setAutoDefault(false);
    m_saveButton->setGeometry(340, 304, 96, 26);
    connect(m_saveButton, &QPushButton::clicked, this, &CommandSettingsDialog::saveSettings);

    buildDefaultGroup();
}

void CommandSettingsDialog::buildTemplateGroup()
{
    m_templateGroup = new QGroupBox(QStringLiteral("其他指令"), m_commandGroup);
    m_templateGroup->setObjectName(QStringLiteral("GroupBox3"));
    m_templateGroup->setGeometry(8, 20, 436, 280);

    for (int n = 1; n <= 10; ++n) {
        // Rows are 22 pixels apart: slot 1 sits at 22 and slot 10 at 22 + 9 × 22 = 220, ending at
        // 240, just above the preview row at 246.
        const int top = 22 + (n - 1) * 22;
        auto *label = new QLabel(QStringLiteral("StrCode%1：").arg(n), m_templateGroup);
        label->setObjectName(QStringLiteral("Label%1").arg(n));
        label->setGeometry(10, top, 78, 20);
        auto *edit = new QLineEdit(QString::fromLatin1(InitialSlotTexts[n - 1]), m_templateGroup);
        edit->setObjectName(QStringLiteral("Edit%1").arg(n));
        edit->setGeometry(90, top, 60, 20);
        edit->installEventFilter(this);
        // Connected after the initial text is set, because updatePreview() reads combos and a
        // preview field that are created further down.
        connect(edit, &QLineEdit::textChanged, this, [this] { updatePreview(); });
        // Slot n lives at index n - 1, here as in the profile's StrCodes.
        m_slotEdits[size_t(n - 1)] = edit;
    }

    auto *previewLabel = new QLabel(QStringLiteral("指令预览（输入1→输出2）："), m_templateGroup);
    previewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    previewLabel->setGeometry(10, 246, 150, 22);
    m_preview = new QLineEdit(m_templateGroup);
    m_preview->setObjectName(QStringLiteral("CommandPreview"));
    m_preview->setReadOnly(true);
    // A click still gives focus, so the command can be selected and copied, while Tab skips the
    // field.
    m_preview->setFocusPolicy(Qt::ClickFocus);
    m_preview->setToolTip(QStringLiteral("按当前（未保存）的设置，输入1切换到输出2时发送的数据"));
    m_preview->setGeometry(162, 246, 264, 22);

    auto *helpText = new QPlainTextEdit(m_templateGroup);
    helpText->setObjectName(QStringLiteral("Memo1"));
    helpText->setReadOnly(true);
    helpText->setLineWrapMode(QPlainTextEdit::NoWrap);
    helpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QStringList help;
    for (const char *line : HelpLines)
        help << QString::fromUtf8(line);
    helpText->setPlainText(help.join(QLatin1Char('\n')));
    helpText->setGeometry(162, 22, 264, 130);

    m_inputSlot = new QComboBox(m_templateGroup);
    m_inputSlot->setObjectName(QStringLiteral("ComboBox1"));
    m_outputSlot = new QComboBox(m_templateGroup);
    m_outputSlot->setObjectName(QStringLiteral("ComboBox2"));
    // Item index n - 1 stands for slot n; loadFor() and saveSettings() convert between the two, so
    // the items must stay in this order and without gaps.
    for (int n = 1; n <= 10; ++n) {
        m_inputSlot->addItem(QStringLiteral("输入在StrCode%1").arg(n));
        m_outputSlot->addItem(QStringLiteral("输出在StrCode%1").arg(n));
    }
    m_inputSlot->setGeometry(162, 158, 128, 22);
    m_outputSlot->setGeometry(298, 158, 128, 22);
    // Connected only once the items are in: adding the first item moves the index from -1 to 0,
    // which would call updatePreview() before the conversion field and check boxes exist.
    connect(m_inputSlot, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(m_outputSlot, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });

    auto *conv15Label = new QLabel(QStringLiteral("转换形式：15转为"), m_templateGroup);
    conv15Label->setObjectName(QStringLiteral("Label11"));
    conv15Label->setGeometry(162, 186, 110, 22);
    m_conv15Edit = new QLineEdit(QStringLiteral("0F"), m_templateGroup);
    m_conv15Edit->setObjectName(QStringLiteral("Edit11"));
    m_conv15Edit->setGeometry(274, 186, 60, 22);
    m_conv15Edit->installEventFilter(this);
    connect(m_conv15Edit, &QLineEdit::textChanged, this, [this] { updatePreview(); });

    m_zeroToOne = new QCheckBox(QStringLiteral("0为1（通道1数值）"), m_templateGroup);
    m_zeroToOne->setObjectName(QStringLiteral("ZeroToOne"));
    m_zeroToOne->setGeometry(162, 214, 150, 22);
    m_check = new QCheckBox(QStringLiteral("校验和"), m_templateGroup);
    m_check->setObjectName(QStringLiteral("Check"));
    m_check->setGeometry(320, 214, 100, 22);
    connect(m_zeroToOne, &QCheckBox::toggled, this, [this] { updatePreview(); });
    connect(m_check, &QCheckBox::toggled, this, [this] { updatePreview(); });
}

void CommandSettingsDialog::buildDefaultGroup()
{
    m_defaultGroup = new QGroupBox(QStringLiteral("默认指令"), m_commandGroup);
    m_defaultGroup->setObjectName(QStringLiteral("GroupBox2"));
    m_defaultGroup->setGeometry(8, 336, 436, 128);

    const char *const captions[3] = {"音视频同步（AV）", "视频独立（VGA/V）", "音频独立（AUDIO）"};
    for (int k = 1; k <= 3; ++k) {
        auto *radio = new QRadioButton(QString::fromUtf8(captions[k - 1]), m_defaultGroup);
        radio->setObjectName(QStringLiteral("RadioButton%1").arg(k));
        radio->setGeometry(14, 22 + (k - 1) * 32, 190, 24);
        // A change of mode toggles two buttons, the one released and the one chosen; only the
        // latter stores its code.
        connect(radio, &QRadioButton::toggled, this, [this, k](bool checked) {
            if (checked)
                storeDefaultMode(k);
        });
        m_modeButtons[size_t(k - 1)] = radio;
    }
    // The middle mode is checked from the start; its signals are held back so that nothing is
    // stored and no handler runs for it.
    m_modeButtons[1]->blockSignals(true);
    m_modeButtons[1]->setChecked(true);
    m_modeButtons[1]->blockSignals(false);

    auto *setIdGroup = new QGroupBox(QStringLiteral("设置ID"), m_defaultGroup);
    setIdGroup->setObjectName(QStringLiteral("GroupBox4"));
    setIdGroup->setGeometry(214, 18, 210, 98);
    auto *idLabel = new QLabel(QStringLiteral("ID："), setIdGroup);
    idLabel->setObjectName(QStringLiteral("Label12"));
    idLabel->setGeometry(14, 30, 30, 22);
    m_comboID = new QComboBox(setIdGroup);
    m_comboID->setObjectName(QStringLiteral("ComboID"));
    m_comboID->setEditable(true);
    // Typed text is used through currentText() but is not added to the list.
    m_comboID->setInsertPolicy(QComboBox::NoInsert);
    // Fills in 26 entries, "00" to "19", as two-digit uppercase hex: id 10 becomes "0a" and then
    // "0A".
    for (int id = 0; id <= 0x19; ++id)
        m_comboID->addItem(QStringLiteral("%1").arg(id, 2, 16, QLatin1Char('0')).toUpper());
    // Index equals ID in this list, so "01" is preselected.
    m_comboID->setCurrentIndex(1);
    m_comboID->setGeometry(46, 30, 70, 22);
    // Typing reaches the combo box, which hands the keys to its edit without filters.
    m_comboID->installEventFilter(this);
    auto *setIdButton = new QPushButton(QStringLiteral("确定"), setIdGroup);
    setIdButton->setObjectName(QStringLiteral("Button2"));
    setIdButton->setAutoDefault(false);
    setIdButton->setGeometry(126, 28, 70, 26);
    connect(setIdButton, &QPushButton::clicked, this, &CommandSettingsDialog::sendSetId);
}

// Returns the shared profile itself, not a copy: writes through it are seen by the command
// builders, so they are made under its mutex.
MatrixProfile &CommandSettingsDialog::target() const
{
    return m_saveButton->property("hint").toString() == SdHint ? m_ctx.sd : m_ctx.hd;
}

// Derived from target(), so that file and profile cannot belong to different kinds.
IniFile &CommandSettingsDialog::targetFile() const
{
    return target().kind == MatrixProfile::Kind::SD ? m_ctx.ConfigIni : m_ctx.ConfigVGAIni;
}

// Loading comes first because exec() blocks until the dialog closes. Its result is not needed:
// saveSettings() has stored the values by the time it accepts.
void CommandSettingsDialog::openFor(MatrixProfile::Kind kind)
{
    loadFor(kind);
    exec();
}

void CommandSettingsDialog::loadFor(MatrixProfile::Kind kind)
{
    // Must precede the rest: the file read below and the handlers run by the setters find their
    // profile through this property.
    m_saveButton->setProperty("hint", kind == MatrixProfile::Kind::SD ? SdHint : HdHint);
    const ProfileSettings file(targetFile());
    const bool hd = target().kind == MatrixProfile::Kind::HD;

    // These values go into the widgets only. Setters that change something emit their signals, so
    // the preview may be rebuilt several times from half-loaded values before the final call
    // settles it.
    const ProfileSettings::CommandTemplate stored = file.commandTemplate(hd);
    m_conv15Edit->setText(Gbk::decode(stored.conv15));
    m_zeroToOne->setChecked(stored.zeroIsOne);
    m_check->setChecked(stored.useChecksum);
    m_checkCode->setChecked(stored.useTemplate);
    m_inputSlot->setCurrentIndex(positionIndex(stored.inputPos));
    m_outputSlot->setCurrentIndex(positionIndex(stored.outputPos));
    for (int n = 1; n <= 10; ++n)
        m_slotEdits[size_t(n - 1)]->setText(Gbk::decode(stored.strCodes[size_t(n - 1)]));

    // A code outside 1..3 changes neither ModeLetter nor the selected button.
    const int code = file.modeCode();
    if (code >= 1 && code <= 3) {
        {
            // The inner block releases the mutex before the button is checked, because that
            // button's handler locks the same mutex.
            QMutexLocker lock(&target().mutex);
            // Set here too, since a button that is already checked emits nothing: code 2 at the
            // first opening finds the middle button checked, and storeDefaultMode() does not run.
            target().ModeLetter = modeLetterFor(code);
        }
        // A change of the selection runs the button's handler, which stores the code again.
        m_modeButtons[size_t(code - 1)]->setChecked(true);
    }
    // Needed even after the setters, which emit nothing when the loaded values equal the shown
    // ones, although the profile kind may have changed.
    updatePreview();
}

// Keeps exactly one of the two groups enabled; disabling a group box disables the fields inside it
// as well.
void CommandSettingsDialog::updateCommandGroups()
{
    const bool useTemplate = m_checkCode->isChecked();
    m_defaultGroup->setEnabled(!useTemplate);
    m_templateGroup->setEnabled(useTemplate);
}

// A click on a mode button: the default mode is stored at once.
void CommandSettingsDialog::storeDefaultMode(int code)
{
    guarded(m_ctx.prompts, [&] {
        {
            // Held for the assignment alone, so that nobody waiting for the profile also waits for
            // the file write.
            QMutexLocker lock(&target().mutex);
            target().ModeLetter = modeLetterFor(code);
        }
        ProfileSettings(targetFile()).setModeCode(code);
    });
}

void CommandSettingsDialog::saveSettings()
{
    guarded(m_ctx.prompts, [&] {
        // Taken once, so that all values below go to the same profile and file.
        MatrixProfile &profile = target();
        ProfileSettings file(targetFile());
        // Each value reaches the file before the builders see it in memory, so a failed
        // write leaves the profile as the file has it from that value on.
        auto inMemory = [&profile](auto assign) {
            // Locked per value, after its file write has returned; an exception from the write
            // skips the assignment.
            QMutexLocker lock(&profile.mutex);
            assign();
        };
        const bool useTemplate = m_checkCode->isChecked();
        file.setUseTemplate(useTemplate);
        inMemory([&] { profile.UseTemplate = useTemplate; });
        // The main view shows this flag as well and is brought in line with what was just stored.
        m_ctx.view.setTemplateChecked(profile.kind, useTemplate);

        const bool zeroIsOne = m_zeroToOne->isChecked();
        file.setZeroIsOne(zeroIsOne);
        inMemory([&] { profile.ZeroIsOne = zeroIsOne; });

        const bool useChecksum = m_check->isChecked();
        file.setUseChecksum(useChecksum);
        inMemory([&] { profile.UseChecksum = useChecksum; });

        const QByteArray conv15 = Gbk::encode(m_conv15Edit->text());
        file.setConv15(conv15);
        inMemory([&] { profile.Conv15 = conv15; });

        // Combo index back to slot number: index 2 is stored as 3, the reverse of positionIndex().
        const int inputPos = m_inputSlot->currentIndex() + 1;
        file.setInputPos(inputPos);
        inMemory([&] { profile.InputPos = inputPos; });

        const int outputPos = m_outputSlot->currentIndex() + 1;
        file.setOutputPos(outputPos);
        inMemory([&] { profile.OutputPos = outputPos; });

        for (size_t n = 0; n < m_slotEdits.size(); ++n) {
            const QByteArray slot = Gbk::encode(m_slotEdits[n]->text());
            file.setStrCode(int(n) + 1, slot);
            inMemory([&] { profile.StrCodes[n] = slot; });
        }
        // Reached only when nothing above threw, so a failed save does not accept the dialog.
        accept();
    });
}

// The set-ID command goes to the serial port alone; a closed port is the link's own error.
void CommandSettingsDialog::sendSetId()
{
    guarded(m_ctx.prompts, [&] {
        // Uses the edit's text, so an ID that is typed and not in the list is sent too. With "01"
        // the hex text is "44 45 56 41 01".
        const QByteArray text
            = QByteArrayLiteral("44 45 56 41 ") + Gbk::encode(m_comboID->currentText());
        m_ctx.links.writeSerial(HexTextToStr(text));
    });
}

// What input 1 to output 2 would send with the settings as they stand in the dialog; built
// on a profile of its own, since a build rewrites the channel slots of its profile.
void CommandSettingsDialog::updatePreview()
{
    // Local to this call, so no mutex is needed, and nothing typed here reaches the shared profile
    // before a save.
    MatrixProfile scratch(target().kind);
    for (int n = 0; n < 10; ++n)
        scratch.StrCodes[size_t(n)] = Gbk::encode(m_slotEdits[size_t(n)]->text());
    scratch.InputPos = m_inputSlot->currentIndex() + 1;
    scratch.OutputPos = m_outputSlot->currentIndex() + 1;
    scratch.Conv15 = Gbk::encode(m_conv15Edit->text());
    scratch.ZeroIsOne = m_zeroToOne->isChecked();
    scratch.UseChecksum = m_check->isChecked();
    // Set regardless of the check box, because the preview belongs to the template group.
    scratch.UseTemplate = true;
    QString shown;
    // Runs on each keystroke, when a slot is often half typed, so an AppError is shown as text in
    // the preview field rather than raised as a prompt.
    try {
        // Input and output numbers differ, so their places in the result can be told apart.
        const SwitchCommand cmd = BuildTemplateCommand(scratch, "1", 2);
        shown = cmd.form == SwitchCommand::Form::None
            ? cmd.error
            : QString::fromLatin1(StrToHexText(cmd.bytes));
    } catch (const AppError &e) {
        shown = e.message();
    }
    // The preview is a single-line field, so carriage returns in a message become spaces.
    shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
    m_preview->setText(shown);
    // setText() leaves the cursor at the end, which would scroll a long command past its first
    // bytes.
    m_preview->setCursorPosition(0);
}

// True when the typed character is dropped. Keys that type nothing, and the focus keys,
// pass: the filter is about characters. Escape types nothing into the edit either, but it
// must reach the dialog, which closes on it from every field.
bool CommandSettingsDialog::filterHexSlotKey(QKeyEvent *event, QObject *edit)
{
    const int k = event->key();
    // Arrow and function keys have empty text. The keys named here can carry a control character
    // as their text, so they must be let through before the character test drops them.
    if (event->text().isEmpty() || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Delete
        || k == Qt::Key_Escape)
        return false;
    // 8 is Backspace. Other control characters, such as the carriage return of Enter, are dropped
    // along with the remaining letters and signs.
    const ushort u = event->text().at(0).unicode();
    if (u == 8 || u == '.' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F'))
        return false;
    if (u >= 'a' && u <= 'f') {
        // Replaces a lowercase letter by its capital: 'b' - 'a' + 'A' is 'B'. The new event comes
        // through this same filter, passes as A..F and reaches the field; sendEvent() returns
        // after delivery, so an event on the stack is enough.
        QKeyEvent upper(QEvent::KeyPress, k, event->modifiers() & ~Qt::ShiftModifier,
                        QString(QChar(u - 'a' + 'A')), event->isAutoRepeat());
        QCoreApplication::sendEvent(edit, &upper);
    }
    // Also taken after the replacement above; letting the original through would enter the letter
    // twice.
    return true;
}

bool CommandSettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The type test comes first, as it is what makes the cast to QKeyEvent valid. Returning true
    // keeps the key from the field.
    if (event->type() == QEvent::KeyPress
        && (watched == m_conv15Edit || watched == m_comboID
            || std::find(m_slotEdits.begin(), m_slotEdits.end(), watched) != m_slotEdits.end()))
        return filterHexSlotKey(static_cast<QKeyEvent *>(event), watched);
    return QDialog::eventFilter(watched, event);
}

void CommandSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updateCommandGroups();
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; centring then would undo a move made by the user.
    if (!event->spontaneous())
        WindowPlacement::centreOnParent(this);
}
