/*
 * Checks the TCP side of Links against servers run by the test itself on the local machine.
 * Connecting is asynchronous, so the tests start an attempt and then let the event loop run until
 * tcpConnected or tcpConnectFailed arrives; connectError wraps this for the tests that need the
 * failure text. Once a link is up, the tests end it from either side or flood it, and count
 * tcpDisconnected and linkFailed. A loss caused by the peer must give one of each, while our own
 * disconnect gives tcpDisconnected alone.
 */
#include "AppError.h"
#include "FullBacklog.h"
#include "LinkWaits.h"
#include "Links.h"
#include "TcpPeer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

// The TCP client against a local peer on 127.0.0.1: connecting, failing to connect, the
// peer going away, and a peer that floods us.
class TestTcpLink final : public QObject
{
    Q_OBJECT
private:
    // Runs one connection attempt to its end through the event loop; empty when it connected.
    static QString connectError(Links &links, quint16 port, int timeoutMs = 3000)
    {
        // The spies have to exist before connectTcp is called, or a signal emitted during the call
        // would be missed.
        QSignalSpy up(&links, &Links::tcpConnected);
        QSignalSpy refused(&links, &Links::tcpConnectFailed);
        links.connectTcp("127.0.0.1", port, timeoutMs);
        // Waits 10 s longer than the attempt's own timeout, 13 s by default, so that running out
        // here means the link never reported an end.
        if (!QTest::qWaitFor([&] { return up.count() + refused.count() > 0; }, timeoutMs + 10000))
            return QString("(the attempt never ended)");
        if (refused.isEmpty())
            return {};
        const QString message = refused.at(0).at(0).toString();
        return message.isEmpty() ? QString("(empty message)") : message;
    }

private Q_SLOTS:
    // The attempt runs through the event loop: the call returns at once, a second call
    // meanwhile starts nothing, and the link is up when tcpConnected arrives.
    void connectRunsThroughTheEventLoop()
    {
        TcpPeer peer;
        Links links;
        bool sawConnected = false;
        // Reads the state inside the signal handler, because a slot that sends as soon as
        // tcpConnected arrives relies on the link being up at that moment.
        connect(&links, &Links::tcpConnected, this, [&] { sawConnected = links.isTcpConnected(); });
        QSignalSpy up(&links, &Links::tcpConnected);
        links.connectTcp("127.0.0.1", peer.port());
        QVERIFY(links.isTcpConnecting());
        QVERIFY(!links.isTcpConnected());
        links.connectTcp("127.0.0.1", peer.port());
        QVERIFY(up.wait(5000));
        // Gives a second connection time to show itself, should the repeated call have started
        // one.
        QTest::qWait(100);
        QCOMPARE(up.count(), 1);
        QVERIFY(sawConnected);
        QVERIFY(links.isTcpConnected());
        QVERIFY(!links.isTcpConnecting());

        QSignalSpy disconnected(&links, &Links::tcpDisconnected);
        QSignalSpy failed(&links, &Links::linkFailed);
        // Our side can be connected before the peer has accepted, and peer.client() is needed
        // below.
        QTRY_VERIFY(peer.hasClient());
        links.disconnectTcp();
        // No events are processed between the call and this check, so tcpDisconnected has to be
        // emitted within disconnectTcp itself.
        QCOMPARE(disconnected.count(), 1);
        QVERIFY(!links.isTcpConnected());
        QTRY_COMPARE(peer.client()->state(), QAbstractSocket::UnconnectedState);
        links.disconnectTcp();
        QTest::qWait(50);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(failed.count(), 0); // our own disconnect is no failure
    }

    void refusedConnectFailsAtOnce()
    {
        quint16 closedPort = 0;
        {
            // Listening on port 0 makes the system pick a free port. The server closes at the end
            // of this block, which leaves a port number that nobody listens on.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        Links links;
        QSignalSpy connected(&links, &Links::tcpConnected);
        QElapsedTimer clock;
        clock.start();
        const QString error = connectError(links, closedPort);
        QCOMPARE(error,
                 QString("无法连接到 127.0.0.1:%1：连接被拒绝（对方端口未开放）").arg(closedPort));
        // Half of the 3000 ms timeout: a refusal that was reported only when the time ran out
        // would fail here.
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!links.isTcpConnected());
        QCOMPARE(connected.count(), 0);

        // The failed attempt leaves nothing behind: the next connect works.
        TcpPeer peer;
        QCOMPARE(connectError(links, peer.port()), QString());
        QVERIFY(links.isTcpConnected());
    }

