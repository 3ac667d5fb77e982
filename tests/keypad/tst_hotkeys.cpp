// The hot-key tables and what each hot key does, with a recording hot-key service behind the
// real keypad tab.
#include "HotKeyServiceFactory.h"
#include "HotKeys.h"
#include "KeypadRig.h"
#include "NullHotKeyService.h"
#include "RecordingHotKeyService.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace {
// One table row. The tests compare name, key and modifiers with the recorded register calls, one
// field at a time.
struct Expected
{
    const char *name;
    quint32 key;
    quint32 modifiers;
};
constexpr quint32 Ctrl = 0x2;
constexpr quint32 Alt = 0x1;

// Written out here from the program's key tables, independently of the source.
const Expected fixedKeys[] = {
    {"HOTKEY_CTRL_1", 0x31, Ctrl}, {"HOTKEY_CTRL_2", 0x32, Ctrl}, {"HOTKEY_CTRL_3", 0x33, Ctrl},
    {"HOTKEY_CTRL_4", 0x34, Ctrl}, {"HOTKEY_CTRL_5", 0x35, Ctrl}, {"HOTKEY_CTRL_6", 0x36, Ctrl},
    {"HOTKEY_CTRL_7", 0x37, Ctrl}, {"HOTKEY_CTRL_8", 0x38, Ctrl}, {"HOTKEY_Alt_1", 0x31, Alt},
    {"HOTKEY_Alt_2", 0x32, Alt},   {"HOTKEY_Alt_3", 0x33, Alt},   {"HOTKEY_Alt_4", 0x34, Alt},
    {"HOTKEY_Alt_5", 0x35, Alt},   {"HOTKEY_Alt_6", 0x36, Alt},   {"HOTKEY_Alt_7", 0x37, Alt},
    {"HOTKEY_Alt_8", 0x38, Alt},   {"HOTKEY_CTRL_9", 0x39, Ctrl}, {"HOTKEY_CTRL_0", 0x30, Ctrl},
    {"HOTKEY_CapsLock", 0x14, 0},  {"HOTKEY_NumLock", 0x90, 0},
};
// The order counts: keypadKeysFollowChk3() compares the sequences of registering and of releasing
// with these 32 rows. HOTKEY_Enter is the Alt row that the tests treat as Alt+F4; the key that
// sends the display is HOTKEY_NunEnter.
const Expected keypadKeys[] = {
    {"HOTKEY_1", 0x31, 0},       {"HOTKEY_2", 0x32, 0},        {"HOTKEY_3", 0x33, 0},
    {"HOTKEY_4", 0x34, 0},       {"HOTKEY_5", 0x35, 0},        {"HOTKEY_6", 0x36, 0},
    {"HOTKEY_7", 0x37, 0},       {"HOTKEY_8", 0x38, 0},        {"HOTKEY_9", 0x39, 0},
    {"HOTKEY_0", 0x30, 0},       {"HOTKEY_Audio", 0x41, 0},    {"HOTKEY_VGA", 0x56, 0},
    {"HOTKEY_Clear", 0x08, 0},   {"HOTKEY_AV", 0x42, 0},       {"HOTKEY_All", 0x20, 0},
    {"HOTKEY_Enter", 0x73, Alt}, {"HOTKEY_Nun1", 0x61, 0},     {"HOTKEY_Nun2", 0x62, 0},
    {"HOTKEY_Nun3", 0x63, 0},    {"HOTKEY_Nun4", 0x64, 0},     {"HOTKEY_Nun5", 0x65, 0},
    {"HOTKEY_Nun6", 0x66, 0},    {"HOTKEY_Nun7", 0x67, 0},     {"HOTKEY_Nun8", 0x68, 0},
    {"HOTKEY_Nun9", 0x69, 0},    {"HOTKEY_Nun0", 0x60, 0},     {"HOTKEY_NunAudio", 0x6F, 0},
    {"HOTKEY_NunVGA", 0x6B, 0},  {"HOTKEY_NunClear", 0x6D, 0}, {"HOTKEY_NunAV", 0x6A, 0},
    {"HOTKEY_NunAll", 0x6E, 0},  {"HOTKEY_NunEnter", 0x0D, 0},
};

// Keeps the table's order, so comparing the result with recorded names also checks their sequence.
QList<QByteArray> namesOf(const Expected *begin, const Expected *end)
{
    QList<QByteArray> names;
    for (const Expected *e = begin; e != end; ++e)
        names << e->name;
    return names;
}

