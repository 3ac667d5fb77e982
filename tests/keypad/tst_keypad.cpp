// The on-screen keypad: its keys and places, both modes, and what goes out on the links.
#include "KeypadRig.h"
#include "RecordingHotKeyService.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {
// Control name of each key by caption.
const QHash<QString, QString> &keyNames()
{
    // Control names do not follow the keypad order: "0" is BitBtn22, and SAVE, MODE and All are
    // 16, 17 and 18. Tests therefore look keys up by caption, spelled exactly as on the button
    // ("All", but "ENTER"). The table is built on first use and then shared.
    static const QHash<QString, QString> names {
        {"1", "BitBtn1"},       {"2", "BitBtn2"},      {"3", "BitBtn3"},      {"4", "BitBtn4"},
        {"5", "BitBtn5"},       {"6", "BitBtn6"},      {"7", "BitBtn7"},      {"8", "BitBtn8"},
        {"9", "BitBtn9"},       {"0", "BitBtn22"},     {"10+", "BitBtn10"},   {"20+", "BitBtn11"},
        {"30+", "BitBtn12"},    {"AV", "BitBtn13"},    {"V/VGA", "BitBtn14"}, {"AUDIO", "BitBtn15"},
        {"All", "BitBtn18"},    {"MODE", "BitBtn17"},  {"SAVE", "BitBtn16"},  {"BREAK", "BitBtn19"},
        {"CANCEL", "BitBtn20"}, {"ENTER", "BitBtn21"},
    };
    return names;
}
} // namespace

// Qt Test calls init() and cleanup() around every test function and around every data row, so each
// row works on a new rig with an empty display and both links open. No test depends on what
// another left behind.
class TestKeypad final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keysAndPlaces_data();
    void keysAndPlaces();
    void displayAndModeButtons();
    void startState();
    void simulatedModeDisablesSixKeys();
    void panelMode_data();
    void panelMode();
    void simulatedMode_data();
    void simulatedMode();
    void modeSwitchKeepsDisplay();
    void longTextKeepsTheKeypadSize();
    void noLinkOpen();
    void chk3StaysBottomLeft();
    void sizedBeforeShown();

private:
    // The panel keeps ownership of the returned button; the pointer is valid until cleanup() drops
    // the rig.
    QPushButton *key(const QString &caption) const;
    void press(const QStringList &captions);
    // The same bytes on the serial port and on the TCP connection.
    void expectSent(const QByteArray &bytes);
    void expectNothingSent();

    // Replaced in init() and emptied in cleanup(), so no widget pointer may be kept from one test
    // to the next.
    std::unique_ptr<KeypadRig<RecordingHotKeyService>> m_rig;
};

void TestKeypad::init()
{
    m_rig = std::make_unique<KeypadRig<RecordingHotKeyService>>();
    QVERIFY(m_rig->openSerial());
    QVERIFY(m_rig->connectTcpPeer());
    m_rig->makePanel()->resize(800, 600);
    m_rig->mainWindow->resize(800, 600);
    // The keys exist only once the tab has been shown (see sizedBeforeShown()), and the clicks and
    // geometry checks need widgets that are laid out. Hence each test starts with the window on
    // screen.
    m_rig->mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_rig->mainWindow.get()));
}

void TestKeypad::cleanup()
{
    // This gives every test one more condition: no message or error box may have come up.
    // noLinkOpen() relies on it to show that ENTER without a link stays silent.
    QVERIFY(m_rig->prompts.shown.isEmpty());
    m_rig.reset();
}

QPushButton *TestKeypad::key(const QString &caption) const
{
    auto *button = m_rig->panel->findChild<QPushButton *>(keyNames().value(caption));
    // QVERIFY cannot be used here, as it returns without a value. qFatal ends the whole test
    // program instead of handing a null button to mouseClick.
    if (!button)
        qFatal("no key %s", qPrintable(caption));
    return button;
}

void TestKeypad::press(const QStringList &captions)
{
    for (const QString &caption : captions)
        QTest::mouseClick(key(caption), Qt::LeftButton);
}