    void silentPeerTimesOut()
    {
        FullBacklog blackhole;
        if (!blackhole.isValid())
            QSKIP("the accept queue could not be filled on this machine");
        Links links;
        QSignalSpy connected(&links, &Links::tcpConnected);
        QElapsedTimer clock;
        clock.start();
        const QString error = connectError(links, blackhole.port(), 3000);
        const qint64 took = clock.elapsed();
        QCOMPARE(error, QString("无法连接到 127.0.0.1:%1：连接超时").arg(blackhole.port()));
        // The lower bound shows that the attempt really waited and didn't fail for another reason;
        // the upper one leaves room for a slow machine.
        QVERIFY2(took >= 2500 && took < 15000, qPrintable(QString::number(took)));
        QVERIFY(!links.isTcpConnected());
        QCOMPARE(links.tcpSocket()->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(connected.count(), 0);
    }

    void peerGoingAwayIsReportedOnce_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("sending");
        QTest::newRow("reset, idle") << true << false;
        QTest::newRow("orderly close, idle") << false << false;
        QTest::newRow("reset while sending") << true << true;
    }
    void peerGoingAwayIsReportedOnce()
    {
        QFETCH(bool, reset);
        QFETCH(bool, sending);
        TcpPeer peer;
        Links links;
        QVERIFY(LinkWaits::connectTcp(links, "127.0.0.1", peer.port()));
        QTRY_VERIFY(peer.hasClient());
        QSignalSpy disconnected(&links, &Links::tcpDisconnected);
        QSignalSpy failed(&links, &Links::linkFailed);

        if (reset)
            peer.abortClient();
        else
            peer.client()->disconnectFromHost();
        int lost = 0;
        if (sending) {
            QElapsedTimer clock;
            clock.start();
            // Sends until the link notices the loss, for 3 s at most. Processing events on each
            // pass lets the socket learn of the reset even if no send fails.
            while (links.isTcpConnected() && clock.elapsed() < 3000) {
                try {
                    links.SendToLinks("5V6");
                } catch (const LinkLost &) {
                    ++lost;
                }
                QCoreApplication::processEvents();
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 3000);
        // An orderly close by the peer counts as a failure as well, since this side didn't ask for
        // it.
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.at(0).at(0).toString().isEmpty());
        QVERIFY(!links.isTcpConnected());
        QVERIFY(lost <= 1);

        links.SendToLinks("5V6"); // dropped without a word
        QTest::qWait(50);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(failed.count(), 1);
    }

    // What the matrix sends is dropped as it comes; the socket never holds more than 1 MiB
    // and the peer is never stalled for good.
    void floodingPeerDoesNotGrowTheBuffer()
    {
        TcpPeer peer;
        Links links;
        QVERIFY(LinkWaits::connectTcp(links, "127.0.0.1", peer.port()));
        QTRY_VERIFY(peer.hasClient());
        QTcpSocket *theirs = peer.client();
        const QByteArray block(256 * 1024, 'x');
        // 64 blocks of 256 KiB, sixteen times what the socket may hold, so a link that kept the
        // data would be found out.
        constexpr int blocks = 64; // 16 MiB
        qint64 mostHeld = 0;
        int queued = 0;
        QElapsedTimer clock;
        clock.start();
        while ((queued < blocks || theirs->bytesToWrite() > 0) && clock.elapsed() < 20000) {
            // A new block is added only while less than 512 KiB is waiting, which keeps the peer's
            // own write buffer below 768 KiB.
            if (queued < blocks && theirs->bytesToWrite() < 2 * block.size()) {
                theirs->write(block);
                ++queued;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Sampled after each pass of the event loop, as the final value alone would hide a
            // peak in between.
            mostHeld = qMax(mostHeld, links.tcpSocket()->bytesAvailable());
        }
        QCOMPARE(queued, blocks);
        // Nothing left to write means that our side kept reading; had the loop ended on its 20 s
        // limit, bytes or blocks would remain.
        QCOMPARE(theirs->bytesToWrite(), qint64(0));
        QVERIFY2(mostHeld <= 1024 * 1024, qPrintable(QString::number(mostHeld)));
        QCOMPARE(links.tcpSocket()->readBufferSize(), qint64(1024 * 1024));

        QVERIFY(links.isTcpConnected());
        // After the flood the link must still carry a command in the other direction.
        links.SendToLinks("1B2");
        QCOMPARE(peer.readAtLeast(3, 2000), QByteArray("1B2"));
    }
};

QTEST_GUILESS_MAIN(TestTcpLink)
#include "tst_tcplink.moc"
