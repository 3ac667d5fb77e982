#include "BlockSwitchWorker.h"
#include "PaceClock.h"
#include "PatrolRunner.h"
#include "Scenes.h"
#include "SwitchingRig.h"
#include "UiPause.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using Clock = PaceClock::Clock;

qint64 msSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// Reads what the program sends on the pty and, a little before the next command is due,
// keeps the UI thread busy for a while: the send of that command (carried out on the UI
// thread) is then held up. Paced from the end of the work, every command after the first
// would come late by the rest of the busy spell; paced to a schedule, the lateness stays
// bounded.
class SendStall final : public QObject
{
public:
    SendStall(Pty &pty, int afterMs, int busyMs)
        : m_fd(pty.masterFd())
        , m_notifier(m_fd, QSocketNotifier::Read)
        , m_afterMs(afterMs)
        , m_busyMs(busyMs)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readSome(); });
    }

    qint64 received = 0;
    Clock::time_point first;
    Clock::time_point last;

private:
    void readSome()
    {
        char buf[4096];
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0)
            return;
        last = Clock::now();
        if (received == 0)
            first = last;
        received += n;
        QTimer::singleShot(m_afterMs, this, [this] { QThread::msleep(ulong(m_busyMs)); });
    }

    int m_fd;
    QSocketNotifier m_notifier;
    int m_afterMs;
    int m_busyMs;
};

QString spanText(qint64 span, qint64 limit)
{
    return QStringLiteral("first to last command %1 ms, limit %2 ms").arg(span).arg(limit);
}

} // namespace

class TestPace final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dueTimes_data();
    void dueTimes();
    void blockSwitchAbsorbsSlowSends();
    void recallAbsorbsSlowWork();
    void patrolAbsorbsSlowSendsAcrossPasses();
    void uiPauseEndsAtItsDueTime_data();
    void uiPauseEndsAtItsDueTime();
    void uiPauseEndsWhenInterrupted();
};

void TestPace::dueTimes_data()
{
    // Each step: the interval given and the moment (ms after the start) next() is asked, that
    // is the end of the work since the previous due time; then the due time expected.
    QTest::addColumn<QList<int>>("intervals");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<QList<int>>("due");

    QTest::newRow("work inside the interval is absorbed")
        << QList<int> {50, 50, 50} << QList<int> {3, 99, 101} << QList<int> {50, 100, 150};
    QTest::newRow("asked exactly at the due time")
        << QList<int> {50, 50} << QList<int> {0, 100} << QList<int> {50, 100};
    QTest::newRow("a changed interval counts from the previous due time")
        << QList<int> {50, 20, 100, 50} << QList<int> {1, 51, 71, 171}
        << QList<int> {50, 70, 170, 220};
    QTest::newRow("a stall restarts the schedule, a full interval after it")
        << QList<int> {50, 50, 50, 50} << QList<int> {1, 51, 190, 241}
        << QList<int> {50, 100, 240, 290};
    QTest::newRow("work just past the due time is no catch-up either")
        << QList<int> {50, 50} << QList<int> {51, 101} << QList<int> {101, 151};
    QTest::newRow("negative and zero intervals count as no time")
        << QList<int> {-30, 0, 40, -1} << QList<int> {0, 0, 2, 45} << QList<int> {0, 0, 40, 40};
    QTest::newRow("zero interval is due at once, the next interval takes up the lateness")
        << QList<int> {80, 0, 80, 0, 80} << QList<int> {1, 95, 96, 170, 171}
        << QList<int> {80, 80, 160, 160, 240};
    QTest::newRow("a stall across zero intervals restarts at the next interval")
        << QList<int> {80, 0, 0, 80, 80} << QList<int> {1, 400, 401, 402, 490}
        << QList<int> {80, 80, 80, 482, 562};
}

void TestPace::dueTimes()
{
    QFETCH(QList<int>, intervals);
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, due);
    const Clock::time_point start = Clock::now();
    PaceClock pace(start);
    QCOMPARE(pace.due(), start);
    for (int k = 0; k < intervals.size(); ++k) {
        const Clock::time_point now = start + std::chrono::milliseconds(asked[k]);
        const Clock::time_point next = pace.next(intervals[k], now);
        QCOMPARE(msSince(start, next), qint64(due[k]));
        QCOMPARE(pace.due(), next);
        // Never due before it is asked, but for no pause at all: a late command is never
        // followed by a burst.
        QVERIFY(next >= now || intervals[k] <= 0);
    }
}