// What the program writes to standard error while `f` runs.
template<typename F> QString captureStderr(F &&f)
{
    QTemporaryFile file;
    if (!file.open())
        qFatal("no temporary file");
    // Text buffered earlier goes to the real standard error before the descriptor is switched;
    // otherwise it would end up in the captured file.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    f();
    // Flushed again before the descriptor is restored, so that what f wrote lands in the file and
    // not on the console.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The writes went through a duplicate of the file's descriptor, so reading has to start
    // explicitly from the beginning.
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}
} // namespace

// Each test presses keys by name through the recording service and reads the effects from its call
// list, the pty, the panel's widgets and the recorded prompts. No real key is grabbed, so refusals
// and a lost service can be produced at will.
class TestHotKeys final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fixedKeysInOrder();
    void keypadKeysFollowChk3();
    void capsLockTwice();
    void dispatch_data();
    void dispatch();
    void sendsOnEveryLink();
    void composedBeforeTheKeypadIsBuilt();
    void altF4ClosesMainWindow();
    void refusedFixedKey_data();
    void refusedFixedKey();
    void refusedKeypadKey_data();
    void refusedKeypadKey();
    void keysLeftWithTheDesktop_data();
    void keysLeftWithTheDesktop();
    void declinedLater_data();
    void declinedLater();
    void serviceGoesAway();
    void noHotKeyService();
    void backendForTheSession_data();
    void backendForTheSession();

private:
    QList<QByteArray> keypadRegistered() const;

    std::unique_ptr<KeypadRig<RecordingHotKeyService>> m_rig;
};

// QtTest runs this before each test function and each data row, so calls, refusals and prompts
// never carry over. If the serial link does not open, the test body is not run.
void TestHotKeys::init()
{
    m_rig = std::make_unique<KeypadRig<RecordingHotKeyService>>();
    QVERIFY(m_rig->openSerial());
}

// Runs after a failed test too, so the old window and links are gone before the next rig is made.
void TestHotKeys::cleanup()
{
    m_rig.reset();
}

// Whatever is registered and not in fixedKeys counts as a keypad key, so a name from neither table
// would show up in the counts as well. The names come back sorted, not in the order of
// registering.
QList<QByteArray> TestHotKeys::keypadRegistered() const
{
    QList<QByteArray> out;
    for (const QByteArray &name : m_rig->service->registeredNames())
        if (!namesOf(std::begin(fixedKeys), std::end(fixedKeys)).contains(name))
            out << name;
    return out;
}

// Registering the fixed keys makes exactly one call per row of fixedKeys, in that order, and
// leaves the check box alone.
void TestHotKeys::fixedKeysInOrder()
{
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    // Comparing the sizes first keeps fixedKeys[i] in range below, as a failed QCOMPARE leaves the
    // function.
    QCOMPARE(m_rig->service->calls.size(), int(std::size(fixedKeys)));
    for (int i = 0; i < m_rig->service->calls.size(); ++i) {
        const auto &call = m_rig->service->calls[i];
        QCOMPARE(call.op, QByteArray("register"));
        QCOMPARE(call.name, QByteArray(fixedKeys[i].name));
        QCOMPARE(call.key, fixedKeys[i].key);
        QCOMPARE(call.modifiers, fixedKeys[i].modifiers);
    }
    // Fixed keys only: the keypad keys wait for chk3.
    QVERIFY(keypadRegistered().isEmpty());
    QVERIFY(!m_rig->chk3()->isChecked());
}

