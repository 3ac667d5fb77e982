/*
 * Runs the keypad tab and builds it in two stages: the constructor makes the hot key box, its
 * notice and the two logic objects, and the first showing makes the frame with the display and the
 * keys. A click goes through pressKey to KeypadLogic, which, like HotKeys, holds this panel as its
 * KeypadDisplay. Text set before the frame exists waits in m_unbuiltDisplayText and is moved to
 * the display when that is made. The tab itself has no layout, so the frame and the box are placed
 * by hand on each resize.
 */
#include "KeypadPanel.h"

#include "Gbk.h"
#include "Guard.h"
#include "HotKeyService.h"
#include "HotKeys.h"
#include "KeypadKeys.h"
#include "KeypadLogic.h"
#include "NullHotKeyService.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <utility>

namespace {
// Every key has the same size, as on the matrix's front panel.
constexpr int KeyWidth = 84;
constexpr int KeyHeight = 46;
constexpr int KeySpacing = 8;
constexpr int PanelMargin = 14;
constexpr int DisplayHeight = 64;
// chk3's distance from the bottom-left corner of the tab.
constexpr int HotKeyBoxInset = 8;

QLabel *makeDisplay(QWidget *parent)
{
    auto *display = new QLabel(parent);
    display->setObjectName(QStringLiteral("Panel3"));
    display->setTextFormat(Qt::PlainText);
    display->setAlignment(Qt::AlignCenter);
    display->setFixedHeight(DisplayHeight);
    // The keys decide the keypad's width; a long text must not widen it.
    display->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    display->setFrameShape(QFrame::Panel);
    display->setFrameShadow(QFrame::Sunken);
    QFont font = display->font();
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(26);
    font.setBold(true);
    display->setFont(font);
    // A lit display, readable from a distance like the matrix's own.
    display->setStyleSheet(QStringLiteral("QLabel#Panel3 { background: #0f2a1c; color: #8dffb0;"
                                          " border: 2px inset #55606a; padding: 0 12px; }"));
    return display;
}

// The caption is more than a label: pressKey reads it back from the button and passes it to
// KeypadLogic, so changing the button's text changes what the logic receives.
QPushButton *makeKey(const KeypadKey &key, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromLatin1(key.caption), parent);
    button->setObjectName(QString::fromLatin1(key.objectName));
    // The panel code is the key's hint: kept with the key, never shown.
    button->setProperty("hint", QString::fromLatin1(key.panelCode));
    button->setToolTip(QString());
    button->setFixedSize(KeyWidth, KeyHeight);
    QFont font = button->font();
    font.setBold(true);
    font.setPointSize(11);
    button->setFont(font);
    return button;
}

QRadioButton *makeModeButton(const char *name, const QString &caption, const QString &hint,
                             QWidget *parent)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setMinimumHeight(KeyHeight);
    return button;
}
} // namespace

KeypadPanel::KeypadPanel(Links &links, Prompts &prompts, HotKeyService &hotKeys,
                         QWidget *mainWindow, QWidget *parent)
    : QWidget(parent)
    , m_prompts(prompts)
    , m_mainWindow(mainWindow)
{
    m_hotKeyBox = new QCheckBox(QStringLiteral("使用电脑键盘快捷键控制"), this);
    m_hotKeyBox->setObjectName(QStringLiteral("chk3"));
    if (!hotKeys.available())
        disableHotKeyBox(NullHotKeyService::unavailableText());
    // Says which keys the desktop keeps for itself; hidden while it keeps none.
    m_hotKeyNotice = new QLabel(this);
    m_hotKeyNotice->setObjectName(QStringLiteral("chk3Notice"));
    m_hotKeyNotice->setTextFormat(Qt::PlainText);
    m_hotKeyNotice->hide();

    // The panel hands itself out from here on, so the box and the notice must exist by now:
    // setHotKeyNotice and placeHotKeyBox use both without a null check.
    m_logic = std::make_unique<KeypadLogic>(links, static_cast<KeypadDisplay &>(*this));
    m_hotKeys
        = std::make_unique<HotKeys>(hotKeys, links, prompts, static_cast<KeypadDisplay &>(*this),
                                    static_cast<HotKeyHost &>(*this), this);
    connect(m_hotKeyBox, &QCheckBox::toggled, this,
            [this](bool checked) { m_hotKeys->hotKeyBoxToggled(checked); });
    placeHotKeyBox();
}

