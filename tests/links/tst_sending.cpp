#include "AppError.h"
#include "LinkWatch.h"
#include "Links.h"
#include "Pty.h"
#include "PtyLinks.h"
#include "TcpPeer.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

#include <unistd.h>

// Sending: serial port first, then TCP, byte for byte, from any thread.
class TestSending final : public QObject
{
    Q_OBJECT
private:
    // Runs body on a new thread while this thread sits in a nested event loop that holds
    // back user input, as a pause on the UI thread does.
    static void runOnWorker(const std::function<void()> &body, int workers = 1)
    {
        QList<QThread *> threads;
        for (int i = 0; i < workers; ++i)
            threads << QThread::create([body] { body(); });
        QEventLoop loop;
        int running = workers;
        for (QThread *t : threads) {
            connect(t, &QThread::finished, &loop, [&] {
                if (--running == 0)
                    loop.quit();
            });
            t->start();
        }
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        for (QThread *t : threads) {
            QVERIFY(t->wait(5000));
            delete t;
        }
    }

    static QByteArray allByteValues()
    {
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes += char(i);
        return bytes;
    }

private Q_SLOTS:
    void bothLinksGetTheSameBytesSerialFirst()
    {
        WiredLinks wired;
        QVERIFY(wired.openBoth());

        // When the TCP write goes out, the serial bytes must already be at the device.
        QByteArray serialBeforeTcp;
        int tcpWrites = 0;
        connect(wired.links.tcpSocket(), &QTcpSocket::bytesWritten, this, [&] {
            ++tcpWrites;
            char buf[1024];
            for (ssize_t n; (n = ::read(wired.pty.masterFd(), buf, sizeof buf)) > 0;)
                serialBeforeTcp += QByteArray(buf, int(n));
        });

        const QByteArray all = allByteValues();
        wired.links.SendToLinks(all);
        QTRY_COMPARE(tcpWrites, 1);
        QCOMPARE(serialBeforeTcp, all);
        wired.links.SendToLinks("3V5");
        QTRY_COMPARE(tcpWrites, 2);
        QCOMPARE(serialBeforeTcp, all + "3V5");

        QCOMPARE(wired.peer.readAtLeast(259, 3000), all + "3V5");
        QCOMPARE(wired.pty.readFor(50), QByteArray());
        QCOMPARE(wired.peer.received(), all + "3V5");
    }

    // A command for an idle link is handed to the device before the sender goes on, not on a
    // later turn of the event loop (after a repaint); the commands behind it wait until it has
    // left, so all arrive whole and in order.
    void idleLinkTakesTheCommandAtOnce()
    {
        WiredLinks wired;
        QVERIFY(wired.openBoth());
        wired.links.SendToLinks("1V1");
        QCOMPARE(wired.links.serialPort()->bytesToWrite(), 0);
        wired.links.SendToLinks("2V2");
        wired.links.SendToLinks("3V3");
        QCOMPARE(wired.pty.readAtLeast(9, 3000), QByteArray("1V12V23V3"));
        QTRY_COMPARE(wired.peer.received(), QByteArray("1V12V23V3"));

        wired.links.closeSerial();
        wired.links.SendToLinks("4V4");
        QCOMPARE(wired.links.tcpSocket()->bytesToWrite(), 0);
        wired.links.SendToLinks("5V5");
        QTRY_COMPARE(wired.peer.received(), QByteArray("1V12V23V34V45V5"));
    }

