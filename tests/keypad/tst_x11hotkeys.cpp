// The X11 hot keys for real: a private Xvfb, another program's window holding the focus, and
// xdotool typing through XTEST as a keyboard would.
#include "HotKeys.h"
#include "KeypadRig.h"
#include "OtherWindow.h"
#include "PlainKeypadHost.h"
#include "X11HotKeyService.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <memory>

#include <X11/keysym.h>

namespace {
void xdotool(const QStringList &keys)
{
    // "key" goes through XTEST, so the server applies its grabs as for a real keyboard.
    QProcess p;
    p.start(QStringLiteral("xdotool"), QStringList {QStringLiteral("key")} + keys);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        qFatal("xdotool key %s failed: %s", qPrintable(keys.join(' ')),
               p.readAllStandardError().constData());
}

// Runs the event loop for a while, so that whatever is still on its way arrives.
void settle(OtherWindow &other, int ms = 200)
{
    QTest::qWait(ms);
    other.pump();
}
} // namespace

class TestX11HotKeys final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void keysReachTheProgramInEveryLockState_data();
    void keysReachTheProgramInEveryLockState();
    void secondCopyIsRefused();
    void refusedVariantLeavesNothingHeld_data();
    void refusedVariantLeavesNothingHeld();
    void uncheckingReleasesTheKeys();
    void heldAltF4KeepsTheProgramRunning();

private:
    // The keypad tab with the fixed keys grabbed, and nothing recorded in the other window yet.
    bool makeGrabbingPanel();
    // Presses the lock keys needed to reach the wanted state.
    void setLocks(bool caps, bool num);
    bool capsOn() { return m_other->pointerState() & XCB_MOD_MASK_LOCK; }
    bool numOn() { return m_other->pointerState() & m_rig->service->numLockMask(); }

    std::unique_ptr<KeypadRig<X11HotKeyService>> m_rig;
    std::unique_ptr<OtherWindow> m_other;
};

void TestX11HotKeys::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestX11HotKeys::init()
{
    m_rig = std::make_unique<KeypadRig<X11HotKeyService>>(X11HotKeyService::forApplication());
    QVERIFY(m_rig->openSerial());
    QVERIFY(m_rig->service);
    QVERIFY(m_rig->service->numLockMask() != 0);
    m_other = std::make_unique<OtherWindow>();
    QVERIFY(m_other->isValid());
    QVERIFY(m_other->showAndFocus());
    // Each test starts with the lock keys off, whatever the one before left.
    setLocks(false, false);
}

void TestX11HotKeys::cleanup()
{
    m_rig.reset(); // the service releases every grab
    m_other.reset();
}

bool TestX11HotKeys::makeGrabbingPanel()
{
    m_rig->makePanel();
    const bool grabbed = m_rig->panel->RegisterFixedHotKeys();
    m_other->pump();
    m_other->clearPressed();
    return grabbed;
}

void TestX11HotKeys::setLocks(bool caps, bool num)
{
    if (capsOn() != caps)
        xdotool({QStringLiteral("Caps_Lock")});
    if (numOn() != num)
        xdotool({QStringLiteral("Num_Lock")});
    QTRY_COMPARE(capsOn(), caps);
    QTRY_COMPARE(numOn(), num);
}

void TestX11HotKeys::keysReachTheProgramInEveryLockState_data()
{
    QTest::addColumn<bool>("caps");
    QTest::addColumn<bool>("num");
    QTest::newRow("no lock") << false << false;
    QTest::newRow("CapsLock") << true << false;
    QTest::newRow("NumLock") << false << true;
    QTest::newRow("CapsLock and NumLock") << true << true;
}

