/*
 * Checks the serial side of Links by opening pseudo-terminals and comparing signals, exceptions
 * and the bytes that reach the other end. Most tests name a port, attach signal spies, act on the
 * link and then count what was emitted, so the moment a spy is created decides which signals it
 * sees. Two cases need a second process: a port held by another program, and, when the tests run
 * as root, an open without permission. These go through inChild, which forks and passes the
 * child's answer back over a pipe. A child told to stay alive is remembered in m_heldBy until
 * cleanup kills it.
 */
#include "AppError.h"
#include "Links.h"
#include "Pty.h"

#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The serial link against a real pseudo-terminal: opening, the line settings, receiving,
// reconfiguring, and a device that disappears while the port is open.
class TestSerialLink final : public QObject
{
    Q_OBJECT
private:
    // Returns the text of the AppError that openSerial throws, or an empty string when the port
    // opened.
    static QString openError(Links &links)
    {
        try {
            links.openSerial();
        } catch (const AppError &e) {
            return e.message();
        }
        return {};
    }

    // Runs body in a child process and returns what it wrote to the pipe it was given.
    static QByteArray inChild(const std::function<QByteArray()> &body, int readyFd = -1)
    {
        // readyFd is used as a switch and not as a descriptor: with -1 the child exits after
        // answering and is reaped here, while a value of 0 or more keeps it paused after its
        // answer.
        int out[2];
        if (::pipe(out) != 0)
            return "pipe failed";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(out[0]);
            const QByteArray answer = body();
            [[maybe_unused]] ssize_t n = ::write(out[1], answer.constData(), answer.size());
            ::close(out[1]);
            if (readyFd >= 0) // hold on until the parent is done
                ::pause();
            ::_exit(0);
        }
        ::close(out[1]);
        // The parent's copy of the write end has to be closed by now. Otherwise the read loop
        // would never see the end of the pipe, even after the child has exited.
        QByteArray answer;
        char buf[1024];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
            answer += QByteArray(buf, int(n));
            if (readyFd >= 0)
                break; // the child stays alive, holding what it opened
        }
        ::close(out[0]);
        // A paused child can't be waited for here, as that would block forever; its id is kept so
        // that cleanup can end it.
        if (readyFd >= 0)
            m_heldBy = pid;
        else
            ::waitpid(pid, nullptr, 0);
        return answer;
    }

    // Meant to run inside the forked child: Links is created there, and an exception becomes plain
    // bytes because it can't cross the process boundary. The word "opened" stands for success.
    static QByteArray openAsChild(const QString &name)
    {
        Links links;
        links.setPortName(name);
        try {
            links.openSerial();
        } catch (const AppError &e) {
            return e.message().toUtf8();
        }
        return "opened";
    }

    // Process id of the child that is still holding a port, or 0 when there is none. There is room
    // for one child, which is enough because cleanup runs after each data row.
    static inline pid_t m_heldBy = 0;

