#include "CommandSplitter.h"
#include "GapFramer.h"

#include <QSignalSpy>
#include <QTest>

using Arrival = QPair<qint64, QByteArray>;
Q_DECLARE_METATYPE(QList<Arrival>)

class TestVmatrixSplitter : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void dueTime();
    void realTimers();
};

void TestVmatrixSplitter::frames_data()
{
    QTest::addColumn<int>("maxFrame");
    QTest::addColumn<QList<Arrival>>("arrivals"); // at time t, these bytes
    QTest::addColumn<QByteArrayList>("expected");

    // The splitter under test uses a 20 ms gap.
    QTest::newRow("one command in pieces")
        << 4096 << QList<Arrival> {{0, "3V"}, {5, "5"}} << QByteArrayList {"3V5"};
    QTest::newRow("a pause just short of the gap joins")
        << 4096 << QList<Arrival> {{0, "3V5"}, {19, "4V6"}} << QByteArrayList {"3V54V6"};
    QTest::newRow("a pause of the gap splits")
        << 4096 << QList<Arrival> {{0, "3V5"}, {20, "4V6"}} << QByteArrayList {"3V5", "4V6"};
    // Each byte is within the gap of the one before, however long the whole.
    QTest::newRow("slow typist never splits")
        << 4096 << QList<Arrival> {{0, "E"}, {15, "D"}, {30, "I"}, {45, "D"}}
        << QByteArrayList {"EDID"};
    QTest::newRow("a sender that never pauses")
        << 4 << QList<Arrival> {{0, "ABCDEFGHIJ"}} << QByteArrayList {"ABCD", "EFGH", "IJ"};
    QTest::newRow("empty reads change nothing")
        << 4096 << QList<Arrival> {{0, "3V5"}, {15, ""}, {30, "4V6"}}
        << QByteArrayList {"3V5", "4V6"};
}

void TestVmatrixSplitter::frames()
{
    QFETCH(int, maxFrame);
    QFETCH(QList<Arrival>, arrivals);
    QFETCH(QByteArrayList, expected);

    // Nobody polls between arrivals, as when the event loop is busy: feed() itself has to
    // close a frame whose gap has passed.
    CommandSplitter splitter(20, maxFrame);
    QByteArrayList frames;
    for (const Arrival &a : arrivals)
        frames += splitter.feed(a.second, a.first);
    QVERIFY(!splitter.takeIfIdle(arrivals.last().first + 19));
    if (auto last = splitter.takeIfIdle(arrivals.last().first + 20))
        frames << *last;
    QCOMPARE(frames, expected);
    QVERIFY(!splitter.hasPending());
}

void TestVmatrixSplitter::dueTime()
{
    CommandSplitter splitter(20);
    QCOMPARE(splitter.msUntilDue(0), qint64(-1));
    splitter.feed("3V", 100);
    QCOMPARE(splitter.msUntilDue(100), qint64(20));
    QCOMPARE(splitter.msUntilDue(112), qint64(8));
    splitter.feed("5", 110); // each byte restarts the wait
    QCOMPARE(splitter.msUntilDue(112), qint64(18));
    QCOMPARE(splitter.msUntilDue(500), qint64(0));
    QCOMPARE(splitter.flush(), QByteArray("3V5"));
    QCOMPARE(splitter.msUntilDue(500), qint64(-1));
}

void TestVmatrixSplitter::realTimers()
{
    // A wide gap so that a loaded machine cannot split the pieces.
    GapFramer framer(300);
    QSignalSpy spy(&framer, &GapFramer::frameReady);
    framer.push("3V");
    QTest::qWait(20);
    framer.push("5");
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("3V5"));

    framer.push("*HK");
    framer.finish(); // the stream ended: no waiting for the gap
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toByteArray(), QByteArray("*HK"));
    QTest::qWait(400);
    QCOMPARE(spy.count(), 2);
}

QTEST_GUILESS_MAIN(TestVmatrixSplitter)
#include "tst_vmatrix_splitter.moc"
