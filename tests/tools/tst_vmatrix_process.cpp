/*
 * Starts the virtual matrix program as a child process and judges it from outside: by the lines it
 * prints, the bytes it sends back, its exit code and the link it leaves on disk. A helper owns the
 * process and hands out its output through a cursor, so awaiting one line also passes over
 * whatever came before it. The long test keeps a single process through TCP, the pseudo-terminal,
 * standard input and a signal, and its later steps rely on the routes set by earlier ones. The
 * other tests expect the child to end by itself.
 */
#include "Gbk.h"
#include "IniFile.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

namespace {

// The virtual matrix as a child process, its standard output gathered line by line.
class Vmatrix
{
public:
    // Launches the child without waiting for it. A failed start leaves the state at NotRunning, so
    // it shows later as a line that never comes.
    explicit Vmatrix(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(VMATRIX_EXE));
        m_process.setArguments(arguments);
        m_process.start();
    }
    ~Vmatrix()
    {
        // A failed check leaves the test function at once with the child still running. It has to
        // be gone before m_process is destroyed.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QProcess &process() { return m_process; }

    // The next line printed, or nothing once the time is up or the process has ended.
    std::optional<QByteArray> nextLine(QDeadlineTimer deadline)
    {
        for (;;) {
            // Gathered lines are handed out before the deadline and the process state are looked
            // at, so lines read earlier still come after the child has ended.
            if (m_next < m_lines.size())
                return m_lines.at(m_next++);
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            // Works without a running event loop. The short slice brings the loop back to the
            // deadline check every 20 ms while nothing arrives.
            m_process.waitForReadyRead(20);
            m_partial += m_process.readAllStandardOutput();
            qsizetype end;
            // A read can stop in the middle of a line: after "ab\ncd" the line ab is stored and cd
            // stays in m_partial until its newline comes.
            while ((end = m_partial.indexOf('\n')) >= 0) {
                m_lines << m_partial.left(end);
                m_partial.remove(0, end + 1);
            }
        }
    }
    // Skips lines up to one that matches and returns it; empty when none came in time.
    QByteArray waitForLine(const QRegularExpression &pattern, int timeoutMs = 5000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        // One deadline covers all the lines skipped, so steady output cannot stretch the wait.
        // Skipped lines are used up: a later wait finds them only after rewind().
        while (const auto line = nextLine(deadline)) {
            if (pattern.match(QString::fromUtf8(*line)).hasMatch())
                return *line;
        }
        return {};
    }
    // The text is escaped because of its brackets and parentheses, and anchored at both ends:
    // otherwise "[pty] route 9 -> 1 (video)" would also accept that line with a rejection behind
    // it.
    QByteArray waitForLine(const QString &exact, int timeoutMs = 5000)
    {
        return waitForLine(
            QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(exact) + '$'),
            timeoutMs);
    }
    // The rows of the next table printed (without its first and last line).
    QByteArrayList nextTable()
    {
        QByteArrayList rows;
        if (waitForLine(QRegularExpression("^table: ")).isEmpty())
            return rows;
        // The rows get a time limit of their own after the heading. If it runs out, the rows read
        // so far are returned, so callers check the size or the content.
        const QDeadlineTimer deadline(5000);
        while (const auto line = nextLine(deadline)) {
            if (*line == "end of table")
                break;
            rows << *line;
        }
        return rows;
    }
    // Looks again at the lines already read.
    void rewind() { m_next = 0; }

private:
    QProcess m_process;
    QByteArrayList m_lines;
    QByteArray m_partial;
    // Index in m_lines of the next line to hand out. Lines stay in the list once read, which is
    // what makes rewind() possible.
    int m_next = 0;
};

} // namespace

class TestVmatrixProcess : public QObject
{
    Q_OBJECT
private slots:
    void endToEnd();
    void badArguments_data();
    void badArguments();
    void portTaken();
};