// Follows the box through on, off and on again, checking the keypad keys each time while the fixed
// ones stay registered.
void TestHotKeys::keypadKeysFollowChk3()
{
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    // Drops the 20 fixed registrations from the record, so that only the calls caused by the click
    // are compared.
    m_rig->service->calls.clear();

    QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);
    QVERIFY(m_rig->chk3()->isChecked());
    const QList<QByteArray> registered = m_rig->service->names("register");
    // This settles both number and order of the names, so the index into keypadKeys in the loop
    // cannot run past its end.
    QCOMPARE(registered, namesOf(std::begin(keypadKeys), std::end(keypadKeys)));
    int i = 0;
    for (const auto &call : std::as_const(m_rig->service->calls)) {
        if (call.op != "register")
            continue;
        QCOMPARE(call.key, keypadKeys[i].key);
        QCOMPARE(call.modifiers, keypadKeys[i].modifiers);
        ++i;
    }
    QCOMPARE(keypadRegistered().size(), 32);

    m_rig->service->calls.clear();
    QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);
    QVERIFY(!m_rig->chk3()->isChecked());
    // The keys are released in the order in which they were taken.
    QCOMPARE(m_rig->service->names("unregister"),
             namesOf(std::begin(keypadKeys), std::end(keypadKeys)));
    QVERIFY(m_rig->service->names("register").isEmpty());
    QVERIFY(keypadRegistered().isEmpty());
    QCOMPARE(m_rig->service->registeredNames().size(), 20);

    // Checked again: all 32 again, none refused as registered twice.
    m_rig->chk3()->setChecked(true);
    // The recording service refuses an id that is still registered, so a key forgotten at the
    // release would be refused here and leave fewer than 32.
    QCOMPARE(keypadRegistered().size(), 32);
    QVERIFY(m_rig->prompts.shown.isEmpty());
}

// CapsLock is itself a fixed hot key, so it can switch the keypad on while no keypad key is
// registered, and off again.
void TestHotKeys::capsLockTwice()
{
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    QVERIFY(m_rig->service->press("HOTKEY_CapsLock"));
    QVERIFY(m_rig->chk3()->isChecked());
    QCOMPARE(keypadRegistered().size(), 32);
    QVERIFY(m_rig->service->press("HOTKEY_CapsLock"));
    QVERIFY(!m_rig->chk3()->isChecked());
    QVERIFY(keypadRegistered().isEmpty());
    // The fixed keys stay held throughout.
    QCOMPARE(m_rig->service->registeredNames().size(), 20);
}

// In each row, before is the display text at the start, keys are pressed in turn, sent is what
// must arrive on the serial link and display is the text left at the end. An empty sent means that
// nothing may arrive.
void TestHotKeys::dispatch_data()
{
    QTest::addColumn<bool>("simulatedMode");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QList<QByteArray>>("keys");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("display");
    using L = QList<QByteArray>;
    QTest::newRow("1 2 B 5 keypad Enter")
        << false << "" << L {"HOTKEY_1", "HOTKEY_2", "HOTKEY_AV", "HOTKEY_5", "HOTKEY_NunEnter"}
        << QByteArray("12B5") << "";
    QTest::newRow("numeric keypad 3 * 4 Enter, simulated mode")
        << true << "" << L {"HOTKEY_Nun3", "HOTKEY_NunAV", "HOTKEY_Nun4", "HOTKEY_NunEnter"}
        << QByteArray("3B4") << "";
    // Without Enter nothing is sent, and all 20 digits stay in the display: neither the main nor
    // the numeric keys are dropped or cut off at some length.
    QTest::newRow("every digit") << false << ""
                                 << L {"HOTKEY_1",    "HOTKEY_2",    "HOTKEY_3",    "HOTKEY_4",
                                       "HOTKEY_5",    "HOTKEY_6",    "HOTKEY_7",    "HOTKEY_8",
                                       "HOTKEY_9",    "HOTKEY_0",    "HOTKEY_Nun1", "HOTKEY_Nun2",
                                       "HOTKEY_Nun3", "HOTKEY_Nun4", "HOTKEY_Nun5", "HOTKEY_Nun6",
                                       "HOTKEY_Nun7", "HOTKEY_Nun8", "HOTKEY_Nun9", "HOTKEY_Nun0"}
                                 << QByteArray() << "12345678901234567890";
    QTest::newRow("letters") << false << ""
                             << L {"HOTKEY_Audio",    "HOTKEY_VGA",    "HOTKEY_AV",
                                   "HOTKEY_NunAudio", "HOTKEY_NunVGA", "HOTKEY_NunAV"}
                             << QByteArray() << "AVBAVB";
    QTest::newRow("Space and keypad point append All")
        << false << "" << L {"HOTKEY_All", "HOTKEY_NunAll"} << QByteArray() << "AllAll";
    QTest::newRow("Backspace clears")
        << false << "" << L {"HOTKEY_1", "HOTKEY_2", "HOTKEY_Clear"} << QByteArray() << "";
    QTest::newRow("keypad minus clears")
        << true << "" << L {"HOTKEY_7", "HOTKEY_NunClear"} << QByteArray() << "";
    // The first key does not replace text that is already there: "ENTER" and 3 make "ENTER3",
    // which Enter sends as it stands and then clears.
    QTest::newRow("extends what panel-key mode left")
        << false << "ENTER" << L {"HOTKEY_3", "HOTKEY_NunEnter"} << QByteArray("ENTER3") << "";
    QTest::newRow("keypad Enter on an empty display")
        << false << "" << L {"HOTKEY_NunEnter"} << QByteArray() << "";
    // These keys are registered, so the presses do reach the program; the "9" shows that they
    // neither add to the display nor clear or send it.
    QTest::newRow("Ctrl, Alt digits and NumLock do nothing")
        << false << "9" << L {"HOTKEY_CTRL_1", "HOTKEY_Alt_8", "HOTKEY_CTRL_0", "HOTKEY_NumLock"}
        << QByteArray() << "9";
}

