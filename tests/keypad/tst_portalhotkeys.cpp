// The hot keys through the desktop's GlobalShortcuts portal, against a stand-in portal on a
// private session bus: what the program binds, what the portal's Activated signal does to
// the keypad, keys the user declines, and the portal going away.
#include "HotKeyServiceFactory.h"
#include "HotKeys.h"
#include "KeypadRig.h"
#include "PortalHotKeyService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {
// The triggers a user expects to see proposed, written out from the key tables.
const QMap<QString, QString> fixedTriggers {
    {"HOTKEY_CTRL_1", "CTRL+1"},      {"HOTKEY_CTRL_2", "CTRL+2"},    {"HOTKEY_CTRL_3", "CTRL+3"},
    {"HOTKEY_CTRL_4", "CTRL+4"},      {"HOTKEY_CTRL_5", "CTRL+5"},    {"HOTKEY_CTRL_6", "CTRL+6"},
    {"HOTKEY_CTRL_7", "CTRL+7"},      {"HOTKEY_CTRL_8", "CTRL+8"},    {"HOTKEY_Alt_1", "ALT+1"},
    {"HOTKEY_Alt_2", "ALT+2"},        {"HOTKEY_Alt_3", "ALT+3"},      {"HOTKEY_Alt_4", "ALT+4"},
    {"HOTKEY_Alt_5", "ALT+5"},        {"HOTKEY_Alt_6", "ALT+6"},      {"HOTKEY_Alt_7", "ALT+7"},
    {"HOTKEY_Alt_8", "ALT+8"},        {"HOTKEY_CTRL_9", "CTRL+9"},    {"HOTKEY_CTRL_0", "CTRL+0"},
    {"HOTKEY_CapsLock", "Caps_Lock"}, {"HOTKEY_NumLock", "Num_Lock"},
};
} // namespace

class TestPortalHotKeys final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void noPortalOnTheBus();
    void fixedKeysBoundWithTheirTriggers();
    void activatedDrivesTheKeypad();
    void declined_data();
    void declined();
    void declinedFixedKey();
    void portalGoesAway();

private:
    bool startPortal();
    // The next line of the stand-in that starts with `prefix`, or empty after the time-out.
    QString waitForLine(const QString &prefix, int timeoutMs = 5000);
    // "bind <session> id=trigger ...": the session and the triggers by id.
    static QMap<QString, QString> triggersOf(const QString &bindLine, QString *session = nullptr);
    void tell(const QByteArray &line);
    // Fixed keys bound, chk3 checked, the keypad's session bound; its session path.
    QString checkChk3();

    std::unique_ptr<QProcess> m_portal;
    QStringList m_portalLines;
    int m_read = 0;
    // Its service comes with the portal.
    std::unique_ptr<KeypadRig<PortalHotKeyService>> m_rig;
};

void TestPortalHotKeys::initTestCase()
{
    // Never the user's own desktop: the test runs on a private bus where no portal runs yet.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "no session bus: run this test under dbus-run-session (ctest does)");
    QVERIFY2(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
                 QStringLiteral("org.freedesktop.portal.Desktop")),
             "a portal already runs on this bus: not a private bus");
}

void TestPortalHotKeys::init()
{
    m_rig = std::make_unique<KeypadRig<PortalHotKeyService>>(nullptr);
    QVERIFY(m_rig->openSerial());
}

void TestPortalHotKeys::cleanup()
{
    m_rig->mainWindow.reset();
    m_rig->service.reset();
    if (m_portal) {
        m_portal->closeWriteChannel();
        if (!m_portal->waitForFinished(3000))
            m_portal->kill();
        m_portal->waitForFinished();
        m_portal.reset();
    }
    // Let the bus see the name go before the next test starts a portal.
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.portal.Desktop")));
    m_portalLines.clear();
    m_read = 0;
    m_rig.reset();
}

bool TestPortalHotKeys::startPortal()
{
    m_portal = std::make_unique<QProcess>();
    m_portal->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_portal.get(), &QProcess::readyReadStandardOutput, this, [this] {
        while (m_portal->canReadLine())
            m_portalLines << QString::fromUtf8(m_portal->readLine()).trimmed();
    });
    m_portal->start(QStringLiteral(VANTRELO_STANDIN_PORTAL), {});
    if (!m_portal->waitForStarted(10000) || waitForLine(QStringLiteral("ready")).isEmpty())
        return false;
    m_rig->service = PortalHotKeyService::forSessionBus();
    return m_rig->service != nullptr;
}