void TestX11HotKeys::keysReachTheProgramInEveryLockState()
{
    QFETCH(bool, caps);
    QFETCH(bool, num);
    // CapsLock is itself a hot key: it checks chk3 and ends in the wanted state.
    setLocks(!caps, num);
    QVERIFY(makeGrabbingPanel());

    xdotool({QStringLiteral("Caps_Lock")});
    QTRY_VERIFY(m_rig->chk3()->isChecked());
    QTRY_COMPARE(capsOn(), caps);
    QCOMPARE(numOn(), num);

    xdotool({"KP_Divide", "v", "space", "7", "BackSpace", "1", "2", "b", "5", "KP_Enter"});
    QCOMPARE(m_rig->pty.readAtLeast(4, 5000), QByteArray("12B5"));
    QTRY_COMPARE(m_rig->displayText(), QString());

    // The keypad digits and point count only with NumLock on, as on Windows.
    const QByteArray expected = num ? "3B4All" : "3B4V";
    if (num)
        xdotool({"KP_9", "KP_Subtract", "KP_3", "KP_Multiply", "KP_4", "KP_Decimal", "Return"});
    else
        xdotool({"3", "KP_Multiply", "4", "KP_Add", "Return"});
    QCOMPARE(m_rig->pty.readAtLeast(int(expected.size()), 5000), expected);

    // Ctrl and Alt with digits are swallowed and do nothing.
    xdotool({"ctrl+1", "alt+8", "ctrl+0"});
    settle(*m_other);
    QCOMPARE(m_rig->displayText(), QString());
    QCOMPARE(m_rig->pty.readFor(100), QByteArray());

    // Nothing of it reached the window that has the focus (bar the modifier keys themselves).
    const xcb_keycode_t control = m_other->keycodeOf(XK_Control_L);
    const xcb_keycode_t alt = m_other->keycodeOf(XK_Alt_L);
    for (xcb_keycode_t code : m_other->pressed())
        QVERIFY2(code == control || code == alt, qPrintable(QString::number(code)));
    QVERIFY(m_rig->prompts.shown.isEmpty());
}

void TestX11HotKeys::secondCopyIsRefused()
{
    m_rig->makePanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());

    // A second copy on its own connection, as another process would be.
    auto second = X11HotKeyService::connect(nullptr);
    QVERIFY(second);
    PlainKeypadHost host;
    QStringList lines;
    HotKeys secondKeys(*second, m_rig->links, m_rig->prompts, host, host, nullptr,
                       [&](const QString &line) { lines << line; });
    host.hotKeys = &secondKeys;
    QVERIFY(!secondKeys.RegisterFixedHotKeys());
    // Every key is held by the first: each is named, and the box that says so comes once.
    QCOMPARE(lines.size(), 20);
    QVERIFY2(lines[0].contains(QStringLiteral("Ctrl+1")), qPrintable(lines[0]));
    QTRY_COMPARE(m_rig->prompts.messages().size(), 1);
    m_rig->prompts.shown.clear();

    // Once the first copy is gone, the keys are free for the second.
    m_rig->mainWindow.reset();
    m_rig->service.reset();
    lines.clear();
    QVERIFY(secondKeys.RegisterFixedHotKeys());
    QVERIFY(lines.isEmpty());
    host.setHotKeyBoxChecked(true);
    QVERIFY(host.checked);

    // And its keys arrive through its own connection.
    xdotool({"4", "KP_Multiply", "2", "KP_Enter"});
    QCOMPARE(m_rig->pty.readAtLeast(3, 5000), QByteArray("4B2"));
    QVERIFY(m_rig->prompts.shown.isEmpty());
}

void TestX11HotKeys::refusedVariantLeavesNothingHeld_data()
{
    QTest::addColumn<bool>("together");
    QTest::newRow("one key") << false;
    QTest::newRow("in a list of keys") << true;
}

void TestX11HotKeys::refusedVariantLeavesNothingHeld()
{
    QFETCH(bool, together);
    // Another program holds just one lock variant of the key.
    const xcb_keycode_t one = m_other->keycodeOf(XK_1);
    const xcb_keycode_t two = m_other->keycodeOf(XK_2);
    QVERIFY(m_other->grab(one, XCB_MOD_MASK_LOCK));
    if (together) {
        const QList<HotKeyId> ids = m_rig->service->registerHotKeys(
            {{"HOTKEY_2", 0, '2'}, {"HOTKEY_1", 0, '1'}, {"HOTKEY_3", 0, '3'}});
        QCOMPARE(ids.size(), 3);
        QVERIFY(ids[0] != 0);
        QCOMPARE(ids[1], HotKeyId(0));
        QVERIFY(ids[2] != 0);
        // The keys around the refused one are held.
        QVERIFY(!m_other->grab(two, 0));
    } else {
        const HotKeyId id = m_rig->service->addAtom("HOTKEY_1");
        QVERIFY(id != 0);
        QVERIFY(!m_rig->service->registerHotKey(id, 0, '1'));
    }
    m_other->ungrab(one, XCB_MOD_MASK_LOCK);

    // The variants that were granted went back: the other program gets all of them.
    const quint16 num = m_rig->service->numLockMask();
    for (quint16 mods : {quint16(0), quint16(num), quint16(num | XCB_MOD_MASK_LOCK)})
        QVERIFY(m_other->grab(one, mods));
}

