#include "LineMonitorView.h"
#include "LinkWaits.h"
#include "Links.h"
#include "LogWindow.h"
#include "Pty.h"
#include "TcpPeer.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

// The log and serial debug assistant, on a real pty and a real local TCP peer.
class TestLogWindow final : public QObject
{
    Q_OBJECT
private:
    template<typename T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

    static void setSendBox(LogWindow &form, const QString &text, bool hex)
    {
        // The form is chosen first, so the text is not converted on its way in.
        child<QRadioButton>(form, hex ? "rb4" : "rb3")->setChecked(true);
        child<QPlainTextEdit>(form, "mmo3")->setPlainText(text);
    }

private Q_SLOTS:
    void startsWithHexDisplayAndAsciiSendBox()
    {
        Links links;
        QWidget main;
        LogWindow form(links, &main);
        QVERIFY(form.isWindow());
        QVERIFY(child<QRadioButton>(form, "rb2")->isChecked());
        QVERIFY(child<QRadioButton>(form, "rb3")->isChecked());
        QVERIFY(child<LineMonitorView>(form, "mmo2")->isReadOnly());
        QVERIFY(!child<QPlainTextEdit>(form, "mmo1")->isReadOnly());
        QCOMPARE(child<QLabel>(form, "pnl1")->toolTip(), QStringLiteral("双击清空"));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(932, 538));
        const int left = child<QGroupBox>(form, "grp1")->width();
        const int middle = child<QGroupBox>(form, "grp2")->width();
        const int right = child<QGroupBox>(form, "grp3")->width();
        QCOMPARE(left, 241);
        QCOMPARE(right, 244);
        QCOMPARE(left + middle + right, 932);
        QCOMPARE(child<QLabel>(form, "pnl1")->height(), 41);
    }

    // One receive event gives one line, in the display form chosen when it arrives.
    void receivedData_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QList<QByteArray>>("events");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hex") << false << QList<QByteArray> {"AB\r"} << "41 42 0D";
        QTest::newRow("hex two events") << false << QList<QByteArray> {"\r", "\n"} << "0D\n0A";
        QTest::newRow("hex all control")
            << false << QList<QByteArray> {QByteArray("\x00\xff", 2)} << "00 FF";
        // The CR is kept: the box breaks the line there.
        QTest::newRow("ascii with CR") << true << QList<QByteArray> {"AB\r"} << "AB\n";
        QTest::newRow("ascii two events") << true << QList<QByteArray> {"OK", "ERR"} << "OK\nERR";
        QTest::newRow("ascii GBK")
            << true << QList<QByteArray> {"\xc4\xe3\xba\xc3"} << QStringLiteral("你好");
    }
    void receivedData()
    {
        QFETCH(bool, ascii);
        QFETCH(QList<QByteArray>, events);
        QFETCH(QString, shown);
        Pty pty;
        QVERIFY(pty.isValid());
        Links links;
        links.setPortName(pty.slavePath());
        links.openSerial();
        QWidget main;
        LogWindow form(links, &main); // hidden: lines arrive all the same
        child<QRadioButton>(form, ascii ? "rb1" : "rb2")->setChecked(true);
        QSignalSpy received(&links, &Links::serialReceived);
        for (const QByteArray &e : events) {
            pty.write(e);
            // Waiting for each event keeps them apart.
            QTRY_COMPARE(received.count(), int(&e - events.constData()) + 1);
        }
        QTRY_COMPARE(child<LineMonitorView>(form, "mmo2")->toPlainText(), shown);
        QVERIFY(form.isHidden());
    }

    // Events that come faster than the box is updated still give one line each.
    void burstOfEventsKeepsOneLinePerEvent()
    {
        Links links;
        QWidget main;
        LogWindow form(links, &main);
        child<QRadioButton>(form, "rb1")->setChecked(true);
        const QList<QByteArray> burst = {"", "AB\r", "\n", "CD"};
        for (const QByteArray &e : burst)
            emit links.serialReceived(e);
        child<QRadioButton>(form, "rb2")->setChecked(true);
        emit links.serialReceived("\r\n");
        auto *mmo2 = child<LineMonitorView>(form, "mmo2");
        // As separate appends: empty line, AB and the break of its CR, the LF, CD, hex.
        QTRY_COMPARE(mmo2->toPlainText(), QStringLiteral("\nAB\n\n\n\nCD\n0D 0A"));
    }

    void choosingTheDisplayFormLeavesShownLinesAlone()
    {
        Pty pty;
        Links links;
        links.setPortName(pty.slavePath());
        links.openSerial();
        QWidget main;
        LogWindow form(links, &main);
        auto *mmo2 = child<LineMonitorView>(form, "mmo2");
        pty.write("AB");
        QTRY_COMPARE(mmo2->toPlainText(), QStringLiteral("41 42"));
        child<QRadioButton>(form, "rb1")->click();
        pty.write("AB");
        QTRY_COMPARE(mmo2->toPlainText(), QStringLiteral("41 42\nAB"));
    }

    // The send box changes form only when the other button becomes checked.
    void sendBoxConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("result");
        QTest::newRow("to hex") << "AB" << QStringList {"rb4"} << "41 42";
        QTest::newRow("there and back") << "AB" << QStringList {"rb4", "rb3"} << "AB";
        QTest::newRow("lines become CR LF") << "A\nB" << QStringList {"rb4"} << "41 0D 0A 42";
        QTest::newRow("CR LF back to lines") << "A\nB" << QStringList {"rb4", "rb3"} << "A\nB";
        QTest::newRow("checked one again") << "AB" << QStringList {"rb3"} << "AB";
        QTest::newRow("hex clicked twice") << "AB" << QStringList {"rb4", "rb4"} << "41 42";
        QTest::newRow("GBK to hex") << QStringLiteral("你") << QStringList {"rb4"} << "C4 E3";
        QTest::newRow("empty") << "" << QStringList {"rb4", "rb3"} << "";
    }
    void sendBoxConversion()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, clicks);
        QFETCH(QString, result);
        Links links;
        QWidget main;
        LogWindow form(links, &main);
        form.show();
        auto *mmo3 = child<QPlainTextEdit>(form, "mmo3");
        mmo3->setPlainText(text);
        for (const QString &name : clicks)
            QTest::mouseClick(child<QRadioButton>(form, qPrintable(name)), Qt::LeftButton);
        QCOMPARE(mmo3->toPlainText(), result);
    }

    void sendBoxToAsciiReadsHexLoosely()
    {
        Links links;
        QWidget main;
        LogWindow form(links, &main);
        setSendBox(form, QStringLiteral("41,42 4"), true);
        child<QRadioButton>(form, "rb3")->click();
        // Separators end a run of digits; a lone digit is a byte of its own.
        QCOMPARE(child<QPlainTextEdit>(form, "mmo3")->toPlainText(), QStringLiteral("AB\x04"));
    }

    void hexKeyFilter_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("hex drops g and comma") << true << "g,"
                                               << "";
        QTest::newRow("hex raises a..f") << true << "af"
                                         << "AF";
        QTest::newRow("hex digits and space") << true << "0A 9f"
                                              << "0A 9F";
        QTest::newRow("hex drops other letters") << true << "xyZ"
                                                 << "";
        QTest::newRow("ascii takes all") << false << "g,a"
                                         << "g,a";
    }
    void hexKeyFilter()
    {
        QFETCH(bool, hex);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        Links links;
        QWidget main;
        LogWindow form(links, &main);
        form.show();
        setSendBox(form, QString(), hex);
        auto *mmo3 = child<QPlainTextEdit>(form, "mmo3");
        mmo3->setFocus();
        QTest::keyClicks(mmo3, typed);
        QCOMPARE(mmo3->toPlainText(), result);
    }

    void hexKeyFilterLetsEditingKeysThrough()
    {
        Links links;
        QWidget main;
        LogWindow form(links, &main);
        form.show();
        setSendBox(form, QStringLiteral("12"), true);
        auto *mmo3 = child<QPlainTextEdit>(form, "mmo3");
        mmo3->moveCursor(QTextCursor::End);
        QTest::keyClick(mmo3, Qt::Key_Backspace);
        QTest::keyClick(mmo3, Qt::Key_Return);
        QTest::keyClick(mmo3, Qt::Key_Up);
        // Delete as X11 sends it, with the text DEL.
        QTest::sendKeyEvent(QTest::Click, mmo3, Qt::Key_Delete, QStringLiteral("\x7f"),
                            Qt::NoModifier);
        QCOMPARE(mmo3->toPlainText(), QStringLiteral("\n"));
    }

    // "发送" writes to the serial port alone, and only while it is open.
    void send_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("hex") << true << "31 32 33" << QByteArray("123");
        QTest::newRow("hex loose") << true << "3 132" << QByteArray("\x03\x13\x02", 3);
        QTest::newRow("ascii lines joined by CR LF") << false << "A\nB" << QByteArray("A\r\nB");
        QTest::newRow("ascii GBK") << false << QStringLiteral("你") << QByteArray("\xc4\xe3");
    }
    void send()
    {
        QFETCH(bool, hex);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        Pty pty;
        TcpPeer peer;
        Links links;
        links.setPortName(pty.slavePath());
        links.openSerial();
        QVERIFY(LinkWaits::connectTcp(links, QStringLiteral("127.0.0.1"), peer.port()));
        QWidget main;
        LogWindow form(links, &main);
        form.show();
        setSendBox(form, text, hex);
        QTest::mouseClick(child<QPushButton>(form, "btn1"), Qt::LeftButton);
        QCOMPARE(pty.readAtLeast(bytes.size(), 3000), bytes);
        QCOMPARE(pty.readFor(100), QByteArray());
        QCOMPARE(peer.readAtLeast(1, 200), QByteArray());
        QCOMPARE(child<QPlainTextEdit>(form, "mmo3")->toPlainText(), text);
    }

    void sendWithThePortClosedDoesNothing()
    {
        TcpPeer peer;
        Links links;
        QVERIFY(LinkWaits::connectTcp(links, QStringLiteral("127.0.0.1"), peer.port()));
        QWidget main;
        LogWindow form(links, &main);
        form.show();
        setSendBox(form, QStringLiteral("ABC"), false);
        QTest::mouseClick(child<QPushButton>(form, "btn1"), Qt::LeftButton);
        QCOMPARE(peer.readAtLeast(1, 200), QByteArray());
        QVERIFY(!links.isSerialOpen());
    }

    void doubleClickOnThePanelClearsOnlyTheLog()
    {
        Pty pty;
        Links links;
        links.setPortName(pty.slavePath());
        links.openSerial();
        QWidget main;
        LogWindow form(links, &main);
        form.show();
        form.appendLog("1V1");
        form.appendLog(QByteArray("\xb5\xe7\xc4\xd4")); // GBK of 电脑
        auto *mmo1 = child<QPlainTextEdit>(form, "mmo1");
        QCOMPARE(mmo1->toPlainText(), QStringLiteral("1V1\n电脑"));
        pty.write("Z");
        QTRY_COMPARE(child<LineMonitorView>(form, "mmo2")->toPlainText(), QStringLiteral("5A"));
        setSendBox(form, QStringLiteral("keep"), false);

        QTest::mouseDClick(child<QLabel>(form, "pnl1"), Qt::LeftButton);
        QCOMPARE(mmo1->toPlainText(), QString());
        QCOMPARE(child<LineMonitorView>(form, "mmo2")->toPlainText(), QStringLiteral("5A"));
        QCOMPARE(child<QPlainTextEdit>(form, "mmo3")->toPlainText(), QStringLiteral("keep"));
    }
};

QTEST_MAIN(TestLogWindow)
#include "tst_logwindow.moc"