QString TestPortalHotKeys::waitForLine(const QString &prefix, int timeoutMs)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            for (; m_read < m_portalLines.size(); ++m_read) {
                if (m_portalLines[m_read].startsWith(prefix)) {
                    found = m_portalLines[m_read++];
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QMap<QString, QString> TestPortalHotKeys::triggersOf(const QString &bindLine, QString *session)
{
    QMap<QString, QString> out;
    const QStringList words = bindLine.split(QLatin1Char(' '));
    if (session)
        *session = words.value(1);
    for (int i = 2; i < words.size(); ++i) {
        const int eq = words[i].indexOf(QLatin1Char('='));
        out.insert(words[i].left(eq), words[i].mid(eq + 1));
    }
    return out;
}

void TestPortalHotKeys::tell(const QByteArray &line)
{
    m_portal->write(line + '\n');
}

QString TestPortalHotKeys::checkChk3()
{
    m_rig->showPanel();
    m_rig->panel->RegisterFixedHotKeys();
    if (waitForLine(QStringLiteral("bind ")).isEmpty())
        return {};
    QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);
    QString session;
    const QMap<QString, QString> keypad
        = triggersOf(waitForLine(QStringLiteral("bind ")), &session);
    return keypad.size() == 32 ? session : QString();
}

void TestPortalHotKeys::noPortalOnTheBus()
{
    // Without a portal the bus offers none, and a Wayland session then has no hot keys (the
    // program keeps its message and the greyed box).
    QVERIFY(!PortalHotKeyService::offeredOn(QDBusConnection::sessionBus(), 2000));
    QVERIFY(!PortalHotKeyService::forSessionBus());
    QCOMPARE(
        chooseHotKeyBackend(
            QStringLiteral("wayland"), "wayland", "wayland-0",
            [] { return PortalHotKeyService::offeredOn(QDBusConnection::sessionBus(), 2000); }),
        HotKeyBackend::None);
    QVERIFY(startPortal());
    QCOMPARE(
        chooseHotKeyBackend(
            QStringLiteral("wayland"), "wayland", "wayland-0",
            [] { return PortalHotKeyService::offeredOn(QDBusConnection::sessionBus(), 2000); }),
        HotKeyBackend::Portal);
}

void TestPortalHotKeys::fixedKeysBoundWithTheirTriggers()
{
    QVERIFY(startPortal());
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    // One session for the fixed keys, bound in one call with every key's preferred trigger.
    QVERIFY(!waitForLine(QStringLiteral("session ")).isEmpty());
    QCOMPARE(triggersOf(waitForLine(QStringLiteral("bind "))), fixedTriggers);
    QTest::qWait(200);
    QVERIFY(waitForLine(QStringLiteral("bind "), 100).isEmpty());
    QVERIFY(m_rig->prompts.shown.isEmpty());
    QVERIFY(m_rig->chk3()->isEnabled());
}

void TestPortalHotKeys::activatedDrivesTheKeypad()
{
    QVERIFY(startPortal());
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    QVERIFY(!waitForLine(QStringLiteral("bind ")).isEmpty());

    // CapsLock from the portal checks chk3; the keypad keys become a session of their own.
    tell("activate HOTKEY_CapsLock");
    QTRY_VERIFY(m_rig->chk3()->isChecked());
    QString session;
    const QMap<QString, QString> keypad
        = triggersOf(waitForLine(QStringLiteral("bind ")), &session);
    QCOMPARE(keypad.size(), 32);
    QCOMPARE(keypad.value("HOTKEY_5"), QStringLiteral("5"));
    QCOMPARE(keypad.value("HOTKEY_AV"), QStringLiteral("b"));
    QCOMPARE(keypad.value("HOTKEY_Clear"), QStringLiteral("BackSpace"));
    QCOMPARE(keypad.value("HOTKEY_All"), QStringLiteral("space"));
    QCOMPARE(keypad.value("HOTKEY_Enter"), QStringLiteral("ALT+F4"));
    QCOMPARE(keypad.value("HOTKEY_Nun0"), QStringLiteral("KP_0"));
    QCOMPARE(keypad.value("HOTKEY_NunAll"), QStringLiteral("KP_Decimal"));
    QCOMPARE(keypad.value("HOTKEY_NunVGA"), QStringLiteral("KP_Add"));
    QCOMPARE(keypad.value("HOTKEY_NunEnter"), QStringLiteral("KP_Enter"));

    for (const char *id : {"HOTKEY_1", "HOTKEY_2", "HOTKEY_AV"})
        tell(QByteArray("activate ") + id);
    QTRY_COMPARE(m_rig->panel3()->text(), QStringLiteral("12B"));
    tell("activate HOTKEY_Nun5");
    tell("activate HOTKEY_NunEnter");
    QCOMPARE(m_rig->pty.readAtLeast(4, 5000), QByteArray("12B5"));
    QTRY_COMPARE(m_rig->panel3()->text(), QString());

    // Unchecked, the keypad's session is closed: the desktop has the keys back.
    QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);
    QCOMPARE(waitForLine(QStringLiteral("closed ")), QStringLiteral("closed ") + session);
    QVERIFY(m_rig->prompts.shown.isEmpty());
}