void TestX11HotKeys::uncheckingReleasesTheKeys()
{
    m_rig->makePanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    m_rig->chk3()->setChecked(true);
    const xcb_keycode_t one = m_other->keycodeOf(XK_1);
    QVERIFY(!m_other->grab(one, 0));

    m_other->pump();
    m_other->clearPressed();
    xdotool({"1"});
    QTRY_COMPARE(m_rig->displayText(), QStringLiteral("1"));
    settle(*m_other);
    QVERIFY(m_other->pressed().isEmpty());

    QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);
    QVERIFY(!m_rig->chk3()->isChecked());
    // The digit types in the other window again.
    xdotool({"1", "space"});
    QTRY_VERIFY((m_other->pump(), m_other->pressed().size() == 2));
    QCOMPARE(m_other->pressed().first(), one);
    QCOMPARE(m_rig->displayText(), QStringLiteral("1"));
    // And another program may take the key now.
    QVERIFY(m_other->grab(one, 0));
    m_other->ungrab(one, 0);
}

void TestX11HotKeys::heldAltF4KeepsTheProgramRunning()
{
    // A window manager commonly holds Alt+F4.
    const xcb_keycode_t f4 = m_other->keycodeOf(XK_F4);
    QVERIFY(m_other->grab(f4, XCB_MOD_MASK_1));
    m_rig->mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_rig->mainWindow.get()));
    QVERIFY(makeGrabbingPanel());

    // The keypad keys that could be had work; the desktop keeps Alt+F4, and the operator is
    // told beside the box, not by a box of its own.
    xdotool({QStringLiteral("Caps_Lock")});
    QTRY_VERIFY(m_rig->chk3()->isChecked());
    auto *notice = m_rig->notice();
    QVERIFY(notice);
    QVERIFY2(notice->text().contains(QStringLiteral("Alt+F4")), qPrintable(notice->text()));
    xdotool({"3", "v", "KP_7", "KP_Enter"});
    QCOMPARE(m_rig->pty.readAtLeast(3, 5000), QByteArray("3V7"));
    QTRY_COMPARE(m_rig->displayText(), QString());
    settle(*m_other);
    QVERIFY(m_other->pressed().isEmpty());
    // The other program still holds Alt+F4, and the main window stays.
    xdotool({QStringLiteral("alt+F4")});
    settle(*m_other);
    QVERIFY(m_rig->mainWindow->isVisible());
    QVERIFY(m_rig->prompts.shown.isEmpty());

    // Let go of Alt+F4: unchecked and checked again, the box takes every key, and Alt+F4
    // closes the main window.
    m_other->ungrab(f4, XCB_MOD_MASK_1);
    xdotool({QStringLiteral("Caps_Lock")});
    QTRY_VERIFY(!m_rig->chk3()->isChecked());
    xdotool({QStringLiteral("Caps_Lock")});
    QTRY_VERIFY(m_rig->chk3()->isChecked());
    QVERIFY(notice->text().isEmpty());
    QVERIFY(m_rig->prompts.shown.isEmpty());
    xdotool({QStringLiteral("alt+F4")});
    QTRY_VERIFY(!m_rig->mainWindow->isVisible());
}

int main(int argc, char **argv)
{
    // Always a server of its own, so no key is ever typed into a real desktop.
    XvfbServer xvfb;
    QString error;
    if (!xvfb.start(&error)) {
        std::fprintf(stderr, "cannot start Xvfb: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("DISPLAY", xvfb.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestX11HotKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11hotkeys.moc"
