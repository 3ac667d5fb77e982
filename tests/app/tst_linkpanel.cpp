// The link panel of the main window against a real pseudo-terminal and a TCP peer on
// 127.0.0.1: lamps, captions, what is remembered in Config, and the refusals.
#include "MainWindowFixture.h"

#include "FullBacklog.h"
#include "Gbk.h"
#include "Lamp.h"
#include "LineMonitorView.h"
#include "Links.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "Pty.h"
#include "TcpPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Decodes a literal as UTF-8, so the Chinese section names, keys and captions below compare as
// QString whatever the locale is.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Listening on port 0 makes the system pick a free port. Its number has to be read before close(),
// because serverPort() returns 0 once the server no longer listens.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}
} // namespace

// Each test builds its own fixture and peers as locals, so no window or Config state passes from
// one test to the next. A slot ending in _data supplies the rows for the slot of the same name.
class TestLinkPanel final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedPortOpensAtStart();
    void switchButtonTogglesThePort();
    void settingsDialogChangesThePort_data();
    void settingsDialogChangesThePort();
    void settingsDialogCancelled();
    void connectAndDisconnect();
    void connectRefused_data();
    void connectRefused();
    void connectRunsBehindTheWindow();
    void refusedConnectedWriteEndsTheConnect();
    void receivedBytesReachTheLogWindow();
};

void TestLinkPanel::storedPortOpensAtStart()
{
    Pty pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f;
    // The port name must be in Config before start(), since the window opens the stored port while
    // it starts.
    f.config().WriteString(u("串口设置"), u("串口"), pty.slavePath().toUtf8());
    f.start();
    QVERIFY(f.prompts.errors().isEmpty());
    QVERIFY(f.find<Lamp>("ComLed1")->isLit());
    QCOMPARE(f.find<QPushButton>("BtnSwitch")->text(), u("关闭串口"));
    // The default "?" cannot equal a port path, so a missing key fails here as surely as a changed
    // one.
    QCOMPARE(f.config().ReadString(u("串口设置"), u("串口"), "?"), pty.slavePath().toUtf8());
}

void TestLinkPanel::switchButtonTogglesThePort()
{
    Pty pty;
    MainWindowFixture f;
    f.config().WriteString(u("串口设置"), u("串口"), pty.slavePath().toUtf8());
    MainWindow &form = f.start();
    auto *button = f.find<QPushButton>("BtnSwitch");
    auto *lamp = f.find<Lamp>("ComLed1");

    // start() has already opened the stored port, so the first click closes it and the second
    // opens it again.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!form.context().links.isSerialOpen());
    QVERIFY(!lamp->isLit());
    QCOMPARE(button->text(), u("打开串口"));

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(form.context().links.isSerialOpen());
    QVERIFY(lamp->isLit());
    QCOMPARE(button->text(), u("关闭串口"));
    // Lamp and caption could be right over a dead port; bytes arriving at the other end of the pty
    // show that the reopened one carries data.
    form.context().links.SendToLinks("1V1");
    QCOMPARE(pty.readAtLeast(3, 2000), QByteArray("1V1"));
    QVERIFY(f.prompts.errors().isEmpty());
}

// Both rows change the baud rate, but only the first changes the port. That separates what is
// applied to the link from what is written to Config.
void TestLinkPanel::settingsDialogChangesThePort_data()
{
    QTest::addColumn<bool>("otherPort");
    QTest::addColumn<int>("baudRate");
    QTest::newRow("another port is reopened and remembered") << true << 19200;
    QTest::newRow("the baud rate alone is not stored") << false << 38400;
}