void TestPace::blockSwitchAbsorbsSlowSends()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    constexpr int Side = 5;
    constexpr int Interval = 60;
    rig.live.gridColumns = Side;
    rig.live.hdIntervalMs = Interval;
    // Each cell's queued work (a ConfigVGA write) comes first on the UI thread and takes
    // some of the room before the next cell.
    SendStall stall(rig.pty, Interval - 15, 35);
    QObject ui;

    BlockSwitchWorker::Job job {{0, 0}, {Side - 1, Side - 1}, "1", "1"};
    QPointer<BlockSwitchWorker> worker = BlockSwitchWorker::start(rig.ctx, &ui, job);
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 15000);

    QByteArray all;
    for (int o = 1; o <= Side * Side; ++o)
        all += "1V" + QByteArray::number(o);
    QTRY_COMPARE(stall.received, qint64(all.size()));
    // On schedule the cells go out 24 × 60 ms apart in all, the last at most one busy spell
    // late; every cell held up 20 ms would be 480 ms more.
    const qint64 span = msSince(stall.first, stall.last);
    const qint64 limit = (Side * Side - 1) * (Interval + 10);
    QVERIFY2(span < limit, qPrintable(spanText(span, limit)));
}

void TestPace::recallAbsorbsSlowWork()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    constexpr int Outputs = 25;
    constexpr int Interval = 40;
    constexpr int Work = 25;
    rig.view.hd = {QStringLiteral("5"), QStringLiteral("5"), QString::number(Interval)};
    QList<Clock::time_point> starts;
    // Each output's work before its send made slow, as a slow settings flush makes it.
    rig.view.onUpdateCell = [&](int) {
        starts << Clock::now();
        QThread::msleep(Work);
    };
    Scenes(rig.ctx).recall(MatrixProfile::Kind::HD, QString::fromUtf8("高清场景1"));

    QCOMPARE(starts.size(), Outputs);
    const qint64 span = msSince(starts.first(), starts.last());
    // Unpaced, every output would take Interval + Work; the limit sits well between the two so
    // that a loaded machine's scheduling delays do not decide the verdict.
    const qint64 limit = (Outputs - 1) * (Interval + Work * 3 / 4);
    QVERIFY2(span < limit, qPrintable(spanText(span, limit)));
    // Nor does a slow output make the next one follow at once.
    for (int k = 1; k < Outputs; ++k)
        QVERIFY2(msSince(starts[k - 1], starts[k]) >= Interval / 2,
                 qPrintable(QStringLiteral("output %1").arg(k + 1)));
}

void TestPace::patrolAbsorbsSlowSendsAcrossPasses()
{
    SwitchingRig rig;
    QVERIFY(rig.openSerial());
    // One line and no interval: every pass is one 80 ms pause and one send, so only a
    // schedule that goes on from pass to pass keeps the sends 80 ms apart.
    auto table = std::make_shared<PatrolTable>();
    table->PatrolStepCount = 1;
    table->PatrolLineCount = 1;
    table->entries = TArr(2, QVector<QByteArray>(2));
    table->entries[1][1] = "3V4";
    rig.live.setSleepTimeText("0");
    rig.live.patrolRunning = true;
    constexpr int Sends = 16;
    constexpr int Line = PatrolPassWorker::LinePauseMs;
    SendStall stall(rig.pty, Line - 15, 35);

    PatrolRunner runner(rig.links, rig.live);
    runner.start(table);
    QTRY_VERIFY_WITH_TIMEOUT(stall.received >= Sends * 3, 15000);
    const Clock::time_point last = stall.last;
    const qint64 received = stall.received;
    runner.stopAndWait();
    rig.live.patrolRunning = false;

    const qint64 span = msSince(stall.first, last);
    const qint64 commands = received / 3;
    const qint64 limit = (commands - 1) * (Line + 10);
    QVERIFY2(span < limit, qPrintable(spanText(span, limit)));
}

void TestPace::uiPauseEndsAtItsDueTime_data()
{
    // How far ahead the due time lies: past, now, within and beyond the last stretch that
    // the pause sleeps instead of running the event loop.
    QTest::addColumn<int>("aheadUs");
    QTest::newRow("past") << -5000;
    QTest::newRow("now") << 0;
    QTest::newRow("0.5 ms") << 500;
    QTest::newRow("1.9 ms") << 1900;
    QTest::newRow("2.5 ms") << 2500;
    QTest::newRow("30 ms") << 30000;
}

void TestPace::uiPauseEndsAtItsDueTime()
{
    QFETCH(int, aheadUs);
    bool queuedRan = false;
    QTimer::singleShot(0, this, [&] { queuedRan = true; });
    const Clock::time_point due = Clock::now() + std::chrono::microseconds(aheadUs);
    QVERIFY(UiPause::waitUntil(due));
    // Never early, and queued work runs in every pause, even one already due.
    QVERIFY(Clock::now() >= due);
    QVERIFY(queuedRan);
}

void TestPace::uiPauseEndsWhenInterrupted()
{
    QTimer::singleShot(20, this, [] { UiPause::interrupt(); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!UiPause::waitUntil(Clock::now() + 20s));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // Nothing of the interrupt is left over for the next pause.
    const Clock::time_point due = Clock::now() + 30ms;
    QVERIFY(UiPause::waitUntil(due));
    QVERIFY(Clock::now() >= due);
}

QTEST_MAIN(TestPace)
#include "tst_pace.moc"