private Q_SLOTS:
    // Qt Test calls this after each test function and data row, including failed ones, so a child
    // that holds a port doesn't outlive its row.
    void cleanup()
    {
        // The guard matters: kill with process id 0 would send SIGKILL to the whole process group,
        // this test included. Waiting after the kill reaps the child and makes sure it is gone
        // before the next row starts.
        if (m_heldBy > 0) {
            ::kill(m_heldBy, SIGKILL);
            ::waitpid(m_heldBy, nullptr, 0);
            m_heldBy = 0;
        }
    }

    // The first line keeps its number (2 missing, 5 in use or no access); the second names the
    // port and says what to do.
    void openFailureSaysWhyAndWhatToDo_data()
    {
        // kind picks the branch that prepares the fault, error is the number expected in the first
        // line, and advice is a piece of text expected in the second.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("advice");
        QTest::newRow("missing device") << "missing" << 2 << "不存在";
        QTest::newRow("bare name under /dev") << "bare" << 2 << "不存在";
        QTest::newRow("dangling link") << "dangling" << 2 << "不存在";
        QTest::newRow("empty name") << "empty" << 2 << "不存在";
        QTest::newRow("held by another port") << "held" << 5 << "已被其他程序占用";
        QTest::newRow("held by another process") << "process" << 5 << "已被其他程序占用";
        QTest::newRow("no permission") << "denied" << 5 << "dialout";
    }
    void openFailureSaysWhyAndWhatToDo()
    {
        QFETCH(QString, kind);
        QFETCH(int, error);
        QFETCH(QString, advice);
        Pty pty;
        QVERIFY(pty.isValid());
        QTemporaryDir dir;
        // Declared at this level so that, in the "held" row, it keeps the port open until the row
        // ends.
        Links other;
        QString name;
        QString message;
        if (kind == "missing") {
            name = "/dev/ttyNOPE";
        } else if (kind == "bare") {
            if (QFile::exists("/dev/COM1"))
                QSKIP("this machine has a /dev/COM1");
            name = "COM1";
        } else if (kind == "dangling") {
            // The link exists but its target is never created, so the name is found in the
            // directory and still leads to no device.
            name = dir.filePath("port");
            QVERIFY(QFile::link(dir.filePath("gone"), name));
        } else if (kind == "empty") {
            name = QString();
        } else if (kind == "held") {
            other.setPortName(pty.slavePath());
            other.openSerial();
            name = pty.slavePath();
        } else if (kind == "process") {
            name = pty.slavePath();
            const QByteArray held = inChild(
                [&]() -> QByteArray {
                    // A local object would be destroyed when this lambda returns, which is before
                    // the child pauses, and the port would no longer be held.
                    auto *holder = new Links; // kept open until the child is killed
                    holder->setPortName(name);
                    try {
                        holder->openSerial();
                    } catch (const AppError &e) {
                        return e.message().toUtf8();
                    }
                    return "opened";
                },
                1);
            // Confirms that the child really has the port; without this, a failed setup would show
            // up as a puzzling error further down.
            QCOMPARE(held, QByteArray("opened"));
        } else {
            name = pty.slavePath();
            const QByteArray path = name.toLocal8Bit();
            if (::geteuid() == 0) {
                // Root opens any node: the open runs as nobody, against a node only root may use.
                QCOMPARE(::chown(path.constData(), 0, 0), 0);
                QCOMPARE(::chmod(path.constData(), 0600), 0);
                // Privileges are dropped in a child because the change can't be undone, and the
                // test process has to remain root for the rows and tests that follow.
                message = QString::fromUtf8(inChild([&]() -> QByteArray {
                    // The group goes first: once the user id is no longer root's, the process may
                    // not change its group any more.
                    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                        return "could not become nobody: " + QByteArray(std::strerror(errno));
                    return openAsChild(name);
                }));
            } else {
                // With no mode bits set, even the owner of the node is refused. Root ignores these
                // bits, hence the separate branch above.
                QCOMPARE(::chmod(path.constData(), 0), 0);
            }
        }
        Links links;
        links.setPortName(name);
        QSignalSpy opened(&links, &Links::serialOpened);
        // message is already filled when the child made the attempt as nobody; the parent then
        // doesn't open the port itself, since as root it would succeed.
        if (message.isEmpty())
            message = openError(links);
        // An open that succeeded leaves message empty, which splits into one line and fails the
        // count of two.
        const QStringList lines = message.split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QString("Unable to open com port (Error: %1)").arg(error));
        QVERIFY2(lines.at(1).contains(advice), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(1).contains(name), qPrintable(lines.at(1)));
        QVERIFY(!links.isSerialOpen());
        QVERIFY(!links.serialPort()->isOpen());
        QCOMPARE(opened.count(), 0);
        QCOMPARE(links.portName(), name);
    }

    void openUsesTheMatrixLineSettingsAndCloseReports()
    {
        Pty pty;
        Links links;
        // Both spies exist before the port is named, so a signal set off by the naming would be
        // counted too.
        QSignalSpy opened(&links, &Links::serialOpened);
        QSignalSpy closed(&links, &Links::serialClosed);
        links.setPortName(pty.slavePath());
        QCOMPARE(opened.count(), 0); // naming a closed port does not open it
        links.openSerial();
        QCOMPARE(opened.count(), 1);
        QVERIFY(links.isSerialOpen());
        const QSerialPort *port = links.serialPort();
        QCOMPARE(port->baudRate(), 9600);
        QCOMPARE(port->dataBits(), QSerialPort::Data8);
        QCOMPARE(port->parity(), QSerialPort::NoParity);
        QCOMPARE(port->stopBits(), QSerialPort::OneStop);
        QCOMPARE(port->flowControl(), QSerialPort::NoFlowControl);

        links.closeSerial();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!links.isSerialOpen());
        links.closeSerial(); // a closed port stays quiet, and must not recurse on NotOpenError
        QCOMPARE(closed.count(), 1);
        QCOMPARE(opened.count(), 1);
    }

    void receivedBytesArriveAsOneEvent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        // The length is given because the text holds a NUL: without it QByteArray would stop there
        // and keep 2 of the 4 bytes.
        QTest::newRow("answer with a NUL") << QByteArray("OK\0\r", 4);
    }
    void receivedBytesArriveAsOneEvent()
    {
        QFETCH(QByteArray, bytes);
        Pty pty;
        Links links;
        links.setPortName(pty.slavePath());
        links.openSerial();
        QSignalSpy received(&links, &Links::serialReceived);
        pty.write(bytes);
        QVERIFY(received.wait(2000));
        // wait returns at the first signal. The extra time lets a second one arrive, which would
        // show that the bytes had been split.
        QTest::qWait(50);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), bytes);
    }

    void writeSerialNeedsAnOpenPort()
    {
        Pty pty;
        Links links;
        links.setPortName(pty.slavePath());
        try {
            links.writeSerial("1V1");
            QFAIL("a closed port took the write");
        } catch (const LinkLost &) {
            QFAIL("a closed port is not a lost link");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QString("Port Not Open"));
        }
        // The refused write must leave the object usable: the same Links opens and sends normally
        // afterwards.
        links.openSerial();
        links.writeSerial("1V1");
        QCOMPARE(pty.readAtLeast(3, 2000), QByteArray("1V1"));
    }

    // A vanished device makes QSerialPort report ReadError on every loop iteration while the
    // port still claims to be open; the link must close once and then stay quiet.
    void deviceVanishing_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::newRow("idle") << false;
        QTest::newRow("while sending") << true;
    }
    void deviceVanishing()
    {
        QFETCH(bool, sending);
        Pty pty;
        Links links;
        links.setPortName(pty.slavePath());
        links.openSerial();
        pty.releaseSlave();
        QSignalSpy closed(&links, &Links::serialClosed);
        QSignalSpy failed(&links, &Links::linkFailed);
        // Watches the QSerialPort itself, below Links, because repeated errors there would not
        // show in the signals of Links.
        QSignalSpy portErrors(links.serialPort(), &QSerialPort::errorOccurred);

        int lost = 0;
        if (sending) {
            // The device goes away before send 20, and the remaining sends carry on regardless.
            // Events are processed after each one, so the loss can be noticed by the send or by
            // the event loop.
            for (int i = 0; i < 200; ++i) {
                if (i == 20)
                    pty.closeMaster();
                try {
                    links.SendToLinks("12V34");
                } catch (const LinkLost &) {
                    ++lost;
                }
                QCoreApplication::processEvents();
            }
        } else {
            QTest::qWait(20);
            pty.closeMaster();
        }
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 2000);
        QCOMPARE(failed.count(), 1);
        // Today's form, with the cause the system gave: "Serial port <name> lost (<what>)".
        const QString message = failed.at(0).at(0).toString();
        QVERIFY2(message.startsWith(QStringLiteral("Serial port %1 lost (").arg(pty.slavePath())),
                 qPrintable(message));
        // Accepts two endings, for example "errno 5)" and "hung up (POLLHUP))".
        QVERIFY2(QRegularExpression(QStringLiteral("errno \\d+\\)$|hung up \\(POLL[A-Z]+\\)\\)$"))
                     .match(message)
                     .hasMatch(),
                 qPrintable(message));
        QVERIFY(!links.isSerialOpen());
        QVERIFY(!links.serialPort()->isOpen());
        // Zero is allowed because the event loop may notice the loss first, in which case no send
        // throws. Two would mean that a send after the close was still treated as a loss.
        QVERIFY(lost <= 1);

        // Once closed, nothing spins and later sends are dropped without a word.
        const int errorsSoFar = portErrors.count();
        // Errors reported up to the close are allowed, within the limit below, so only the growth
        // during these 300 ms is held to fewer than 10.
        QTest::qWait(300);
        QVERIFY2(portErrors.count() - errorsSoFar < 10,
                 qPrintable(QString::number(portErrors.count() - errorsSoFar)));
        QVERIFY2(errorsSoFar < 100, qPrintable(QString::number(errorsSoFar)));
        links.SendToLinks("1V1");
        QCOMPARE(failed.count(), 1);
        QCOMPARE(closed.count(), 1);
    }

    void applySerialSettings_data()
    {
        QTest::addColumn<bool>("openFirst");
        QTest::addColumn<bool>("newName");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("closedSignals");
        QTest::addColumn<int>("openedSignals");
        // Only a new name on an open port closes and reopens it, giving one signal of each kind. A
        // new baud rate is applied to the open port without either signal, and a closed port stays
        // closed.
        QTest::newRow("open, new name") << true << true << 9600 << 1 << 1;
        QTest::newRow("open, name and baud") << true << true << 19200 << 1 << 1;
        QTest::newRow("open, baud only") << true << false << 19200 << 0 << 0;
        QTest::newRow("closed, new name") << false << true << 9600 << 0 << 0;
    }
    void applySerialSettings()
    {
        QFETCH(bool, openFirst);
        QFETCH(bool, newName);
        QFETCH(int, baud);
        QFETCH(int, closedSignals);
        QFETCH(int, openedSignals);
        Pty first;
        Pty second;
        Links links;
        links.setPortName(first.slavePath());
        if (openFirst)
            links.openSerial();
        // Created after the first open, so that its serialOpened isn't counted as part of the
        // reconfiguration.
        QSignalSpy closed(&links, &Links::serialClosed);
        QSignalSpy opened(&links, &Links::serialOpened);

        SerialSettings s = links.serialSettings();
        if (newName)
            s.portName = second.slavePath();
        s.baudRate = baud;
        links.applySerialSettings(s);

        QCOMPARE(closed.count(), closedSignals);
        QCOMPARE(opened.count(), openedSignals);
        QCOMPARE(links.serialSettings(), s);
        QCOMPARE(links.isSerialOpen(), openFirst);
        QCOMPARE(links.serialPort()->baudRate(), baud);
        if (openFirst) {
            // Signals alone don't show which device is in use. The bytes have to come out at the
            // chosen terminal, the second one if the name changed, and none at the other.
            links.SendToLinks("7B8");
            Pty &target = newName ? second : first;
            Pty &other = newName ? first : second;
            QCOMPARE(target.readAtLeast(3, 2000), QByteArray("7B8"));
            QVERIFY(other.readFor(50).isEmpty());
        }
    }

    void reopenOnAMissingPortFailsAndStaysClosed()
    {
        Pty pty;
        Links links;
        links.setPortName(pty.slavePath());
        links.openSerial();
        QSignalSpy closed(&links, &Links::serialClosed);
        QSignalSpy opened(&links, &Links::serialOpened);
        SerialSettings s = links.serialSettings();
        s.portName = "/dev/ttyNOPE";
        QVERIFY_THROWS_EXCEPTION(AppError, links.applySerialSettings(s));
        // The old port is closed before the new one is tried, so a failed change leaves no port
        // open. The settings are not rolled back: the missing name stays in place.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(opened.count(), 0);
        QVERIFY(!links.isSerialOpen());
        QCOMPARE(links.portName(), QString("/dev/ttyNOPE"));
    }
};

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
