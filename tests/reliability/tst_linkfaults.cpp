// The links failing under the program's feet: the serial device vanishes, the TCP peer resets
// or stops reading, or floods us. Each time the program must keep running, close the link,
// say so once and leave the patrol, the grid and the route record as they really are.
#include "LinkFaultKit.h"
#include "Links.h"
#include "LiveControls.h"
#include "MainWindowFixture.h"
#include "ProcessMeasures.h"
#include "Pty.h"
#include "TcpPeer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace LinkFaultKit;
using namespace ProcessMeasures;

namespace {

enum class Fault { SerialVanishes, PeerResets, PeerStopsReading };

QList<QByteArray> blockCommands(int input)
{
    QList<QByteArray> out;
    for (int output = 1; output <= Outputs; ++output)
        out << QByteArray::number(input) + 'V' + QByteArray::number(output);
    return out;
}

// A process that spins on a dead port burns a whole core; an idle one next to nothing.
constexpr qint64 IdleCpuLimitMs = 400;

// What a flood may add to resident memory. A sanitizer build keeps freed blocks in
// quarantine (256 MiB by default), which is not growth of ours.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 FloodGrowthLimitKiB = (48 + 256) * 1024;
#else
constexpr qint64 FloodGrowthLimitKiB = 48 * 1024;
#endif

} // namespace

class TestLinkFaults final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serialVanishesDuringBlockSwitch();
    void serialVanishesDuringSceneRecall();
    void linkFailsDuringPatrol_data();
    void linkFailsDuringPatrol();
    void floodingPeerDoesNotGrowMemory();

private:
    void connectTcp(MainWindowFixture &app, quint16 port);
    void setPatrol(MainWindowFixture &app, const QString &plan, const QString &sleepTime);
};

void TestLinkFaults::connectTcp(MainWindowFixture &app, quint16 port)
{
    app.find<QLineEdit>(QStringLiteral("LedIP"))->setText(QStringLiteral("127.0.0.1"));
    app.find<QLineEdit>(QStringLiteral("LedPort"))->setText(QString::number(port));
    app.click(QStringLiteral("BtnNetSwitch"));
    QTRY_VERIFY(app.form().context().links.isTcpConnected());
}

void TestLinkFaults::setPatrol(MainWindowFixture &app, const QString &plan,
                               const QString &sleepTime)
{
    app.showTab(2);
    app.find<QPlainTextEdit>(QStringLiteral("Memo1"))->setPlainText(plan);
    app.find<QComboBox>(QStringLiteral("SleepTime"))->setCurrentText(sleepTime);
}

void TestLinkFaults::serialVanishesDuringBlockSwitch()
{
    Pty pty;
    QVERIFY(pty.isValid());
    MainWindowFixture app;
    prepareFolder(app, pty.slavePath());
    app.start();
    pty.releaseSlave();
    QVERIFY(app.prompts.shown.isEmpty());
    QCOMPARE(app.caption(QStringLiteral("BtnSwitch")), QStringLiteral("关闭串口"));

    app.switchBlock(0, 0, 3, 3, 5);
    const QByteArray before = pty.readAtLeast(6, 5000); // two commands are out
    QVERIFY2(before.size() >= 6, before.constData());
    pty.closeMaster();

    QVERIFY(QTest::qWaitFor([&] { return !app.form().context().links.isSerialOpen(); }, 5000));
    QTest::qWait(Outputs * 100 + 800); // the rest of the block, had it gone on
    QCOMPARE(app.caption(QStringLiteral("BtnSwitch")), QStringLiteral("打开串口"));
    QCOMPARE(app.prompts.errors().size(), 1);

    const int sent = completeCommands(before, blockCommands(5));
    QVERIFY2(sent >= 2, before.constData());
    const QString disagreement = routeDisagreement(app);
    QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
    for (int n = 0; n < sent; ++n)
        QCOMPARE(app.form().context().hd.RouteRecord[size_t(n)], QByteArray("5"));
    int recorded = 0;
    for (int n = 0; n < Outputs; ++n)
        recorded += app.form().context().hd.RouteRecord[size_t(n)] == "5";
    // The block ends with the link: no output is recorded as switched that was never sent,
    // but for the one whose command met the failure.
    QVERIFY(cpuMsDuring(1000) < IdleCpuLimitMs);
    QVERIFY2(recorded <= sent + 1,
             qPrintable(QStringLiteral("%1 sent, %2 recorded").arg(sent).arg(recorded)));
}