// A failed QCOMPARE returns from this helper only. The test is marked as failed, but the caller's
// next lines still run.
void TestKeypad::expectSent(const QByteArray &bytes)
{
    QCOMPARE(m_rig->pty.readAtLeast(int(bytes.size()), 3000), bytes);
    QCOMPARE(m_rig->peer.readAtLeast(int(bytes.size()), 3000), bytes);
    // Nothing more follows: no terminator.
    QCOMPARE(m_rig->pty.readFor(100), QByteArray());
    // received() holds all that came in since the last clear(), so this also catches surplus
    // bytes. Without the clear() below, a second call in the same test, as in
    // modeSwitchKeepsDisplay(), would find "*HK05" in front of "5B3".
    QCOMPARE(m_rig->peer.received(), bytes);
    m_rig->peer.clear();
}

void TestKeypad::expectNothingSent()
{
    // The 150 ms spent listening on the serial side is the only wait here; the TCP side is looked
    // at after it, so keep this order.
    QCOMPARE(m_rig->pty.readFor(150), QByteArray());
    QCOMPARE(m_rig->peer.received(), QByteArray());
}

void TestKeypad::keysAndPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Rows and columns count from 1. Row 3 has keys in columns 2 and 3 only, because the mode
    // buttons stand at its ends, and rows 4 to 7 leave column 1 free.
    const struct
    {
        const char *name, *caption, *code;
        int row, column;
    } keys[] = {
        {"BitBtn1", "1", "*HK01", 1, 1},       {"BitBtn2", "2", "*HK02", 1, 2},
        {"BitBtn3", "3", "*HK03", 1, 3},       {"BitBtn4", "4", "*HK04", 1, 4},
        {"BitBtn5", "5", "*HK05", 2, 1},       {"BitBtn6", "6", "*HK06", 2, 2},
        {"BitBtn7", "7", "*HK07", 2, 3},       {"BitBtn8", "8", "*HK08", 2, 4},
        {"BitBtn9", "9", "*HK09", 3, 2},       {"BitBtn22", "0", "*HK00", 3, 3},
        {"BitBtn10", "10+", "*HK23", 4, 2},    {"BitBtn11", "20+", "*HK24", 4, 3},
        {"BitBtn12", "30+", "*HK25", 4, 4},    {"BitBtn13", "AV", "*HK20", 5, 2},
        {"BitBtn14", "V/VGA", "*HK21", 5, 3},  {"BitBtn15", "AUDIO", "*HK22", 5, 4},
        {"BitBtn18", "All", "*HK10", 6, 2},    {"BitBtn17", "MODE", "*HK12", 6, 3},
        {"BitBtn16", "SAVE", "*HK13", 6, 4},   {"BitBtn19", "BREAK", "*HK11", 7, 2},
        {"BitBtn20", "CANCEL", "*HK14", 7, 3}, {"BitBtn21", "ENTER", "*HK15", 7, 4},
    };
    for (const auto &k : keys)
        QTest::newRow(k.name) << k.name << k.caption << k.code << k.row << k.column;
}

void TestKeypad::keysAndPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, code);
    QFETCH(int, row);
    QFETCH(int, column);

    // As many buttons as there are data rows: a key added to the panel without a row in the table
    // fails here.
    QCOMPARE(m_rig->panel->findChildren<QPushButton *>().size(), 22);
    auto *button = m_rig->panel->findChild<QPushButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), m_rig->panel->keypadFrame());
    QCOMPARE(button->text(), caption);
    // The code a key sends in panel mode is kept in its "hint" property; it must not show up as a
    // tool tip.
    QCOMPARE(button->property("hint").toString(), code);
    QVERIFY(button->toolTip().isEmpty());

    // Row 1 fixes the columns, the first key of each row its height on the panel; all keys
    // share one size.
    const QPushButton *columnKey = key(QString::number(column));
    // Leftmost key of each row, whatever its column. For V/VGA in row 5, column 3, the column key
    // is "3", the row key is "AV", and the key must start below "10+".
    const QString firstOfRow[] = {"1", "5", "9", "10+", "AV", "All", "BREAK"};
    const QPushButton *rowKey = key(firstOfRow[row - 1]);
    QCOMPARE(button->size(), key("1")->size());
    QCOMPARE(button->x(), columnKey->x());
    QCOMPARE(button->y(), rowKey->y());
    if (row > 1)
        QVERIFY(button->y() >= key(firstOfRow[row - 2])->geometry().bottom());
}