void TestHotKeys::dispatch()
{
    QFETCH(bool, simulatedMode);
    QFETCH(QString, before);
    QFETCH(QList<QByteArray>, keys);
    QFETCH(QByteArray, sent);
    QFETCH(QString, display);
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    if (simulatedMode)
        m_rig->panel->findChild<QWidget *>("RadioButton2")->setProperty("checked", true);
    // The keypad keys are registered by checking the box, and press() returns false for a name
    // that is not registered, so this has to come before the presses.
    m_rig->chk3()->setChecked(true);
    m_rig->panel3()->setText(before);
    for (const QByteArray &name : keys)
        QVERIFY2(m_rig->service->press(name), name.constData());
    // Silence can only be shown by waiting, here for 150 ms. Where bytes are expected, the read
    // waits for their number, for up to 3 seconds.
    if (sent.isEmpty())
        QCOMPARE(m_rig->pty.readFor(150), QByteArray());
    else
        QCOMPARE(m_rig->pty.readAtLeast(int(sent.size()), 3000), sent);
    // Waits a little longer for surplus bytes, such as a terminator after "12B5" or the same text
    // sent twice.
    QCOMPARE(m_rig->pty.readFor(50), QByteArray());
    QCOMPARE(m_rig->panel3()->text(), display);
    QVERIFY(m_rig->chk3()->isChecked());
    QVERIFY(m_rig->mainWindow->isVisible());
    QVERIFY(m_rig->prompts.shown.isEmpty());
}

// A single Enter puts the composed text on the serial link and on the TCP link alike. The peer has
// to be connected before the presses, or there would be only one wire to send on.
void TestHotKeys::sendsOnEveryLink()
{
    QVERIFY(m_rig->connectTcpPeer());
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    QVERIFY(m_rig->service->press("HOTKEY_CapsLock"));
    for (const char *name : {"HOTKEY_1", "HOTKEY_2", "HOTKEY_AV", "HOTKEY_5", "HOTKEY_NunEnter"})
        QVERIFY(m_rig->service->press(name));
    QCOMPARE(m_rig->pty.readAtLeast(4, 3000), QByteArray("12B5"));
    QCOMPARE(m_rig->peer.readAtLeast(4, 3000), QByteArray("12B5"));
    QCOMPARE(m_rig->panel3()->text(), QString());
}

// The hot keys work on the panel's own text while Panel3 does not exist, and the label takes over
// that text when the tab is first shown.
void TestHotKeys::composedBeforeTheKeypadIsBuilt()
{
    // The operator works on another tab: the keypad's widgets were never built.
    m_rig->makePanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    QVERIFY(m_rig->service->press("HOTKEY_CapsLock"));
    QVERIFY(m_rig->chk3()->isChecked());
    for (const char *name : {"HOTKEY_1", "HOTKEY_2", "HOTKEY_AV"})
        QVERIFY(m_rig->service->press(name));
    // A null label proves that the presses did not build the keypad behind the operator's back;
    // the text is therefore read from the panel.
    QVERIFY(!m_rig->panel3());
    QCOMPARE(m_rig->displayText(), QStringLiteral("12B"));
    // The tab shown, its display shows what was composed, and the composing goes on.
    m_rig->mainWindow->show();
    // Checked without running the event loop: the label must exist as soon as show() returns.
    QVERIFY(m_rig->panel3());
    QCOMPARE(m_rig->panel3()->text(), QStringLiteral("12B"));
    for (const char *name : {"HOTKEY_5", "HOTKEY_NunEnter"})
        QVERIFY(m_rig->service->press(name));
    QCOMPARE(m_rig->pty.readAtLeast(4, 3000), QByteArray("12B5"));
    QCOMPARE(m_rig->panel3()->text(), QString());
}