void TestLinkFaults::serialVanishesDuringSceneRecall()
{
    Pty pty;
    QVERIFY(pty.isValid());
    MainWindowFixture app;
    prepareFolder(app, pty.slavePath());
    IniFile save = app.file(QStringLiteral("Save"));
    for (int n = 1; n <= Outputs; ++n)
        save.WriteString(QStringLiteral("高清场景1"), QStringLiteral("输出%1").arg(n), "7");
    app.start();
    pty.releaseSlave();
    app.showTab(3);

    // The recall pauses on this thread; the device goes while it is under way.
    QByteArray before;
    QTimer::singleShot(350, &app.form(), [&] {
        before = pty.readAvailable();
        pty.closeMaster();
    });
    app.click(QStringLiteral("LoadV1"));
    QTest::qWait(300);

    QVERIFY(!app.form().context().links.isSerialOpen());
    QCOMPARE(app.caption(QStringLiteral("BtnSwitch")), QStringLiteral("打开串口"));
    QCOMPARE(app.prompts.errors().size(), 1);
    const int sent = completeCommands(before, blockCommands(7));
    QVERIFY2(sent >= 1, before.constData());
    int recorded = 0;
    for (int n = 0; n < Outputs; ++n)
        recorded += app.form().context().hd.RouteRecord[size_t(n)] == "7";
    // The recall ends with the link: each output is restored just before its command goes
    // out, so at most the one whose command met the failure is restored but not sent.
    const QString disagreement = routeDisagreement(app);
    QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
    QVERIFY(cpuMsDuring(1000) < IdleCpuLimitMs);
    QVERIFY2(recorded <= sent + 1,
             qPrintable(QStringLiteral("%1 sent, %2 recorded").arg(sent).arg(recorded)));
}

void TestLinkFaults::linkFailsDuringPatrol_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("serial device vanishes") << Fault::SerialVanishes;
    QTest::newRow("TCP peer resets") << Fault::PeerResets;
    QTest::newRow("TCP peer stops reading") << Fault::PeerStopsReading;
}