void TestKeypad::displayAndModeButtons()
{
    const QRect display = m_rig->panel3()->geometry();
    QCOMPARE(m_rig->panel3()->parentWidget(), m_rig->panel->keypadFrame());
    QVERIFY(display.bottom() < key("1")->y());
    QVERIFY(display.left() <= key("1")->x());
    QVERIFY(display.right() >= key("4")->geometry().right());
    QVERIFY(m_rig->panel3()->font().pointSize() >= 20);

    // The mode buttons share row 3 with "9" and "0", at its two ends.
    auto *r1 = m_rig->panel->findChild<QRadioButton *>("RadioButton1");
    auto *r2 = m_rig->panel->findChild<QRadioButton *>("RadioButton2");
    QVERIFY(r1 && r2);
    const QRect nine = key("9")->geometry();
    const QRect zero = key("0")->geometry();
    QVERIFY(r1->geometry().right() < nine.left());
    QVERIFY(r2->geometry().left() > zero.right());
    // Only an overlap in height is asked for, so the mode buttons need not be as tall as the keys
    // or line up with their tops.
    for (const QRadioButton *r : {r1, r2})
        QVERIFY(r->geometry().top() < nine.bottom() && r->geometry().bottom() > nine.top());
    QVERIFY(m_rig->panel->keypadFrame()->rect().contains(r2->geometry()));
}

void TestKeypad::startState()
{
    auto *r1 = m_rig->panel->findChild<QRadioButton *>("RadioButton1");
    auto *r2 = m_rig->panel->findChild<QRadioButton *>("RadioButton2");
    auto *chk3 = m_rig->panel->findChild<QCheckBox *>("chk3");
    QVERIFY(chk3);
    QCOMPARE(r1->text(), QStringLiteral("面板按键"));
    QCOMPARE(r2->text(), QStringLiteral("模拟按键"));
    QCOMPARE(r1->toolTip(), QStringLiteral("与矩阵前面板按键操作方式一样！"));
    QCOMPARE(r2->toolTip(),
             QStringLiteral("【输入通道】+【AV、VGA、AUDIO】+【输出通道数】+【ENTER】"
                            "  （CANCEL为清除！）"));
    QVERIFY(r1->isChecked());
    QVERIFY(!r2->isChecked());
    QCOMPARE(chk3->text(), QStringLiteral("使用电脑键盘快捷键控制"));
    QVERIFY(!chk3->isChecked());
    QVERIFY(chk3->isEnabled());
    QCOMPARE(m_rig->panel3()->text(), QString());
    for (const QPushButton *b : m_rig->panel->findChildren<QPushButton *>())
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
}

void TestKeypad::simulatedModeDisablesSixKeys()
{
    auto *r1 = m_rig->panel->findChild<QRadioButton *>("RadioButton1");
    auto *r2 = m_rig->panel->findChild<QRadioButton *>("RadioButton2");
    const QStringList six {"10+", "20+", "30+", "SAVE", "MODE", "BREAK"};

    QTest::mouseClick(r2, Qt::LeftButton);
    QVERIFY(r2->isChecked());
    // Goes through all 22 captions, so it also proves that the other 16 keys stay enabled.
    for (const QString &caption : keyNames().keys())
        QCOMPARE(key(caption)->isEnabled(), !six.contains(caption));
    // A disabled key does nothing.
    press({"1", "10+", "BREAK"});
    QCOMPARE(m_rig->panel3()->text(), QStringLiteral("1"));
    expectNothingSent();

    // Checking the other button by code has the effect of a click.
    r1->setChecked(true);
    for (const QString &caption : six)
        QVERIFY(key(caption)->isEnabled());
}