void TestVmatrixProcess::endToEnd()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("matrix-port");
    const QString config = dir.filePath("ConfigVGA");
    {
        IniFile file(config);
        // StrCode3 and StrCode5 are left out because those places belong to the input and the
        // output, as the two position keys say.
        const QStringList keys {"StrCode1=F2", "StrCode2=00", "StrCode4=22", "StrCode6=00",
                                "StrCode7=01", "输入位于=3",  "输出位于=5",  "校验和=1"};
        for (const QString &line : keys) {
            const int eq = line.indexOf('=');
            file.WriteString("代码格式设置", line.left(eq), Gbk::encode(line.mid(eq + 1)));
        }
    }
    // Port 0 lets the system pick a free port, so the real number has to be read from the output.
    // The reply is passed with its backslashes; the child turns them into CR and LF.
    Vmatrix vm({"--tcp", "0", "--link", link, "--inputs", "8", "--outputs", "4", "--table",
                "--template", config, "--gap", "100", "--reply", "OK\\r\\n"});
    QVERIFY(!vm.waitForLine("ready").isEmpty());
    // Waiting for "ready" may have passed over the start-up lines needed next. They are then
    // awaited in the order they are printed, since each wait uses up what it skips.
    vm.rewind();
    const QByteArray listening = vm.waitForLine(QRegularExpression("^listening on tcp "));
    // If the line never came, the text is empty and toUShort() gives 0, so the check below covers
    // that too.
    const quint16 port = listening.mid(listening.lastIndexOf(':') + 1).toUShort();
    QVERIFY(port != 0);
    QVERIFY(!vm.waitForLine(QRegularExpression("^serial port /dev/pts/\\d+ \\(link ")).isEmpty());
    QVERIFY(QFileInfo(link).isSymLink());

    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(tcp.waitForConnected(5000));
    // The lines are awaited without an event loop, so every write is pushed out at once.
    auto sendTcp = [&tcp](const QByteArray &bytes) {
        tcp.write(bytes);
        QVERIFY(tcp.waitForBytesWritten(5000));
    };
    // Two pieces well inside the gap are one command.
    sendTcp("3V");
    QTest::qWait(10);
    sendTcp("4");
    QVERIFY(!vm.waitForLine("[tcp] route 3 -> 4 (video)").isEmpty());
    QByteArrayList table = vm.nextTable();
    QCOMPARE(table.size(), 4);
    QCOMPARE(table.at(3), QByteArray("  output   4: video   3, audio   -"));

    // Input 02 stands in place 3 and output 01 in place 5. The last byte is the low byte of the
    // sum: F2+00+02+22+01+00+01 = 118 hex, hence 18.
    sendTcp(QByteArray::fromHex("F200022201000118")); // template route 2 -> 1
    QVERIFY(!vm.waitForLine("[tcp] template route 2 -> 1").isEmpty());
    table = vm.nextTable();
    QCOMPARE(table.value(0), QByteArray("  output   1: video   2, audio   2"));

    QSerialPort serial(link);
    QVERIFY2(serial.open(QIODevice::ReadWrite), qPrintable(serial.errorString()));
    auto sendSerial = [&serial](const QByteArray &bytes) {
        serial.write(bytes);
        QVERIFY(serial.waitForBytesWritten(5000));
    };
    sendSerial("*HK05");
    QVERIFY(!vm.waitForLine("[pty] panel key *HK05 (5)").isEmpty());
    QByteArray reply;
    for (QDeadlineTimer t(5000); reply.size() < 4 && !t.hasExpired();) {
        serial.waitForReadyRead(50);
        reply += serial.readAll();
    }
    QCOMPARE(reply, QByteArray("OK\r\n"));
    // The line awaited above shows that the previous command is closed. Sent within its 100 ms
    // gap, these bytes would have joined it.
    sendSerial("AB");
    QVERIFY(!vm.waitForLine("[pty] unknown: 41 42 (AB)").isEmpty());
    sendSerial("9V1");
    QVERIFY(!vm.waitForLine("[pty] route 9 -> 1 (video), rejected: no input 9 (inputs 1..8)")
                 .isEmpty());
    // Reading this table also moves the cursor past it; otherwise it would be taken for the one
    // requested below.
    QCOMPARE(vm.nextTable().size(), 4); // the one --table prints after each command

    // The table on request: a line on standard input, and SIGUSR1.
    vm.process().write("table\n");
    table = vm.nextTable();
    // Output 1 still shows the template route, so the rejected 9 -> 1 changed nothing.
    QCOMPARE(table.value(0), QByteArray("  output   1: video   2, audio   2"));
    ::kill(pid_t(vm.process().processId()), SIGUSR1);
    table = vm.nextTable();
    QCOMPARE(table.value(3), QByteArray("  output   4: video   3, audio   -"));

    tcp.disconnectFromHost();
    QVERIFY(!vm.waitForLine(QRegularExpression("^tcp client 127\\.0\\.0\\.1:\\d+ disconnected$"))
                 .isEmpty());
    serial.close();
    // On Unix this sends SIGTERM. The child has to catch it and leave in order: exit code 0,
    // nothing on standard error during the whole run, and its link removed.
    vm.process().terminate();
    QVERIFY(vm.process().waitForFinished(5000));
    QCOMPARE(vm.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(vm.process().exitCode(), 0);
    QCOMPARE(vm.process().readAllStandardError(), QByteArray());
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestVmatrixProcess::badArguments_data()
{
    // The message column is a piece of text that standard error must contain, so that the operator
    // learns which argument was wrong.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown option") << QStringList {"--tpc", "1"} << "tpc";
    QTest::newRow("port too large") << QStringList {"--tcp", "70000"} << "--tcp";
    QTest::newRow("inputs 0") << QStringList {"--inputs", "0"} << "--inputs";
    QTest::newRow("outputs past 256") << QStringList {"--outputs", "257"} << "--outputs";
    QTest::newRow("gap not a number") << QStringList {"--gap", "20ms"} << "--gap";
    QTest::newRow("nothing to listen on") << QStringList {"--no-tcp"} << "--no-tcp";
    QTest::newRow("tcp and no tcp")
        << QStringList {"--tcp", "0", "--no-tcp", "--pty"} << "--no-tcp";
    QTest::newRow("unknown escape") << QStringList {"--reply", "OK\\q"} << "\\q";
    QTest::newRow("short hex escape") << QStringList {"--reply", "\\x4"} << "\\x";
    QTest::newRow("format") << QStringList {"--format", "json"} << "--format";
    QTest::newRow("stray argument") << QStringList {"3V5"} << "3V5";
    QTest::newRow("missing template")
        << QStringList {"--tcp", "0", "--template", "/nonexistent/ConfigVGA"} << "--template";
}

void TestVmatrixProcess::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    Vmatrix vm(arguments);
    // A child that accepted the arguments would keep running, and this wait would fail after 10
    // seconds.
    QVERIFY(vm.process().waitForFinished(10000));
    QCOMPARE(vm.process().exitCode(), 2);
    const QString error = QString::fromLocal8Bit(vm.process().readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(vm.process().readAllStandardOutput().isEmpty());
}

void TestVmatrixProcess::portTaken()
{
    // Holds the port for the whole test. The arguments are valid here, so the exit code is 1, not
    // the 2 of a bad command line.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    Vmatrix vm({"--tcp", QString::number(taken.serverPort())});
    QVERIFY(vm.process().waitForFinished(10000));
    QCOMPARE(vm.process().exitCode(), 1);
    QVERIFY(vm.process().readAllStandardError().contains("cannot listen on 127.0.0.1:"));
}

QTEST_GUILESS_MAIN(TestVmatrixProcess)
#include "tst_vmatrix_process.moc"
