// The hot-key tables and what each hot key does, with a recording hot-key service behind the
// real keypad tab.
#include "KeypadPanel.h"
#include "LinkWaits.h"
#include "Links.h"
#include "NullHotKeyService.h"
#include "Pty.h"
#include "RecordingHotKeyService.h"
#include "RecordingPrompts.h"
#include "TcpPeer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace {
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
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    f();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}
} // namespace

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
    void altF4ClosesMainWindow();
    void refusedFixedKey_data();
    void refusedFixedKey();
    void refusedKeypadKey_data();
    void refusedKeypadKey();
    void noHotKeyService();

private:
    void makePanel();
    QCheckBox *chk3() const { return m_panel->findChild<QCheckBox *>("chk3"); }
    QLabel *panel3() const { return m_panel->findChild<QLabel *>("Panel3"); }
    QList<QByteArray> keypadRegistered() const;

    std::unique_ptr<Pty> m_pty;
    std::unique_ptr<TcpPeer> m_peer;
    std::unique_ptr<Links> m_links;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<RecordingHotKeyService> m_service;
    std::unique_ptr<QWidget> m_mainWindow;
    KeypadPanel *m_panel = nullptr;
};

void TestHotKeys::init()
{
    m_pty = std::make_unique<Pty>();
    QVERIFY(m_pty->isValid());
    m_peer = std::make_unique<TcpPeer>();
    m_links = std::make_unique<Links>();
    m_links->setPortName(m_pty->slavePath());
    m_links->openSerial();
    m_prompts = std::make_unique<RecordingPrompts>();
    m_service = std::make_unique<RecordingHotKeyService>();
    m_mainWindow = std::make_unique<QWidget>();
}

void TestHotKeys::makePanel()
{
    m_panel
        = new KeypadPanel(*m_links, *m_prompts, *m_service, m_mainWindow.get(), m_mainWindow.get());
    m_mainWindow->show();
}

void TestHotKeys::cleanup()
{
    m_mainWindow.reset();
    m_service.reset();
    m_links.reset();
    m_peer.reset();
    m_pty.reset();
}

QList<QByteArray> TestHotKeys::keypadRegistered() const
{
    QList<QByteArray> out;
    for (const QByteArray &name : m_service->registeredNames())
        if (!namesOf(std::begin(fixedKeys), std::end(fixedKeys)).contains(name))
            out << name;
    return out;
}

void TestHotKeys::fixedKeysInOrder()
{
    makePanel();
    QVERIFY(m_panel->RegisterFixedHotKeys());
    QCOMPARE(m_service->calls.size(), int(std::size(fixedKeys)));
    for (int i = 0; i < m_service->calls.size(); ++i) {
        const auto &call = m_service->calls[i];
        QCOMPARE(call.op, QByteArray("register"));
        QCOMPARE(call.name, QByteArray(fixedKeys[i].name));
        QCOMPARE(call.key, fixedKeys[i].key);
        QCOMPARE(call.modifiers, fixedKeys[i].modifiers);
    }
    // Fixed keys only: the keypad keys wait for chk3.
    QVERIFY(keypadRegistered().isEmpty());
    QVERIFY(!chk3()->isChecked());
}

void TestHotKeys::keypadKeysFollowChk3()
{
    makePanel();
    QVERIFY(m_panel->RegisterFixedHotKeys());
    m_service->calls.clear();

    QTest::mouseClick(chk3(), Qt::LeftButton);
    QVERIFY(chk3()->isChecked());
    const QList<QByteArray> registered = m_service->names("register");
    QCOMPARE(registered, namesOf(std::begin(keypadKeys), std::end(keypadKeys)));
    int i = 0;
    for (const auto &call : std::as_const(m_service->calls)) {
        if (call.op != "register")
            continue;
        QCOMPARE(call.key, keypadKeys[i].key);
        QCOMPARE(call.modifiers, keypadKeys[i].modifiers);
        ++i;
    }
    QCOMPARE(keypadRegistered().size(), 32);

    m_service->calls.clear();
    QTest::mouseClick(chk3(), Qt::LeftButton);
    QVERIFY(!chk3()->isChecked());
    QCOMPARE(m_service->names("unregister"), namesOf(std::begin(keypadKeys), std::end(keypadKeys)));
    QVERIFY(m_service->names("register").isEmpty());
    QVERIFY(keypadRegistered().isEmpty());
    QCOMPARE(m_service->registeredNames().size(), 20);

    // Checked again: all 32 again, none refused as registered twice.
    chk3()->setChecked(true);
    QCOMPARE(keypadRegistered().size(), 32);
    QVERIFY(m_prompts->shown.isEmpty());
}