void TestLinkPanel::settingsDialogChangesThePort()
{
    QFETCH(bool, otherPort);
    QFETCH(int, baudRate);
    Pty first;
    Pty second;
    MainWindowFixture f;
    f.config().WriteString(u("串口设置"), u("串口"), first.slavePath().toUtf8());
    MainWindow &form = f.start();
    // Taken after start(), so anything written during start-up does not count as a change made by
    // the dialog.
    const QByteArray configBefore = f.fileBytes("Config");
    // The answer begins as a copy of the current settings, so only the fields set below differ
    // from what is in use.
    SerialSettings answer = form.context().links.serialSettings();
    if (otherPort)
        answer.portName = second.slavePath();
    answer.baudRate = baudRate;
    f.prompts.serialAnswer = answer;

    QTest::mouseClick(f.find<QToolButton>("SpeedButton1"), Qt::LeftButton);
    // A list of one entry checks two things: the dialog was asked for once, and it was offered the
    // port open at that moment, not the new one.
    QCOMPARE(f.prompts.texts("serialSettings"), QStringList {first.slavePath()});
    QVERIFY(form.context().links.isSerialOpen());
    QVERIFY(f.find<Lamp>("ComLed1")->isLit());
    QCOMPARE(form.context().links.serialSettings().baudRate, baudRate);
    // The pty that must carry the traffic from here on: the second if the port was switched,
    // otherwise still the first.
    Pty &now = otherPort ? second : first;
    if (otherPort)
        QCOMPARE(f.config().ReadString(u("串口设置"), u("串口"), "?"), now.slavePath().toUtf8());
    else
        QCOMPARE(f.fileBytes("Config"), configBefore);
    form.context().links.SendToLinks("2V2");
    QCOMPARE(now.readAtLeast(3, 2000), QByteArray("2V2"));
}

void TestLinkPanel::settingsDialogCancelled()
{
    Pty pty;
    MainWindowFixture f;
    f.config().WriteString(u("串口设置"), u("串口"), pty.slavePath().toUtf8());
    MainWindow &form = f.start();
    const SerialSettings before = form.context().links.serialSettings();
    const QByteArray configBefore = f.fileBytes("Config");
    // With no answer set, the prompt behaves like a cancelled dialog; settings, open port and the
    // bytes of Config must all stay as they were.
    f.prompts.serialAnswer.reset();
    QTest::mouseClick(f.find<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(form.context().links.serialSettings(), before);
    QVERIFY(form.context().links.isSerialOpen());
    QCOMPARE(f.fileBytes("Config"), configBefore);
}

void TestLinkPanel::connectAndDisconnect()
{
    TcpPeer peer;
    MainWindowFixture f;
    MainWindow &form = f.start();
    auto *button = f.find<QPushButton>("BtnNetSwitch");
    auto *lamp = f.find<Lamp>("NetLed");
    // The caption before any connection differs from the one after a disconnect, checked at the
    // end, so the two strings are not interchangeable.
    QCOMPARE(button->text(), u("打开网络"));
    f.find<QLineEdit>("LedIP")->setText(QStringLiteral("127.0.0.1"));
    f.find<QLineEdit>("LedPort")->setText(QString::number(peer.port()));

    QTest::mouseClick(button, Qt::LeftButton);
    // The click only starts the attempt. QTRY_VERIFY runs the event loop until the connected event
    // has been handled.
    QTRY_VERIFY(form.context().links.isTcpConnected());
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), u("断开网络"));
    QVERIFY(lamp->isLit());
    // The system can complete a connection before the listening side accepts it, so the peer needs
    // a wait of its own.
    QTRY_VERIFY(peer.hasClient());

    IniFile config = f.config();
    const QByteArray port = QByteArray::number(peer.port());
    QCOMPARE(config.ReadString(u("网络控制"), u("IP"), "?"), QByteArray("127.0.0.1"));
    QCOMPARE(config.ReadString(u("网络控制"), u("Port"), "?"), port);
    QCOMPARE(config.ReadString(u("网络设置"), u("IP"), "?"), QByteArray("127.0.0.1"));
    QCOMPARE(config.ReadString(u("网络设置"), u("Port"), "?"), port);
    // The connected event writes before the button's handler does.
    const QByteArray file = f.fileBytes("Config");
    // Section names are stored in Config as GBK bytes, so the header is searched for in that
    // encoding, not in UTF-8.
    const int control = file.indexOf("[" + Gbk::encode(u("网络控制")) + "]");
    const int settings = file.indexOf("[" + Gbk::encode(u("网络设置")) + "]");
    // indexOf() gives -1 for a missing header. With control at 0 or more, settings > control also
    // rules out a missing second section.
    QVERIFY(control >= 0 && settings > control);

    form.context().links.SendToLinks("3V4");
    QCOMPARE(peer.readAtLeast(3, 2000), QByteArray("3V4"));

    QTest::mouseClick(button, Qt::LeftButton);
    // Disconnecting takes effect within the click, so unlike the connect it is checked without
    // waiting.
    QVERIFY(!form.context().links.isTcpConnected());
    QCOMPARE(button->text(), u("连接网络"));
    QVERIFY(!lamp->isLit());
    QVERIFY(f.prompts.errors().isEmpty());
}

