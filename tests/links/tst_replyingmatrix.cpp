// Block switches against a matrix that answers every command, on both links at once, while
// every core is kept busy: no link may be lost, and every command arrives once and in order.
#include "MainWindowFixture.h"

#include "Pty.h"
#include "ReplyingPeer.h"
#include "RoutingGridView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Threads that spin on every core for as long as they live.
class BusyCores final
{
public:
    // Starts one spinning thread per core as Qt reports it, and at least one should the reported
    // count be below 1.
    BusyCores()
    {
        const int n = qMax(1, QThread::idealThreadCount());
        for (int i = 0; i < n; ++i)
            m_threads.emplace_back([this] {
                // Being volatile, x has to be read and written on each pass, so the compiler can't
                // drop the work.
                volatile unsigned long x = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~BusyCores()
    {
        // The flag has to be raised before the joins, or the first join would wait forever. The
        // joins can't be left out either: destroying a std::thread that is still joinable ends the
        // program.
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop {false};
    std::vector<std::thread> m_threads;
};
} // namespace

class ReplyingMatrixTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blockSwitchesAgainstAnAnsweringMatrix();
};

void ReplyingMatrixTest::blockSwitchesAgainstAnAnsweringMatrix()
{
    constexpr int blocks = 20;
    constexpr int outputs = 256; // a 16 x 16 grid
    Pty pty;
    QVERIFY(pty.isValid());
    ReplyingPeer serialPeer(pty.masterFd());
    ReplyingPeer tcpPeer;
    QVERIFY(tcpPeer.port() != 0);

    MainWindowFixture f;
    f.config().WriteString(u("串口设置"), u("串口"), pty.slavePath().toUtf8());
    // The grid comes out two larger than these values in each direction, so 14 gives the 16
    // columns and 16 rows checked below.
    f.configVGA().WriteInteger(u("行列设置"), u("行"), 14);
    f.configVGA().WriteInteger(u("行列设置"), u("列"), 14);
    f.configVGA().WriteInteger(u("行列设置"), u("切换间隔时间"), 0); // 50 ms, the shortest
    MainWindow &form = f.start();
    Links &links = form.context().links;
    QVERIFY(links.isSerialOpen());
    f.find<QLineEdit>("LedIP")->setText(QStringLiteral("127.0.0.1"));
    f.find<QLineEdit>("LedPort")->setText(QString::number(tcpPeer.port()));
    QTest::mouseClick(f.find<QPushButton>("BtnNetSwitch"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(links.isTcpConnected(), 5000);
    f.find<QTabWidget>("PageControl1")->setCurrentIndex(0);
    QTest::qWait(50);
    QCOMPARE(f.grid()->columnCount(), 16);
    QCOMPARE(f.grid()->rowCount(), 16);

    QByteArray expected;
    // Started only after both links are up, so the load falls on the switching and not on the
    // setup. Declared last, it is also the first to be destroyed, which frees the cores before the
    // fixture and peers are torn down.
    const BusyCores load;
    for (int block = 0; block < blocks; ++block) {
        // Runs 1 to 9 and starts over: block 8 uses input 9, block 9 uses input 1. Neighbouring
        // blocks thus never share an input, so the RouteRecord check can't pass on the value left
        // by the block before.
        const int input = block % 9 + 1;
        QList<int> lengths;
        for (int o = 1; o <= outputs; ++o) {
            const QByteArray command = QByteArray::number(input) + 'V' + QByteArray::number(o);
            expected += command;
            lengths << int(command.size());
        }
        // Commands carry no separator, so the bytes alone don't show where 1V1 ends and 1V12
        // begins. Both peers get the lengths before the drag can set off a send.
        serialPeer.expect(lengths);
        tcpPeer.expect(lengths);
        f.dragCells(0, 0, 15, 15);
        f.chooseInput(input);
        // The total runs over all blocks so far: 256 after the first, 5120 after the last.
        const int total = (block + 1) * outputs;
        // 256 commands 50 ms apart take 12.8 s; the margin is for a loaded machine.
        QTRY_VERIFY2_WITH_TIMEOUT(serialPeer.answered() == total && tcpPeer.answered() == total,
                                  qPrintable(QStringLiteral("block %1: serial %2, tcp %3 of %4")
                                                 .arg(block)
                                                 .arg(serialPeer.answered())
                                                 .arg(tcpPeer.answered())
                                                 .arg(total)),
                                  60000);
        QTRY_COMPARE_WITH_TIMEOUT(form.context().hd.RouteRecord[outputs - 1],
                                  QByteArray::number(input), 5000);
        QTest::qWait(150); // the block's last pause
        QVERIFY2(f.prompts.errors().isEmpty(), qPrintable(f.prompts.errors().join('\n')));
        QVERIFY(links.isSerialOpen());
        QVERIFY(links.isTcpConnected());
    }
    QCOMPARE(links.failureCount(), quint64(0));
    QCOMPARE(serialPeer.received(), expected);
    QCOMPARE(tcpPeer.received(), expected);
}

QTEST_MAIN(ReplyingMatrixTest)
#include "tst_replyingmatrix.moc"