void TestKeypad::panelMode_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("5") << ""
                       << "5" << QByteArray("*HK05");
    QTest::newRow("0") << ""
                       << "0" << QByteArray("*HK00");
    QTest::newRow("ENTER sends its own code, not the display") << "12"
                                                               << "ENTER" << QByteArray("*HK15");
    QTest::newRow("CANCEL shows CANCEL") << "7"
                                         << "CANCEL" << QByteArray("*HK14");
    QTest::newRow("V/VGA") << ""
                           << "V/VGA" << QByteArray("*HK21");
    QTest::newRow("30+") << ""
                         << "30+" << QByteArray("*HK25");
    QTest::newRow("BREAK") << ""
                           << "BREAK" << QByteArray("*HK11");
}

void TestKeypad::panelMode()
{
    QFETCH(QString, before);
    QFETCH(QString, caption);
    QFETCH(QByteArray, code);
    // Set directly on the label, so that nothing goes out on the links before the key under test
    // is pressed.
    m_rig->panel3()->setText(before);
    press({caption});
    expectSent(code);
    // In panel mode the caption replaces the display and is not appended: "12" followed by ENTER
    // leaves "ENTER".
    QCOMPARE(m_rig->panel3()->text(), caption);
}

// In this mode keys only add to the display: AV adds "B", V/VGA "V", AUDIO "A", and All its own
// caption. ENTER sends the text as it stands and empties the display, so 1 2 V/VGA 4 ENTER gives
// "12V4". An empty "sent" means that no byte may go out.
void TestKeypad::simulatedMode_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("display");
    QTest::newRow("1 2 V/VGA 4 ENTER")
        << QStringList {"1", "2", "V/VGA", "4", "ENTER"} << QByteArray("12V4") << "";
    QTest::newRow("3 AV 5 ENTER") << QStringList {"3", "AV", "5", "ENTER"} << QByteArray("3B5")
                                  << "";
    QTest::newRow("AUDIO and All append")
        << QStringList {"1", "AUDIO", "All"} << QByteArray() << "1AAll";
    QTest::newRow("CANCEL empties without sending")
        << QStringList {"1", "2", "CANCEL"} << QByteArray() << "";
    // The 9 is dropped by CANCEL and only what follows is sent: 1, 0, B, 8.
    QTest::newRow("CANCEL midway")
        << QStringList {"9", "CANCEL", "1", "0", "AV", "8", "ENTER"} << QByteArray("10B8") << "";
    QTest::newRow("ENTER on an empty display") << QStringList {"ENTER"} << QByteArray() << "";
}

void TestKeypad::simulatedMode()
{
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, sent);
    QFETCH(QString, display);
    QTest::mouseClick(m_rig->panel->findChild<QRadioButton *>("RadioButton2"), Qt::LeftButton);
    press(keys);
    if (sent.isEmpty())
        expectNothingSent();
    else
        expectSent(sent);
    QCOMPARE(m_rig->panel3()->text(), display);
}

void TestKeypad::modeSwitchKeepsDisplay()
{
    press({"5"});
    expectSent("*HK05");
    QTest::mouseClick(m_rig->panel->findChild<QRadioButton *>("RadioButton2"), Qt::LeftButton);
    // The "5" left by panel mode now counts as typed text, which is why the next ENTER sends "5B3"
    // and not "B3".
    QCOMPARE(m_rig->panel3()->text(), QStringLiteral("5"));
    press({"AV", "3", "ENTER"});
    expectSent("5B3");
}