KeypadPanel::~KeypadPanel() = default;

// Must run once; showEvent guards this by testing m_keypadFrame, and a second run would stack
// another frame over the first.
void KeypadPanel::buildKeypad()
{
    m_keypadFrame = new QFrame(this);
    m_keypadFrame->setObjectName(QStringLiteral("Panel4"));
    m_keypadFrame->setFrameShape(QFrame::Panel);
    m_keypadFrame->setFrameShadow(QFrame::Sunken);

    auto *outer = new QVBoxLayout(m_keypadFrame);
    outer->setContentsMargins(PanelMargin, PanelMargin, PanelMargin, PanelMargin);
    outer->setSpacing(PanelMargin);
    // The keypad never stretches: the tab only moves it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_display = makeDisplay(m_keypadFrame);
    outer->addWidget(m_display);

    auto *grid = new QGridLayout;
    grid->setSpacing(KeySpacing);
    outer->addLayout(grid);
    for (const KeypadKey &key : KeypadKeys::all()) {
        QPushButton *button = makeKey(key, m_keypadFrame);
        // The key table counts rows and columns from 1, the grid from 0: row 1, column 1 goes to
        // cell (0, 0).
        grid->addWidget(button, key.row - 1, key.column - 1);
        if (key.panelModeOnly)
            m_panelOnlyKeys << button;
        connect(button, &QPushButton::clicked, this, [this, button] { pressKey(button); });
    }
    // Keeps a column at full width even if no key sits in it, as the sum in keypadSize assumes.
    for (int column = 0; column < KeypadKeys::Columns; ++column)
        grid->setColumnMinimumWidth(column, KeyWidth);

    m_panelModeButton
        = makeModeButton("RadioButton1", QStringLiteral("面板按键"),
                         QStringLiteral("与矩阵前面板按键操作方式一样！"), m_keypadFrame);
    m_composedModeButton = makeModeButton(
        "RadioButton2", QStringLiteral("模拟按键"),
        QStringLiteral(
            "【输入通道】+【AV、VGA、AUDIO】+【输出通道数】+【ENTER】  （CANCEL为清除！）"),
        m_keypadFrame);
    // The mode buttons take the outer cells of the grid's third row; a key placed in either cell
    // would overlap them.
    grid->addWidget(m_panelModeButton, 2, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_composedModeButton, 2, KeypadKeys::Columns - 1,
                    Qt::AlignRight | Qt::AlignVCenter);
    // Checked before the handlers are connected, so usePanelCodes does not run here; the keys are
    // enabled from the start anyway. Later a mode change toggles both buttons, and the test of
    // "on" lets just the newly chosen one act.
    m_panelModeButton->setChecked(true);
    connect(m_panelModeButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            usePanelCodes();
    });
    connect(m_composedModeButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            useComposedKeys();
    });

    // Gives the frame and the display their final sizes now. Without it showOnDisplay would
    // measure the text against a display not yet laid out, and placeKeypad would centre a frame of
    // the wrong size.
    outer->activate();
    showOnDisplay(std::exchange(m_unbuiltDisplayText, QString()));
    placeKeypad();
    // A child made after its parent is already visible stays hidden until it is shown explicitly.
    m_keypadFrame->show();
}

// Works out the frame's size before it exists, so it must change together with buildKeypad. Four
// columns, for instance, would make a grid of 4 * 84 + 3 * 8 = 360 and a frame 2 * (1 + 14) + 360
// = 390 wide; the height is 108 plus the grid's.
QSize KeypadPanel::keypadSize()
{
    // A Panel frame is as wide as its line; the layout is the one buildKeypad makes.
    constexpr int Frame = 1;
    constexpr int GridWidth
        = KeypadKeys::Columns * KeyWidth + (KeypadKeys::Columns - 1) * KeySpacing;
    constexpr int GridHeight = KeypadKeys::Rows * KeyHeight + (KeypadKeys::Rows - 1) * KeySpacing;
    return {2 * (Frame + PanelMargin) + GridWidth,
            2 * (Frame + PanelMargin) + DisplayHeight + PanelMargin + GridHeight};
}

bool KeypadPanel::RegisterFixedHotKeys()
{
    return m_hotKeys->RegisterFixedHotKeys();
}