void TestHotKeys::capsLockTwice()
{
    makePanel();
    QVERIFY(m_panel->RegisterFixedHotKeys());
    QVERIFY(m_service->press("HOTKEY_CapsLock"));
    QVERIFY(chk3()->isChecked());
    QCOMPARE(keypadRegistered().size(), 32);
    QVERIFY(m_service->press("HOTKEY_CapsLock"));
    QVERIFY(!chk3()->isChecked());
    QVERIFY(keypadRegistered().isEmpty());
    // The fixed keys stay held throughout.
    QCOMPARE(m_service->registeredNames().size(), 20);
}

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
    QTest::newRow("extends what panel-key mode left")
        << false << "ENTER" << L {"HOTKEY_3", "HOTKEY_NunEnter"} << QByteArray("ENTER3") << "";
    QTest::newRow("keypad Enter on an empty display")
        << false << "" << L {"HOTKEY_NunEnter"} << QByteArray() << "";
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
    makePanel();
    QVERIFY(m_panel->RegisterFixedHotKeys());
    if (simulatedMode)
        m_panel->findChild<QWidget *>("RadioButton2")->setProperty("checked", true);
    chk3()->setChecked(true);
    panel3()->setText(before);
    for (const QByteArray &name : keys)
        QVERIFY2(m_service->press(name), name.constData());
    if (sent.isEmpty())
        QCOMPARE(m_pty->readFor(150), QByteArray());
    else
        QCOMPARE(m_pty->readAtLeast(int(sent.size()), 3000), sent);
    QCOMPARE(m_pty->readFor(50), QByteArray());
    QCOMPARE(panel3()->text(), display);
    QVERIFY(chk3()->isChecked());
    QVERIFY(m_mainWindow->isVisible());
    QVERIFY(m_prompts->shown.isEmpty());
}

void TestHotKeys::sendsOnEveryLink()
{
    QVERIFY(LinkWaits::connectTcp(*m_links, QStringLiteral("127.0.0.1"), m_peer->port()));
    QTRY_VERIFY(m_peer->hasClient());
    makePanel();
    QVERIFY(m_panel->RegisterFixedHotKeys());
    QVERIFY(m_service->press("HOTKEY_CapsLock"));
    for (const char *name : {"HOTKEY_1", "HOTKEY_2", "HOTKEY_AV", "HOTKEY_5", "HOTKEY_NunEnter"})
        QVERIFY(m_service->press(name));
    QCOMPARE(m_pty->readAtLeast(4, 3000), QByteArray("12B5"));
    QCOMPARE(m_peer->readAtLeast(4, 3000), QByteArray("12B5"));
    QCOMPARE(panel3()->text(), QString());
}

void TestHotKeys::altF4ClosesMainWindow()
{
    makePanel();
    QVERIFY(m_panel->RegisterFixedHotKeys());
    chk3()->setChecked(true);
    panel3()->setText(QStringLiteral("12"));
    QVERIFY(m_service->press("HOTKEY_Enter"));
    QVERIFY(!m_mainWindow->isVisible());
    // Closing sends nothing.
    QCOMPARE(m_pty->readFor(150), QByteArray());
}