    // A sender on another thread whose command may no longer be wanted: the question is asked
    // on the links' thread, and a command not wanted any more never reaches the wire.
    void stillWantedIsAskedOnTheLinksThread_data()
    {
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("wanted") << true << QByteArray("5V6");
        QTest::newRow("no longer wanted") << false << QByteArray("5V6");
        QTest::newRow("empty, wanted") << true << QByteArray();
        QTest::newRow("empty, no longer wanted") << false << QByteArray();
    }
    void stillWantedIsAskedOnTheLinksThread()
    {
        QFETCH(bool, wanted);
        QFETCH(QByteArray, command);
        WiredLinks wired;
        QVERIFY(wired.openSerial());
        QThread *askedOn = nullptr;
        bool sent = !wanted;
        runOnWorker([&] {
            sent = wired.links.sendIfWanted(command, [&] {
                askedOn = QThread::currentThread();
                return wanted;
            });
        });
        QCOMPARE(askedOn, QThread::currentThread());
        QCOMPARE(sent, wanted);
        QCOMPARE(wired.pty.readFor(100), wanted ? command : QByteArray());
    }

    void nothingIsWrittenOrReported_data()
    {
        QTest::addColumn<bool>("linksOpen");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("no link open") << false << QByteArray("1V1");
        QTest::newRow("empty command") << true << QByteArray();
    }
    void nothingIsWrittenOrReported()
    {
        QFETCH(bool, linksOpen);
        QFETCH(QByteArray, command);
        Pty pty;
        TcpPeer peer;
        Links links;
        links.setPortName(pty.slavePath());
        if (linksOpen) {
            links.openSerial();
            QVERIFY(LinkWaits::connectTcp(links, "127.0.0.1", peer.port()));
        }
        QSignalSpy failed(&links, &Links::linkFailed);
        links.SendToLinks(command);
        QCOMPARE(pty.readFor(100), QByteArray());
        QCOMPARE(peer.received(), QByteArray());
        QCOMPARE(failed.count(), 0);
        QCOMPARE(links.isSerialOpen(), linksOpen);
        QCOMPARE(links.isTcpConnected(), linksOpen);
    }

    // Two workers send while the UI thread is in a nested loop: every command arrives whole,
    // each worker's commands in its own order, on both links.
    void workersSendWholeCommands()
    {
        WiredLinks wired;
        QVERIFY(wired.openBoth());

        constexpr int perWorker = 100;
        QAtomicInt nextWorker = 0;
        QAtomicInt failures = 0;
        runOnWorker(
            [&] {
                const char tag = char('A' + nextWorker.fetchAndAddOrdered(1));
                for (int i = 0; i < perWorker; ++i) {
                    try {
                        wired.links.SendToLinks(QByteArray(1, tag)
                                                + QByteArray::number(i).rightJustified(3, '0')
                                                + ';');
                    } catch (const AppError &) {
                        failures.fetchAndAddOrdered(1);
                    }
                }
            },
            2);
        QCOMPARE(failures.loadAcquire(), 0);

        const int total = 2 * perWorker * 5;
        const QByteArray serial = wired.pty.readAtLeast(total, 5000);
        const QByteArray tcp = wired.peer.readAtLeast(total, 5000);
        QCOMPARE(serial.size(), total);
        QCOMPARE(tcp, serial);
        int next[2] = {0, 0};
        for (const QByteArray &command : serial.split(';')) {
            if (command.isEmpty())
                continue;
            QCOMPARE(command.size(), 4);
            const int worker = command.at(0) - 'A';
            QVERIFY(worker == 0 || worker == 1);
            QCOMPARE(command.mid(1).toInt(), next[worker]++);
        }
        QCOMPARE(next[0], perWorker);
        QCOMPARE(next[1], perWorker);
    }