// HOTKEY_Enter closes the window in spite of its name.
void TestHotKeys::altF4ClosesMainWindow()
{
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    m_rig->chk3()->setChecked(true);
    // Gives the display something to send, so that the silence checked below means something.
    m_rig->panel3()->setText(QStringLiteral("12"));
    QVERIFY(m_rig->service->press("HOTKEY_Enter"));
    QVERIFY(!m_rig->mainWindow->isVisible());
    // Closing sends nothing.
    QCOMPARE(m_rig->pty.readFor(150), QByteArray());
}

// The two lists run in parallel: keyTexts[i] is how the operator is told of the key held[i].
void TestHotKeys::refusedFixedKey_data()
{
    QTest::addColumn<QList<QByteArray>>("held");
    QTest::addColumn<QStringList>("keyTexts");
    using L = QList<QByteArray>;
    QTest::newRow("the first") << L {"HOTKEY_CTRL_1"} << QStringList {"Ctrl+1"};
    QTest::newRow("Alt+5") << L {"HOTKEY_Alt_5"} << QStringList {"Alt+5"};
    QTest::newRow("CapsLock") << L {"HOTKEY_CapsLock"} << QStringList {"CapsLock"};
    QTest::newRow("two, the last among them")
        << L {"HOTKEY_Alt_1", "HOTKEY_NumLock"} << QStringList {"Alt+1", "NumLock"};
}

// A refused fixed key makes RegisterFixedHotKeys() return false but does not stop it from trying
// the rest or undo what it already has.
void TestHotKeys::refusedFixedKey()
{
    QFETCH(QList<QByteArray>, held);
    QFETCH(QStringList, keyTexts);
    m_rig->showPanel();
    for (const QByteArray &name : held)
        m_rig->service->refuse.insert(name);
    // Starts as true, so the check below passes only if the call really returned false.
    bool ok = true;
    const QString err = captureStderr([&] { ok = m_rig->panel->RegisterFixedHotKeys(); });
    QVERIFY(!ok);
    // Every key is tried; the program goes on with the others.
    QCOMPARE(m_rig->service->calls.size(), 20);
    // With two keys held, 18 of the 20 remain registered.
    QCOMPARE(m_rig->service->registeredNames().size(), 20 - held.size());
    for (const QByteArray &name : held)
        QVERIFY(!m_rig->service->isRegistered(name));
    // One line per key on standard error, one box that names them all once the event loop
    // runs (at start-up the main window is shown by then).
    QCOMPARE(err.count(QLatin1Char('\n')), held.size());
    for (int i = 0; i < held.size(); ++i) {
        // The space after the key text requires a complete match: "Alt+1" followed by another
        // character would not count.
        QVERIFY2(err.contains(keyTexts[i] + QLatin1Char(' ')), qPrintable(err));
        QVERIFY2(err.contains(QString::fromLatin1(held[i])), qPrintable(err));
    }
    // The box must not open during the call itself, so the list is still empty here; QTRY_COMPARE
    // then runs the event loop until it appears.
    QVERIFY(m_rig->prompts.shown.isEmpty());
    QTRY_COMPARE(m_rig->prompts.shown.size(), 1);
    QCOMPARE(m_rig->prompts.shown[0].kind, QStringLiteral("message"));
    for (const QString &key : keyTexts)
        QVERIFY2(m_rig->prompts.shown[0].text.contains(key),
                 qPrintable(m_rig->prompts.shown[0].text));

    // The keys that were had still work: CapsLock (unless held) and the keypad keys.
    if (!held.contains("HOTKEY_CapsLock")) {
        // Left out in the row where CapsLock itself is held, since press() would then return
        // false.
        QVERIFY(m_rig->service->press("HOTKEY_CapsLock"));
        QVERIFY(m_rig->chk3()->isChecked());
        QCOMPARE(keypadRegistered().size(), 32);
    }
    // Gives a second box time to appear, for instance one per key instead of one for all.
    QTest::qWait(20);
    QCOMPARE(m_rig->prompts.shown.size(), 1);
}