void TestHotKeys::refusedFixedKey_data()
{
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("attempts");
    QTest::newRow("the first") << QByteArray("HOTKEY_CTRL_1") << "Ctrl+1" << 1;
    QTest::newRow("Alt+5") << QByteArray("HOTKEY_Alt_5") << "Alt+5" << 13;
    QTest::newRow("CapsLock") << QByteArray("HOTKEY_CapsLock") << "CapsLock" << 19;
    QTest::newRow("the last") << QByteArray("HOTKEY_NumLock") << "NumLock" << 20;
}

void TestHotKeys::refusedFixedKey()
{
    QFETCH(QByteArray, held);
    QFETCH(QString, keyText);
    QFETCH(int, attempts);
    makePanel();
    m_service->refuse.insert(held);
    bool ok = true;
    const QString err = captureStderr([&] { ok = m_panel->RegisterFixedHotKeys(); });
    QVERIFY(!ok);
    // Registration stops at the refused key; the caller ends the program.
    QCOMPARE(m_service->calls.size(), attempts);
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.contains(keyText + QLatin1Char(' ')), qPrintable(err));
    QVERIFY2(err.contains(QString::fromLatin1(held)), qPrintable(err));
    // No window message: a second copy ends quietly.
    QVERIFY(m_prompts->shown.isEmpty());
}

void TestHotKeys::refusedKeypadKey_data()
{
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<bool>("byCapsLock");
    QTest::newRow("Alt+F4 held by the window manager")
        << QByteArray("HOTKEY_Enter") << "Alt+F4" << false;
    QTest::newRow("Alt+F4, by CapsLock") << QByteArray("HOTKEY_Enter") << "Alt+F4" << true;
    QTest::newRow("the first main key") << QByteArray("HOTKEY_1") << "1" << false;
    QTest::newRow("keypad minus") << QByteArray("HOTKEY_NunClear") << "Num -" << true;
    QTest::newRow("the last") << QByteArray("HOTKEY_NunEnter") << "Enter" << false;
}

void TestHotKeys::refusedKeypadKey()
{
    QFETCH(QByteArray, held);
    QFETCH(QString, keyText);
    QFETCH(bool, byCapsLock);
    makePanel();
    QVERIFY(m_panel->RegisterFixedHotKeys());
    m_service->refuse.insert(held);
    if (byCapsLock)
        QVERIFY(m_service->press("HOTKEY_CapsLock"));
    else
        QTest::mouseClick(chk3(), Qt::LeftButton);

    QVERIFY(!chk3()->isChecked());
    QVERIFY(keypadRegistered().isEmpty());
    QCOMPARE(m_service->registeredNames().size(), 20);
    QCOMPARE(m_prompts->shown.size(), 1);
    QCOMPARE(m_prompts->shown[0].kind, QStringLiteral("error"));
    const QString text = m_prompts->shown[0].text;
    QVERIFY2(text.contains(QLatin1Char(' ') + keyText + QLatin1Char(' ')), qPrintable(text));
    QVERIFY(m_mainWindow->isVisible());

    // Once the other program lets go, checking the box takes all 32.
    m_service->refuse.clear();
    QTest::mouseClick(chk3(), Qt::LeftButton);
    QVERIFY(chk3()->isChecked());
    QCOMPARE(keypadRegistered().size(), 32);
    QCOMPARE(m_prompts->shown.size(), 1);
}

void TestHotKeys::noHotKeyService()
{
    m_service->isAvailable = false;
    makePanel();
    QVERIFY(m_panel->RegisterFixedHotKeys());
    QVERIFY(m_service->calls.isEmpty());
    QVERIFY(!chk3()->isEnabled());
    QCOMPARE(chk3()->toolTip(), NullHotKeyService::unavailableText());
    QCOMPARE(NullHotKeyService::unavailableText(), QStringLiteral("此桌面不提供全局快捷键"));

    // The real one behaves the same.
    NullHotKeyService none;
    KeypadPanel other(*m_links, *m_prompts, none, m_mainWindow.get());
    QVERIFY(other.RegisterFixedHotKeys());
    QVERIFY(!other.findChild<QCheckBox *>("chk3")->isEnabled());
}

QTEST_MAIN(TestHotKeys)
#include "tst_hotkeys.moc"