    // A link that fails between two sends of one operation ends the operation once no link is
    // left; an operation begun after the failure, with no link open, goes on silently.
    void linkWatchEndsAnOperationWithoutLinks_data()
    {
        QTest::addColumn<bool>("tcpStaysUp");
        QTest::newRow("serial was the only link") << false;
        QTest::newRow("TCP is still connected") << true;
    }
    void linkWatchEndsAnOperationWithoutLinks()
    {
        QFETCH(bool, tcpStaysUp);
        Pty pty;
        TcpPeer peer;
        Links links;
        QVERIFY(LinkWaits::openSerial(links, pty));
        if (tcpStaysUp)
            QVERIFY(LinkWaits::connectTcp(links, "127.0.0.1", peer.port()));
        pty.releaseSlave();
        QVERIFY(links.anyOpen());
        const LinkWatch watch(links);
        watch.check();

        QSignalSpy closed(&links, &Links::serialClosed);
        pty.closeMaster();
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 2000);
        QCOMPARE(links.failureCount(), quint64(1));
        QCOMPARE(links.anyOpen(), tcpStaysUp);
        bool lost = false;
        try {
            watch.check();
        } catch (const LinkLost &) {
            lost = true;
        }
        QCOMPARE(lost, !tcpStaysUp);
        LinkWatch(links).check();
    }

    // At the end of the program the links can go before a worker that is still sending: the
    // worker's queued call is then never carried out, and it must learn that nothing was sent.
    void sendOutlivedByTheWorkerIsLost()
    {
        auto links = std::make_unique<Links>();
        Links *target = links.get();
        QAtomicInt sending = 0;
        QString outcome;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            sending.storeRelease(1);
            try {
                target->SendToLinks("1V1");
                outcome = "sent";
            } catch (const LinkLost &) {
                outcome = "lost";
            } catch (const AppError &e) {
                outcome = e.message();
            }
        }));
        worker->start();
        // This thread runs no events meanwhile, so the worker's call stays queued.
        while (!sending.loadAcquire())
            QThread::msleep(1);
        QThread::msleep(300);
        links.reset();
        QVERIFY(worker->wait(10000));
        QCOMPARE(outcome, QString("lost"));
    }

    void failuresReachTheWorker_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("port not open") << "closed";
        QTest::newRow("device stops taking bytes") << "stalled";
        QTest::newRow("device vanished") << "vanished";
    }
    void failuresReachTheWorker()
    {
        QFETCH(QString, fault);
        Pty pty;
        Links links;
        SerialSettings settings = links.serialSettings();
        settings.portName = pty.slavePath();
        if (fault == "stalled") {
            settings.baudRate = 115200;
            settings.flowControl = int(QSerialPort::SoftwareControl);
        }
        links.applySerialSettings(settings);
        if (fault != "closed") {
            links.openSerial();
            pty.releaseSlave();
        }
        if (fault == "stalled")
            pty.write("\x13"); // XOFF: the device holds our output back
        QSignalSpy failed(&links, &Links::linkFailed);
        QString kind;
        QString message;
        runOnWorker([&] {
            // The worker goes on until the first error, as a patrol would.
            for (int i = 0; i < 2000; ++i) {
                if (i == 10 && fault == "vanished")
                    QMetaObject::invokeMethod(
                        &links, [&] { pty.closeMaster(); }, Qt::BlockingQueuedConnection);
                try {
                    links.writeSerial(QByteArray(64, 'x'));
                } catch (const LinkLost &e) {
                    kind = "lost";
                    message = e.message();
                    return;
                } catch (const AppError &e) {
                    kind = "error";
                    message = e.message();
                    return;
                }
            }
        });
        if (fault == "closed") {
            QCOMPARE(kind, QString("error"));
            QCOMPARE(message, QString("Port Not Open"));
            QCOMPARE(failed.count(), 0);
        } else if (fault == "stalled") {
            QCOMPARE(kind, QString("lost"));
            QVERIFY2(message.contains(pty.slavePath()), qPrintable(message));
            QCOMPARE(failed.count(), 1);
        } else {
            // The port's read side may see the loss first; the next write then finds the
            // port closed.
            QVERIFY2(kind == "lost" || (kind == "error" && message == "Port Not Open"),
                     qPrintable(kind + ": " + message));
            QTRY_COMPARE(failed.count(), 1);
        }
        QVERIFY(!links.isSerialOpen());
    }
};

QTEST_GUILESS_MAIN(TestSending)
#include "tst_sending.moc"