// The rows cover a main digit, a letter, a numeric digit and Enter, and switch the keypad on both
// by mouse and by CapsLock, which must fail in the same way.
void TestHotKeys::refusedKeypadKey_data()
{
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<bool>("byCapsLock");
    QTest::newRow("the first main key") << QByteArray("HOTKEY_1") << "1" << false;
    QTest::newRow("a letter, by CapsLock") << QByteArray("HOTKEY_VGA") << "V" << true;
    QTest::newRow("a keypad digit") << QByteArray("HOTKEY_Nun7") << "Num 7" << false;
    QTest::newRow("keypad Enter") << QByteArray("HOTKEY_NunEnter") << "Enter" << false;
}

// Sets up two refusals at once, one the keypad needs and one it can do without, then checks the
// rollback, the single error and a later success.
void TestHotKeys::refusedKeypadKey()
{
    // Without a digit, a letter or Enter the keypad cannot work: all go back, the box is
    // unchecked and says which key another program holds.
    QFETCH(QByteArray, held);
    QFETCH(QString, keyText);
    QFETCH(bool, byCapsLock);
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    m_rig->service->refuse.insert(held);
    // Alt+F4 as well: the key the keypad needs is the one named.
    m_rig->service->refuse.insert("HOTKEY_Enter");
    if (byCapsLock)
        QVERIFY(m_rig->service->press("HOTKEY_CapsLock"));
    else
        QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);

    QVERIFY(!m_rig->chk3()->isChecked());
    QVERIFY(keypadRegistered().isEmpty());
    // The rollback stops at the keypad keys; the 20 fixed ones stay registered, so CapsLock can be
    // used to try again.
    QCOMPARE(m_rig->service->registeredNames().size(), 20);
    // Read without waiting: unlike the box for fixed keys, this one is shown before the click or
    // key press returns.
    QCOMPARE(m_rig->prompts.shown.size(), 1);
    QCOMPARE(m_rig->prompts.shown[0].kind, QStringLiteral("error"));
    const QString text = m_rig->prompts.shown[0].text;
    // The spaces on both sides keep the short name "1" from being found inside "Num 1" or "Alt+1".
    QVERIFY2(text.contains(QLatin1Char(' ') + keyText + QLatin1Char(' ')), qPrintable(text));
    QVERIFY(m_rig->mainWindow->isVisible());

    // Once the other program lets go, checking the box takes all 32.
    m_rig->service->refuse.clear();
    QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);
    QVERIFY(m_rig->chk3()->isChecked());
    QCOMPARE(keypadRegistered().size(), 32);
    // Still the one error from the first attempt; success adds no box.
    QCOMPARE(m_rig->prompts.shown.size(), 1);
}

// Each row refuses only keys that the keypad can do without, so the box has to stay checked in all
// of them.
void TestHotKeys::keysLeftWithTheDesktop_data()
{
    QTest::addColumn<QList<QByteArray>>("held");
    QTest::addColumn<QStringList>("keyTexts");
    QTest::addColumn<bool>("byCapsLock");
    using L = QList<QByteArray>;
    QTest::newRow("Alt+F4, by a click") << L {"HOTKEY_Enter"} << QStringList {"Alt+F4"} << false;
    QTest::newRow("Alt+F4, by CapsLock") << L {"HOTKEY_Enter"} << QStringList {"Alt+F4"} << true;
    QTest::newRow("Space and keypad minus")
        << L {"HOTKEY_All", "HOTKEY_NunClear"} << QStringList {"Space", "Num -"} << true;
}