// Only "refused" gets as far as the network. The other rows fail on the port text: three are not
// integers, while 70000 is one but lies above 65535.
void TestLinkPanel::connectRefused_data()
{
    QTest::addColumn<QString>("portText"); // "closed": a port nobody listens on
    QTest::addColumn<QString>("error"); // "%1": the port tried
    QTest::newRow("refused") << "closed"
                             << u("无法连接到 127.0.0.1:%1：连接被拒绝（对方端口未开放）");
    QTest::newRow("letters") << "10x"
                             << "'10x' is not a valid integer value";
    QTest::newRow("dot") << "80.0"
                         << "'80.0' is not a valid integer value";
    QTest::newRow("empty") << ""
                           << "'' is not a valid integer value";
    QTest::newRow("too large") << "70000"
                               << "'70000' is not a valid port number (0..65535)";
}

void TestLinkPanel::connectRefused()
{
    QFETCH(QString, portText);
    QFETCH(QString, error);
    MainWindowFixture f;
    f.config().WriteString(u("网络设置"), u("IP"), "127.0.0.1");
    MainWindow &form = f.start();
    // Drops whatever was prompted during start-up, so the error count below starts at the click.
    f.prompts.shown.clear();
    const QByteArray configBefore = f.fileBytes("Config");
    const QString port
        = portText == QLatin1String("closed") ? QString::number(closedPort()) : portText;
    f.find<QLineEdit>("LedPort")->setText(port);

    QTest::mouseClick(f.find<QPushButton>("BtnNetSwitch"), Qt::LeftButton);
    QTRY_COMPARE(f.prompts.errors().size(), 1);
    // For the closed port, say 40001, "%1" becomes 40001. The other messages hold no marker, and
    // arg() would warn about that, so they are compared as they stand.
    QCOMPARE(f.prompts.errors().first(), error.contains("%1") ? error.arg(port) : error);
    // Leaves time for a second error to turn up; a failed attempt must report once only.
    QTest::qWait(100);
    QCOMPARE(f.prompts.errors().size(), 1);
    QVERIFY(!form.context().links.isTcpConnected());
    QCOMPARE(f.find<QPushButton>("BtnNetSwitch")->text(), u("打开网络"));
    QVERIFY(!f.find<Lamp>("NetLed")->isLit());
    QCOMPARE(f.fileBytes("Config"), configBefore);
}

// A matrix that does not answer: the window keeps working for the 3 s of the attempt, the
// button starts no second attempt, and the time-out is one error naming address and port.
void TestLinkPanel::connectRunsBehindTheWindow()
{
    // A closed port would refuse at once. A full accept queue leaves the attempt unanswered, which
    // is what makes it run into its time-out.
    FullBacklog silent;
    if (!silent.isValid())
        QFAIL("the accept queue of the silent peer could not be filled on this machine");
    MainWindowFixture f;
    f.config().WriteString(u("网络设置"), u("IP"), "127.0.0.1");
    f.config().WriteString(u("网络设置"), u("Port"), QByteArray::number(silent.port()));
    MainWindow &form = f.start();
    const QByteArray configBefore = f.fileBytes("Config");
    auto *button = f.find<QPushButton>("BtnNetSwitch");

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button, Qt::LeftButton);
    // The click must return long before the 3 s attempt ends; a connect that blocked the UI thread
    // would exceed 500 ms.
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!button->isEnabled());
    QVERIFY(form.context().links.isTcpConnecting());
    // The window goes on meanwhile: a timer on the UI thread keeps firing.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(100);
    // The button is disabled by now, so this click must do nothing. A second attempt would show up
    // as a second error after the final wait.
    QTest::mouseClick(button, Qt::LeftButton);
    // The explicit limit replaces the macro's default of 5 s, which would leave little room above
    // the 3 s attempt on a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(f.prompts.errors().size(), 1, 15000);
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= 2500, qPrintable(QString::number(took)));
    // A 100 ms timer fires about 30 times in 3 s; asking for 15 allows for a loaded machine yet
    // still fails if the event loop stood still.
    QVERIFY2(ticks >= 15, qPrintable(QString::number(ticks)));
    QCOMPARE(f.prompts.errors().first(), u("无法连接到 127.0.0.1:%1：连接超时").arg(silent.port()));
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), u("打开网络"));
    QVERIFY(!f.find<Lamp>("NetLed")->isLit());
    QVERIFY(!form.context().links.isTcpConnected());
    QCOMPARE(f.fileBytes("Config"), configBefore);
    QTest::qWait(200);
    QCOMPARE(f.prompts.errors().size(), 1);
}