void TestPortalHotKeys::declined_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("keypadWorks");
    QTest::addColumn<QString>("named");
    QTest::newRow("Alt+F4 declined") << QByteArray("decline HOTKEY_Enter") << true << "Alt+F4";
    QTest::newRow("a digit declined") << QByteArray("decline HOTKEY_3") << false << " 3 ";
    QTest::newRow("every key, by cancelling") << QByteArray("cancel") << false << " 1 ";
}

void TestPortalHotKeys::declined()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, keypadWorks);
    QFETCH(QString, named);
    QVERIFY(startPortal());
    m_rig->showPanel();
    QVERIFY(m_rig->panel->RegisterFixedHotKeys());
    QVERIFY(!waitForLine(QStringLiteral("bind ")).isEmpty());
    tell(answer);
    QTest::mouseClick(m_rig->chk3(), Qt::LeftButton);
    QString session;
    QCOMPARE(triggersOf(waitForLine(QStringLiteral("bind ")), &session).size(), 32);

    if (keypadWorks) {
        // As a key a window manager keeps: the rest work, the operator is told beside the box.
        QTRY_VERIFY(!m_rig->notice()->text().isEmpty());
        QVERIFY2(m_rig->notice()->text().contains(named), qPrintable(m_rig->notice()->text()));
        QVERIFY(m_rig->chk3()->isChecked());
        tell("activate HOTKEY_7");
        tell("activate HOTKEY_NunEnter");
        QCOMPARE(m_rig->pty.readAtLeast(1, 5000), QByteArray("7"));
        QVERIFY(m_rig->prompts.shown.isEmpty());
    } else {
        // As a key another program holds: all go back, one error box names it.
        QTRY_VERIFY(!m_rig->chk3()->isChecked());
        QCOMPARE(m_rig->prompts.errors().size(), 1);
        QVERIFY2(m_rig->prompts.errors().first().contains(named),
                 qPrintable(m_rig->prompts.errors().first()));
        if (answer != "cancel")
            QCOMPARE(waitForLine(QStringLiteral("closed ")), QStringLiteral("closed ") + session);
    }
}

void TestPortalHotKeys::declinedFixedKey()
{
    QVERIFY(startPortal());
    tell("decline HOTKEY_Alt_1");
    m_rig->showPanel();
    m_rig->panel->RegisterFixedHotKeys();
    QVERIFY(!waitForLine(QStringLiteral("bind ")).isEmpty());
    QTRY_COMPARE(m_rig->prompts.messages().size(), 1);
    QVERIFY2(m_rig->prompts.messages().first().contains(QStringLiteral("Alt+1")),
             qPrintable(m_rig->prompts.messages().first()));
    // CapsLock was given and still works.
    tell("activate HOTKEY_CapsLock");
    QTRY_VERIFY(m_rig->chk3()->isChecked());
    QCOMPARE(m_rig->prompts.shown.size(), 1);
}

void TestPortalHotKeys::portalGoesAway()
{
    QVERIFY(startPortal());
    QVERIFY(!checkChk3().isEmpty());
    m_portal->kill();
    m_portal->waitForFinished();

    // The program goes on, says once why the keyboard no longer drives it, and greys the box.
    QTRY_VERIFY(!m_rig->chk3()->isChecked());
    QVERIFY(!m_rig->chk3()->isEnabled());
    QCOMPARE(m_rig->chk3()->toolTip(), HotKeys::serviceLostMessage());
    QTRY_COMPARE(m_rig->prompts.messages(), QStringList {HotKeys::serviceLostMessage()});
    QVERIFY(!m_rig->service->available());
    // The keypad's own keys still send.
    QTest::mouseClick(m_rig->panel->findChild<QPushButton *>("BitBtn5"), Qt::LeftButton);
    QCOMPARE(m_rig->pty.readAtLeast(5, 5000), QByteArray("*HK05"));
}

QTEST_MAIN(TestPortalHotKeys)
#include "tst_portalhotkeys.moc"