void TestLinkFaults::linkFailsDuringPatrol()
{
    QFETCH(Fault, fault);
    Pty pty;
    QVERIFY(pty.isValid());
    TcpPeer peer;
    QTcpServer deafPeer;
    QVERIFY(deafPeer.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> deafClients;
    connect(&deafPeer, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = deafPeer.nextPendingConnection()) {
            // Takes a little and then nothing more: the kernel's buffers fill up behind it.
            s->setReadBufferSize(4096);
            deafClients << s;
        }
    });

    MainWindowFixture app;
    prepareFolder(app, fault == Fault::SerialVanishes ? pty.slavePath() : QString());
    app.start();
    pty.releaseSlave();
    app.prompts.shown.clear(); // without a port, start-up says so
    Links &links = app.form().context().links;

    QString plan = QStringLiteral("1,2>1\n3,4>2\n5,6>3\n7,8>4");
    if (fault == Fault::PeerResets)
        connectTcp(app, peer.port());
    if (fault == Fault::PeerStopsReading) {
        connectTcp(app, deafPeer.serverPort());
        // Commands of 2 MB each fill the loopback's buffers within a few of them.
        const QString big(2 * 1024 * 1024, QLatin1Char('1'));
        plan = QStringLiteral("%1>1\n%1>2\n%1>3\n%1>4").arg(big);
    }
    if (QTest::currentTestFailed())
        return;
    setPatrol(app, plan, QStringLiteral("100"));

    app.click(QStringLiteral("BtnGoon"));
    QCOMPARE(app.caption(QStringLiteral("BtnGoon")), QStringLiteral("停止"));
    switch (fault) {
    case Fault::SerialVanishes:
        QVERIFY(pty.readAtLeast(9, 5000).size() >= 9);
        pty.closeMaster();
        break;
    case Fault::PeerResets:
        QVERIFY(peer.readAtLeast(9, 5000).size() >= 9);
        peer.abortClient();
        break;
    case Fault::PeerStopsReading:
        break;
    }

    // A peer that takes nothing is given up after its write time-out.
    QVERIFY(QTest::qWaitFor(
        [&] { return app.caption(QStringLiteral("BtnGoon")) == QStringLiteral("执行方案"); },
        fault == Fault::PeerStopsReading ? 30000 : 8000));
    QTest::qWait(300);
    QVERIFY(!links.isSerialOpen());
    QVERIFY(!links.isTcpConnected());
    QCOMPARE(app.prompts.errors().size(), 1);
    QVERIFY(app.find<QPlainTextEdit>(QStringLiteral("Memo1"))->isEnabled());
    QVERIFY(!app.form().context().live.patrolRunning.load());
    if (fault != Fault::SerialVanishes)
        QCOMPARE(app.caption(QStringLiteral("BtnNetSwitch")), QStringLiteral("连接网络"));
    QVERIFY(cpuMsDuring(1000) < IdleCpuLimitMs);

    // The program goes on: the patrol starts again (with no link, nothing goes anywhere).
    app.click(QStringLiteral("BtnGoon"));
    QCOMPARE(app.caption(QStringLiteral("BtnGoon")), QStringLiteral("停止"));
    app.click(QStringLiteral("BtnGoon"));
    QCOMPARE(app.caption(QStringLiteral("BtnGoon")), QStringLiteral("执行方案"));
    qDeleteAll(deafClients);
}

void TestLinkFaults::floodingPeerDoesNotGrowMemory()
{
    TcpPeer peer;
    MainWindowFixture app;
    prepareFolder(app, QString());
    app.start();
    app.prompts.shown.clear();
    connectTcp(app, peer.port());
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QTest::qWaitFor([&] { return peer.hasClient(); }, 3000));
    setPatrol(app, QStringLiteral("1,2>1\n3,4>2"), QStringLiteral("100"));
    app.click(QStringLiteral("BtnGoon"));
    QTest::qWait(500);

    const qint64 rssBefore = residentKiB();
    const QByteArray chunk(64 * 1024, 'x');
    qint64 flooded = 0;
    QTimer pump;
    connect(&pump, &QTimer::timeout, this, [&] {
        QTcpSocket *s = peer.client();
        while (s && s->bytesToWrite() < 512 * 1024) {
            s->write(chunk);
            flooded += chunk.size();
        }
    });
    pump.start(0);
    peer.clear();
    QTest::qWait(3000);
    pump.stop();
    const qint64 grownKiB = residentKiB() - rssBefore;

    qInfo("flooded %lld MiB, resident memory grew by %lld KiB", flooded >> 20, grownKiB);
    QVERIFY2(flooded > 32 * 1024 * 1024, "the flood did not get going");
    QVERIFY2(grownKiB < FloodGrowthLimitKiB, qPrintable(QString::number(grownKiB)));
    // The patrol went on meanwhile and the link stayed up, without a word.
    QVERIFY(peer.received().size() >= 6);
    QVERIFY(app.form().context().links.isTcpConnected());
    QVERIFY(app.prompts.errors().isEmpty());
    app.click(QStringLiteral("BtnGoon"));
}

QTEST_MAIN(TestLinkFaults)

#include "tst_linkfaults.moc"