// The connected event's own write is refused: that one error ends the click's work, so the
// address is not stored as the last one that connected.
void TestLinkPanel::refusedConnectedWriteEndsTheConnect()
{
    TcpPeer peer;
    MainWindowFixture f;
    MainWindow &form = f.start();
    f.find<QLineEdit>("LedIP")->setText(QStringLiteral("127.0.0.1"));
    f.find<QLineEdit>("LedPort")->setText(QString::number(peer.port()));
    // Config can no longer be replaced: a folder has taken its name.
    const QString configPath = QDir(f.folder()).filePath(QStringLiteral("Config"));
    // The file has to go first, because mkdir() fails while the name is taken. Doing this after
    // start() lets the window read its Config normally.
    QFile::remove(configPath);
    QVERIFY(QDir().mkdir(configPath));

    QTest::mouseClick(f.find<QPushButton>("BtnNetSwitch"), Qt::LeftButton);
    QTRY_COMPARE(f.prompts.errors().size(), 1);
    QCOMPARE(f.prompts.errors().first(), QStringLiteral("Unable to write to %1").arg(configPath));
    // If the click's handler went on to store the address, that write would fail too and raise a
    // second error within this wait.
    QTest::qWait(200);
    QCOMPARE(f.prompts.errors().size(), 1);
    // The link itself is up, as the connected event had shown before its write.
    QVERIFY(form.context().links.isTcpConnected());
    QCOMPARE(f.find<QPushButton>("BtnNetSwitch")->text(), u("断开网络"));
    QVERIFY(QFileInfo(configPath).isDir());
}

void TestLinkPanel::receivedBytesReachTheLogWindow()
{
    Pty pty;
    MainWindowFixture f;
    f.config().WriteString(u("串口设置"), u("串口"), pty.slavePath().toUtf8());
    MainWindow &form = f.start();
    // What comes before the window is first built is kept for it, one line per receive.
    QSignalSpy receives(&form.context().links, &Links::serialReceived);
    // Waiting for each receive before the next write keeps the two apart; written back to back
    // they could arrive as one and give a single line.
    pty.write(QByteArray("\x0d\x0a", 2));
    QTRY_COMPARE(receives.size(), 1);
    pty.write(QByteArray("\xff", 1));
    QTRY_COMPARE(receives.size(), 2);
    // The log window does not exist until logWindow() is called, so both receives so far had
    // nowhere to be shown.
    QVERIFY(!f.find<QWidget>("Form5"));
    QWidget &form5 = form.logWindow();
    auto *received = form5.findChild<LineMonitorView *>(QStringLiteral("mmo2"));
    QVERIFY(received);
    // The bytes 0D 0A appear as hex text and break no line; the line break before FF comes from
    // the second receive.
    QCOMPARE(received->toPlainText(), QStringLiteral("0D 0A\nFF"));
    // Then shown while the window is hidden, in hex by default.
    pty.write(QByteArray("\x41", 1));
    QTRY_COMPARE(received->toPlainText(), QStringLiteral("0D 0A\nFF\n41"));
    QVERIFY(!form5.isVisible());
}

QTEST_MAIN(TestLinkPanel)
#include "tst_linkpanel.moc"