// Covers partial success: the keypad runs with fewer keys, says so in the notice and recovers once
// the keys are free.
void TestHotKeys::keysLeftWithTheDesktop()
{
    // Keys the keypad can do without stay with the desktop; the others are registered and
    // work, and the operator is told once beside the box, never by a window.
    QFETCH(QList<QByteArray>, held);
    QFETCH(QStringList, keyTexts);
    QFETCH(bool, byCapsLock);
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    for (const QByteArray &name : held)
        m_rig->service->refuse.insert(name);
    auto *notice = m_rig->panel->findChild<QLabel *>("chk3Notice");
    QVERIFY(notice);
    QVERIFY(notice->text().isEmpty());
    if (byCapsLock)
        QVERIFY(m_rig->service->press("HOTKEY_CapsLock"));
    else
        QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);

    QVERIFY(m_rig->chk3()->isChecked());
    // One refused key leaves 31 registered, two leave 30.
    QCOMPARE(keypadRegistered().size(), 32 - held.size());
    for (const QByteArray &name : held)
        QVERIFY(!m_rig->service->isRegistered(name));
    // Kept for the comparison after the repeated toggling, where the notice must neither grow nor
    // change.
    const QString told = notice->text();
    for (const QString &key : keyTexts)
        QVERIFY2(told.contains(key), qPrintable(told));
    QVERIFY(!notice->isHidden());

    for (const char *name : {"HOTKEY_1", "HOTKEY_VGA", "HOTKEY_Nun2", "HOTKEY_NunEnter"})
        QVERIFY2(m_rig->service->press(name), name);
    // HOTKEY_NunEnter sends the three characters before it and adds none of its own.
    QCOMPARE(m_rig->pty.readAtLeast(3, 3000), QByteArray("1V2"));
    QCOMPARE(m_rig->panel3()->text(), QString());

    // CapsLock off and on, again and again: the same keys, the same notice, no box.
    for (int i = 0; i < 20; ++i)
        QVERIFY(m_rig->service->press("HOTKEY_CapsLock"));
    // Twenty presses are an even number, so the box ends as it began, having been switched on
    // again ten times with the same keys refused.
    QVERIFY(m_rig->chk3()->isChecked());
    QCOMPARE(keypadRegistered().size(), 32 - held.size());
    QCOMPARE(notice->text(), told);
    // Lets the event loop run, so that a box opened with a delay would be recorded before the
    // check.
    QTest::qWait(20);
    QVERIFY(m_rig->prompts.shown.isEmpty());
    QVERIFY(m_rig->mainWindow->isVisible());

    // Unchecked, the keys go back to the other programs; once the desktop lets go, all 32
    // are taken and the notice goes.
    QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);
    QVERIFY(keypadRegistered().isEmpty());
    m_rig->service->refuse.clear();
    QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);
    QCOMPARE(keypadRegistered().size(), 32);
    QVERIFY(notice->text().isEmpty());
    QVERIFY(notice->isHidden());
}

// Declining Alt+F4 leaves a usable keypad, while a missing digit switches it off, the same
// division as for keys refused at registration.
void TestHotKeys::declinedLater_data()
{
    QTest::addColumn<QList<QByteArray>>("declined");
    QTest::addColumn<bool>("keypadWorks");
    using L = QList<QByteArray>;
    QTest::newRow("Alt+F4") << L {"HOTKEY_Enter"} << true;
    QTest::newRow("a digit") << L {"HOTKEY_Nun5"} << false;
}

void TestHotKeys::declinedLater()
{
    // A desktop that asks the user first accepts every key at once and reports later the
    // ones that were declined: they count as refused.
    QFETCH(QList<QByteArray>, declined);
    QFETCH(bool, keypadWorks);
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    m_rig->chk3()->setChecked(true);
    QCOMPARE(keypadRegistered().size(), 32);
    // The service drops the declined ids first and then emits one signal for them, and the box
    // must have reacted by the time this returns.
    m_rig->service->decline(declined);

    QCOMPARE(m_rig->chk3()->isChecked(), keypadWorks);
    auto *notice = m_rig->panel->findChild<QLabel *>("chk3Notice");
    if (keypadWorks) {
        QVERIFY(m_rig->prompts.shown.isEmpty());
        QVERIFY2(notice->text().contains(QStringLiteral("Alt+F4")), qPrintable(notice->text()));
        // Only the declined key is gone from the 32.
        QCOMPARE(keypadRegistered().size(), 31);
    } else {
        QCOMPARE(m_rig->prompts.errors().size(), 1);
        // The other 31 keys, which the desktop had accepted, are handed back too.
        QVERIFY(keypadRegistered().isEmpty());
    }
}