QWidget *KeypadPanel::keypadFrame() const
{
    return m_keypadFrame;
}

// Uses the computed size until the frame is built, so that the tab asks for its full room before
// the first showing.
QSize KeypadPanel::minimumSizeHint() const
{
    const QSize panel = m_keypadFrame ? m_keypadFrame->sizeHint() : keypadSize();
    const QSize box = m_hotKeyBox->sizeHint();
    return {qMax(panel.width(), box.width()) + 2 * HotKeyBoxInset,
            panel.height() + box.height() + 3 * HotKeyBoxInset};
}

void KeypadPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_keypadFrame)
        buildKeypad();
}

void KeypadPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeKeypad();
    placeHotKeyBox();
}

void KeypadPanel::placeKeypad()
{
    if (m_keypadFrame)
        m_keypadFrame->move((width() - m_keypadFrame->width()) / 2,
                            (height() - m_keypadFrame->height()) / 2);
}

// With no layout to do it, both widgets must be resized to their contents before their sizes are
// used. The notice starts two insets after the box and is centred on its height.
void KeypadPanel::placeHotKeyBox()
{
    m_hotKeyBox->adjustSize();
    m_hotKeyBox->move(HotKeyBoxInset, height() - m_hotKeyBox->height() - HotKeyBoxInset);
    m_hotKeyNotice->adjustSize();
    m_hotKeyNotice->move(m_hotKeyBox->geometry().right() + 2 * HotKeyBoxInset,
                         m_hotKeyBox->y() + (m_hotKeyBox->height() - m_hotKeyNotice->height()) / 2);
}

// The mode is read from the radio button at each press, so there is no separate mode field to keep
// in step.
void KeypadPanel::pressKey(QAbstractButton *key)
{
    guarded(m_prompts, [&] {
        m_logic->press(Gbk::encode(key->text()), key->property("hint").toString().toLatin1(),
                       m_panelModeButton->isChecked());
    });
}

void KeypadPanel::usePanelCodes()
{
    setPanelKeysEnabled(true);
}

void KeypadPanel::useComposedKeys()
{
    setPanelKeysEnabled(false);
}

void KeypadPanel::setPanelKeysEnabled(bool enabled)
{
    for (QAbstractButton *key : std::as_const(m_panelOnlyKeys))
        key->setEnabled(enabled);
}

QString KeypadPanel::displayText() const
{
    return m_display ? m_display->text() : m_unbuiltDisplayText;
}

QByteArray KeypadPanel::text() const
{
    return Gbk::encode(displayText());
}

void KeypadPanel::setText(const QByteArray &text)
{
    const QString shown = Gbk::decode(text);
    if (m_display)
        showOnDisplay(shown);
    else
        m_unbuiltDisplayText = shown;
}

// Needs m_display, so callers check for it or have just made it. The alignment is chosen anew for
// each text: one 400 pixels wide in a 330 pixel display is right-aligned and loses its start.
void KeypadPanel::showOnDisplay(const QString &text)
{
    // Text wider than the display keeps its end, the key typed last, in view.
    const bool fits
        = m_display->fontMetrics().horizontalAdvance(text) <= m_display->contentsRect().width();
    m_display->setAlignment((fits ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
    m_display->setText(text);
}

bool KeypadPanel::isHotKeyBoxChecked() const
{
    return m_hotKeyBox->isChecked();
}

// A real change emits toggled and so runs hotKeyBoxToggled, just as a click does; setting the
// present state emits nothing.
void KeypadPanel::setHotKeyBoxChecked(bool checked)
{
    m_hotKeyBox->setChecked(checked);
}

void KeypadPanel::closeMainWindow()
{
    m_mainWindow->close();
}

// An empty text hides the notice. The new text has another width, so the notice must be sized and
// placed again.
void KeypadPanel::setHotKeyNotice(const QString &text)
{
    m_hotKeyNotice->setText(text);
    m_hotKeyNotice->setVisible(!text.isEmpty());
    placeHotKeyBox();
}

// Leaves the check mark as it is; the reason still shows, since Qt displays tooltips on disabled
// widgets too.
void KeypadPanel::disableHotKeyBox(const QString &reason)
{
    m_hotKeyBox->setEnabled(false);
    m_hotKeyBox->setToolTip(reason);
}
