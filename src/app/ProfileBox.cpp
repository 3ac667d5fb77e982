/*
 * Builds the settings group of one matrix profile and moves values in and out of its combos. The
 * kind given to the constructor decides the object names, the title, the list items, whether the
 * interval can be typed and whether there is an EDID button. The combos are registered with the
 * shared key filter as they are made. showProfile() fills them from stored data with their signals
 * blocked, and the shown...() methods read the numbers back from the visible text. No click or
 * change is handled here; the accessors give out the controls for that.
 */
#include "ProfileBox.h"

#include "DigitKeyFilter.h"
#include "Gbk.h"
#include "LineBreakButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

QComboBox *makeCombo(const QString &name, const QStringList &items, bool editable,
                     DigitKeyFilter &filter, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setEditable(editable);
    // By default an editable combo adds the typed text to its list on Enter. The list must stay as
    // it was given, because profiles refer to items by index.
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(16);
    combo->setMinimumWidth(58);
    filter.install(combo);
    return combo;
}

// Reads the text and not the index, so a typed value counts as well. " 16 " gives 16, while an
// empty text or "12.5" gives 0, the same result as a typed 0.
int shownNumber(const QComboBox *combo)
{
    bool ok = false;
    const int v = combo->currentText().trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

ProfileBox::ProfileBox(MatrixProfile::Kind kind, DigitKeyFilter &keyFilter, QWidget *parent)
    : QGroupBox(parent)
    , m_kind(kind)
{
    const bool hd = kind == MatrixProfile::Kind::HD;
    // The suffix keeps the two groups' object names apart: ComboCol for SD, ComboColV for HD.
    const QString v = hd ? QStringLiteral("V") : QString();
    setObjectName(hd ? QStringLiteral("GroupBox4") : QStringLiteral("GroupBox2"));
    setTitle(hd ? QStringLiteral("矩阵(行‖列)(输入) ——设置")
                : QStringLiteral("AV/VGA/RGB矩阵(行‖列)(输入) ——设置①"));

    m_columns = makeCombo(QStringLiteral("ComboCol") + v, ProfileLists::columnItems(kind), false,
                          keyFilter, this);
    m_rows = makeCombo(QStringLiteral("ComboRow") + v, ProfileLists::rowItems(kind), false,
                       keyFilter, this);
    m_inputs = makeCombo(QStringLiteral("ComboInput") + v, ProfileLists::inputCountItems(), true,
                         keyFilter, this);
    m_inputs->setToolTip(QStringLiteral("最大支持256路！"));
    // The SD interval is typed or picked, the HD interval only picked.
    m_interval = makeCombo(QStringLiteral("ComboTime") + v, ProfileLists::intervalItems(), !hd,
                           keyFilter, this);

    m_set = new QPushButton(QStringLiteral("确定"), this);
    m_set->setObjectName(hd ? QStringLiteral("BtnSetV") : QStringLiteral("BtnSet"));
    m_code = new QToolButton(this);
    m_code->setObjectName(hd ? QStringLiteral("SpeedButton3") : QStringLiteral("SpeedButton2"));
    m_code->setText(QStringLiteral("..."));
    m_code->setToolTip(QStringLiteral("控制指令设置"));

    m_intervalBox = new QGroupBox(QStringLiteral("切换发码间隔时间ms"), this);
    m_intervalBox->setObjectName(hd ? QStringLiteral("GroupBox5") : QStringLiteral("GroupBox3"));
    m_intervalBox->setMinimumWidth(140);
    auto *intervalLayout = new QHBoxLayout(m_intervalBox);
    intervalLayout->setContentsMargins(6, 0, 6, 2);
    // Overrides the narrower minimum set in makeCombo().
    m_interval->setMinimumWidth(72);
    m_code->setFixedSize(28, 24);
    intervalLayout->addWidget(m_interval, 1);
    intervalLayout->addWidget(m_code);

    // Column/row on the first line, input count and "确定" on the second; the interval group
    // and the EDID button beside them.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 2, 8, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    // A field takes two grid columns, the label in `col` and the combo in `col + 1`, so the next
    // field on the same line starts two further on.
    auto addField = [&](const QString &label, QComboBox *combo, int row, int col) {
        auto *l = new QLabel(label, this);
        l->setBuddy(combo);
        grid->addWidget(l, row, col, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(combo, row, col + 1);
    };
    addField(QStringLiteral("列："), m_columns, 0, 0);
    addField(QStringLiteral("行："), m_rows, 0, 2);
    addField(QStringLiteral("输入："), m_inputs, 1, 0);
    // Spans columns 2 and 3, below the row field's label and combo.
    grid->addWidget(m_set, 1, 2, 1, 2);
    grid->addWidget(m_intervalBox, 0, 4, 2, 1);
    // For SD the pointer keeps its null default, so edidButton() must be checked before use unless
    // the kind is known to be HD.
    if (hd) {
        m_edid = new LineBreakButton(this);
        m_edid->setObjectName(QStringLiteral("btn1"));
        m_edid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        grid->addWidget(m_edid, 0, 5, 2, 1);
    }
}

void ProfileBox::showProfile(const MatrixProfile &profile)
{
    // The blockers last until the function returns, so they cover all the changes below.
    const QSignalBlocker b1(m_columns), b2(m_rows), b3(m_inputs), b4(m_interval);
    // An index outside the list leaves the combo without a choice, and shownColumns() then gives
    // 0.
    m_columns->setCurrentIndex(profile.ColumnIndex);
    m_rows->setCurrentIndex(profile.RowIndex);
    const QString inputCount = Gbk::decode(profile.InputCount);
    // The order matters. A stored count that the list lacks, say 37, gives index -1, which clears
    // the edit field; the next line then puts the stored text back. The other way round, the count
    // would be lost.
    m_inputs->setCurrentIndex(m_inputs->findText(inputCount));
    m_inputs->setEditText(inputCount);
    m_interval->setCurrentIndex(profile.IntervalIndex);
}

int ProfileBox::shownColumns() const
{
    return shownNumber(m_columns);
}

int ProfileBox::shownRows() const
{
    return shownNumber(m_rows);
}

int ProfileBox::shownInterval() const
{
    // In the SD group this may be a typed value that matches no list item, so an index could not
    // stand for it.
    return shownNumber(m_interval);
}