void TestKeypad::longTextKeepsTheKeypadSize()
{
    // The tab centres Panel4 once per resize: a display that widened the keypad as
    // the text grew would push it off centre and past the tab.
    const QSize keypad = m_rig->panel->keypadFrame()->size();
    QTest::mouseClick(m_rig->panel->findChild<QRadioButton *>("RadioButton2"), Qt::LeftButton);
    QStringList keys;
    // Twelve rounds of "All8" make 48 characters, more than the display can show.
    for (int i = 0; i < 12; ++i)
        keys << "All"
             << "8";
    press(keys);
    QCOMPARE(m_rig->panel3()->text(), QStringLiteral("All8").repeated(12));
    // Layout changes are posted as events. Without this call a keypad about to grow would still
    // report its old size.
    QCoreApplication::processEvents();
    // The width check after this one makes sure the text really is too long for the label; if it
    // fitted, an unchanged size would prove nothing.
    QCOMPARE(m_rig->panel->keypadFrame()->size(), keypad);
    QCOMPARE(m_rig->panel3()->width()
                 < m_rig->panel3()->fontMetrics().horizontalAdvance(m_rig->panel3()->text()),
             true);
    // The end of the text is what was typed last: it stays in view.
    QVERIFY(m_rig->panel3()->alignment() & Qt::AlignRight);
    // CANCEL followed by one digit makes the text short again, and the alignment must go back to
    // centred.
    press({"CANCEL", "3"});
    QVERIFY(m_rig->panel3()->alignment() & Qt::AlignHCenter);
    QCOMPARE(m_rig->panel->keypadFrame()->size(), keypad);
}

void TestKeypad::noLinkOpen()
{
    // Both links are closed after init() opened them, while the far ends keep listening. ENTER
    // must still empty the display.
    m_rig->links.closeSerial();
    m_rig->links.disconnectTcp();
    QTest::mouseClick(m_rig->panel->findChild<QRadioButton *>("RadioButton2"), Qt::LeftButton);
    press({"4", "ENTER"});
    QCOMPARE(m_rig->panel3()->text(), QString());
    QCOMPARE(m_rig->pty.readFor(150), QByteArray());
    QCOMPARE(m_rig->peer.received(), QByteArray());
}

void TestKeypad::chk3StaysBottomLeft()
{
    auto *chk3 = m_rig->panel->findChild<QCheckBox *>("chk3");
    const QSize keypad = m_rig->panel->keypadFrame()->size();
    for (const QSize size : {QSize(700, 560), QSize(1200, 900)}) {
        m_rig->panel->resize(size);
        QCOMPARE(m_rig->panel->keypadFrame()->size(), keypad);
        QVERIFY(chk3->x() >= 0 && chk3->x() <= 16);
        // bottom() is the last pixel row inside the box, so a box touching the tab's lower edge
        // gives a gap of 1, and 0 or less means it is cut off.
        const int gap = size.height() - chk3->geometry().bottom();
        QVERIFY2(gap > 0 && gap <= 16, qPrintable(QString::number(gap)));
        QVERIFY(chk3->width() >= chk3->sizeHint().width());
    }
    // The tab is never made smaller than the keypad and the box below it.
    QVERIFY(m_rig->panel->minimumSizeHint().height() > keypad.height() + chk3->height());
}

void TestKeypad::sizedBeforeShown()
{
    // The keypad is built when its tab is first shown; before that the tab already asks for
    // the room the built keypad takes.
    KeypadPanel hidden(m_rig->links, m_rig->prompts, *m_rig->service, m_rig->mainWindow.get());
    QVERIFY(!hidden.keypadFrame());
    QVERIFY(!hidden.findChild<QLabel *>(QStringLiteral("Panel3")));
    QCOMPARE(hidden.minimumSizeHint(), m_rig->panel->minimumSizeHint());
    const QSize size = m_rig->panel->keypadFrame()->size();
    // A lower bound from four columns and seven rows plus the display, leaving out the spacing
    // between them.
    QVERIFY(size.width() >= 4 * key("1")->width());
    QVERIFY(size.height() >= 7 * key("1")->height() + m_rig->panel3()->height());

    // Shown, it is built at once and centred in the tab.
    hidden.resize(700, 640);
    hidden.show();
    // No events are processed after show(): the keypad must be built and placed by the time that
    // call returns.
    QWidget *keypad = hidden.keypadFrame();
    QVERIFY(keypad && keypad->isVisible());
    QCOMPARE(keypad->size(), size);
    QCOMPARE(keypad->geometry().center(), hidden.rect().center());
    QVERIFY(hidden.findChild<QPushButton *>(keyNames().value("ENTER")));
}

// Creates the application object that widgets need before the tests run.
QTEST_MAIN(TestKeypad)
#include "tst_keypad.moc"