// Losing the service in mid-use unchecks and disables the box, explains why in its tool tip, and
// puts one line on standard error and one message on the screen.
void TestHotKeys::serviceGoesAway()
{
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    m_rig->chk3()->setChecked(true);
    QString err;
    err = captureStderr([&] { Q_EMIT m_rig->service->serviceLost(); });
    QVERIFY(!m_rig->chk3()->isChecked());
    QVERIFY(!m_rig->chk3()->isEnabled());
    QCOMPARE(m_rig->chk3()->toolTip(), HotKeys::serviceLostMessage());
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    // The message is waited for because it may come from the event loop, while the state of the
    // box is checked at once.
    QTRY_COMPARE(m_rig->prompts.messages(), QStringList {HotKeys::serviceLostMessage()});
    // Nothing it still holds is reported: no key does anything any more.
    m_rig->panel3()->setText(QStringLiteral("4"));
    // Emitted directly because press() would return false for a key already released. addAtom()
    // returns the existing id for a known name. Enter would normally send the "4" and clear the
    // display, so both checks below show that the press is ignored.
    Q_EMIT m_rig->service->hotKeyPressed(m_rig->service->addAtom("HOTKEY_NunEnter"));
    QCOMPARE(m_rig->panel3()->text(), QStringLiteral("4"));
    QCOMPARE(m_rig->pty.readFor(100), QByteArray());
}

// A desktop without global hot keys is not a refusal: RegisterFixedHotKeys() returns true, nothing
// is tried, and the disabled box says why.
void TestHotKeys::noHotKeyService()
{
    m_rig->service->isAvailable = false;
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    QVERIFY(m_rig->service->calls.isEmpty());
    QVERIFY(!m_rig->chk3()->isEnabled());
    QCOMPARE(m_rig->chk3()->toolTip(), NullHotKeyService::unavailableText());
    QCOMPARE(NullHotKeyService::unavailableText(), QStringLiteral("此桌面不提供全局快捷键"));

    // The real one behaves the same.
    NullHotKeyService none;
    KeypadPanel other(m_rig->links, m_rig->prompts, none, m_rig->mainWindow.get());
    QVERIFY(other.RegisterFixedHotKeys());
    QVERIFY(!other.findChild<QCheckBox *>("chk3")->isEnabled());
}

// The portal column is what the callback answers when asked whether a portal is offered; backend
// is the choice that must follow from it and the three session values.
void TestHotKeys::backendForTheSession_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<bool>("portal");
    QTest::addColumn<int>("backend");
    const int x11 = int(HotKeyBackend::X11), portal = int(HotKeyBackend::Portal),
              none = int(HotKeyBackend::None);
    // The portal is on offer in this row, yet a plain X11 session keeps the X11 backend.
    QTest::newRow("X11 session") << "xcb" << QByteArray("x11") << QByteArray() << true << x11;
    QTest::newRow("X11, no session type") << "xcb" << QByteArray() << QByteArray() << false << x11;
    // XWayland on a Wayland session sees only the keys typed into X programs.
    QTest::newRow("XWayland on a Wayland session")
        << "xcb" << QByteArray("wayland") << QByteArray("wayland-0") << false << none;
    QTest::newRow("XWayland, portal offered")
        << "xcb" << QByteArray("wayland") << QByteArray("wayland-0") << true << portal;
    // Without a session type, the Wayland display name alone marks the session as Wayland.
    QTest::newRow("Wayland, no session type, portal")
        << "wayland" << QByteArray() << QByteArray("wayland-0") << true << portal;
    QTest::newRow("Wayland without the portal")
        << "wayland" << QByteArray("wayland") << QByteArray("wayland-0") << false << none;
    // A portal on offer does not matter either when the platform belongs to no desktop session.
    QTest::newRow("offscreen") << "offscreen" << QByteArray() << QByteArray() << true << none;
    QTest::newRow("Windows") << "windows" << QByteArray() << QByteArray() << false
                             << int(HotKeyBackend::Windows);
}

// Checks the choice and also how often the callback was used, since a needless question would go
// unnoticed in the result alone.
void TestHotKeys::backendForTheSession()
{
    QFETCH(QString, platform);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(bool, portal);
    QFETCH(int, backend);
    int asked = 0;
    // The callback stands for the question on the session bus and counts its calls.
    const HotKeyBackend chosen = chooseHotKeyBackend(platform, sessionType, waylandDisplay, [&] {
        ++asked;
        return portal;
    });
    QCOMPARE(int(chosen), backend);
    // The portal is asked for (a call on the session bus) only on a Wayland session.
    const bool wayland
        = sessionType == "wayland" || (sessionType.isEmpty() && !waylandDisplay.isEmpty());
    // Exactly one call on Wayland, even when the platform is "xcb", and none elsewhere: the
    // offscreen row offers a portal, but asked must stay 0.
    QCOMPARE(asked, wayland ? 1 : 0);
}

QTEST_MAIN(TestHotKeys)
#include "tst_hotkeys.moc"
