/*
 * Drives the log and debug window through its named controls and compares what the boxes show,
 * what goes out on the wire and what is saved to disk. init() builds a new window on unopened
 * links for each case and each data row, and cleanup() takes it down in reverse. Cases about real
 * traffic open the pty or the TCP peer and wait for arrival; others emit the links' serialReceived
 * signal themselves, which gives exact control over how bytes are split into events. Prompts are
 * answered from m_prompts, whose answers are set before the click that needs them.
 */
#include "Gbk.h"
#include "HexText.h"
#include "LineMonitorView.h"
#include "LogWindow.h"
#include "PtyLinks.h"
#include "RecordingPrompts.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// The log and serial debug assistant, on a real pty and a real local TCP peer.
class TestLogWindow final : public QObject
{
    Q_OBJECT
private:
    // A fresh window for each case, on links to a pty and a local peer that a case opens as it
    // needs, under a stand-in main window.
    RecordingPrompts m_prompts;
    // Holds the links the window is built on, so it is created before the window and released
    // after it.
    std::unique_ptr<WiredLinks> m_wires;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<LogWindow> m_form;

    // Both the object name and the type must match, so a lookup also confirms the class of the
    // control. A miss ends the run with qFatal, and callers rely on a non-null result.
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
        // Setting the text from code raises no key events, so the hex key filter has no say in it
        // and any text can be placed in hex form too.
        child<QPlainTextEdit>(form, "mmo3")->setPlainText(text);
    }

    // Turns framing on with the given gap and returns the view the frames go to.
    static LineMonitorView *frameByGap(LogWindow &form, int gapMs)
    {
        child<QCheckBox>(form, "CheckFrameGap")->setChecked(true);
        child<QSpinBox>(form, "SpinFrameGap")->setValue(gapMs);
        return child<LineMonitorView>(form, "mmo2");
    }

private Q_SLOTS:
    void init()
    {
        // m_prompts lives as long as the test object. Without this assignment, recorded messages
        // and prepared answers of one case would carry over into the next.
        m_prompts = RecordingPrompts();
        m_wires = std::make_unique<WiredLinks>();
        m_main = std::make_unique<QWidget>();
        m_form = std::make_unique<LogWindow>(m_wires->links, m_prompts, m_main.get());
    }
    void cleanup()
    {
        // The window goes first because m_main is its parent. Resetting m_main earlier would
        // delete the window as a child and leave m_form with a dangling pointer to delete again.
        // The links go last, after their user.
        m_form.reset();
        m_main.reset();
        m_wires.reset();
    }

    void startsWithHexDisplayAndAsciiSendBox()
    {
        LogWindow &form = *m_form;
        // The window has a parent widget but must still be a top-level window and not be embedded
        // in it.
        QVERIFY(form.isWindow());
        QVERIFY(child<QRadioButton>(form, "rb2")->isChecked());
        QVERIFY(child<QRadioButton>(form, "rb3")->isChecked());
        QVERIFY(child<LineMonitorView>(form, "mmo2")->isReadOnly());
        QVERIFY(!child<QPlainTextEdit>(form, "mmo1")->isReadOnly());
        QCOMPARE(child<QLabel>(form, "pnl1")->toolTip(), QStringLiteral("双击清空"));
        // The extras are there, all off: the operator first sees the window as it always was.
        QVERIFY(!child<QCheckBox>(form, "CheckTimeStamp")->isChecked());
        QVERIFY(!child<QCheckBox>(form, "CheckFrameGap")->isChecked());
        QVERIFY(!child<QSpinBox>(form, "SpinFrameGap")->isEnabled());
        QVERIFY(!form.findChild<QAction *>(QStringLiteral("ActSaveLogGbk"))->isChecked());

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(932, 538));
        const int left = child<QGroupBox>(form, "grp1")->width();
        const int middle = child<QGroupBox>(form, "grp2")->width();
        const int right = child<QGroupBox>(form, "grp3")->width();
        QCOMPARE(left, 241);
        QCOMPARE(right, 244);
        // The outer columns are fixed and the middle one takes the rest, 932 - 241 - 244 = 447.
        // That the sum is exact also means there are no gaps between them.
        QCOMPARE(left + middle + right, 932);
        QCOMPARE(child<QLabel>(form, "pnl1")->height(), 41);
        // ASCII and HEX keep their place in front of the extras, which stay in their panel.
        auto *rb2 = child<QRadioButton>(form, "rb2");
        // Positions are mapped to the window's coordinates, since geometry() is relative to each
        // control's own parent and couldn't be compared across containers.
        const QRect rb2Area(rb2->mapTo(&form, QPoint(0, 0)), rb2->size());
        for (const char *name : {"CheckTimeStamp", "CheckFrameGap", "SpinFrameGap", "BtnSaveLog"}) {
            QWidget *w = child<QWidget>(form, name);
            QVERIFY2(w->mapTo(&form, QPoint(0, 0)).x() >= rb2Area.right(), name);
            QVERIFY2(w->mapTo(&form, QPoint(w->width(), 0)).x()
                         <= child<QGroupBox>(form, "grp3")->x(),
                     name);
            QVERIFY2(w->height() <= 41, name);
        }
    }

    // One receive event gives one line, in the display form chosen when it arrives.
    void receivedData_data()
    {
        // `events` are written one at a time, and `shown` is the whole text of the view
        // afterwards, with a line break between the lines of two events.
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QList<QByteArray>>("events");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hex") << false << QList<QByteArray> {"AB\r"} << "41 42 0D";
        QTest::newRow("hex two events") << false << QList<QByteArray> {"\r", "\n"} << "0D\n0A";
        // The explicit length keeps the leading NUL, which would otherwise end the string at once.
        QTest::newRow("hex all control")
            << false << QList<QByteArray> {QByteArray("\x00\xff", 2)} << "00 FF";
        // The CR is kept: the box breaks the line there.
        QTest::newRow("ascii with CR") << true << QList<QByteArray> {"AB\r"} << "AB\n";
        QTest::newRow("ascii two events") << true << QList<QByteArray> {"OK", "ERR"} << "OK\nERR";
        QTest::newRow("ascii GBK")
            << true << QList<QByteArray> {"\xc4\xe3\xba\xc3"} << QStringLiteral("你好");
        // Bytes that are no character of their own show as escapes, never as nothing.
        QTest::newRow("ascii character split over two events")
            << true << QList<QByteArray> {"\xb0", "\xa1"} << QStringLiteral("⟨B0⟩\n⟨A1⟩");
        // C0 opens a two-byte character, but nothing follows, so it is shown as an escape instead
        // of being held back for the next event.
        QTest::newRow("ascii lead byte at the end")
            << true << QList<QByteArray> {"A\xc0"} << QStringLiteral("A⟨C0⟩");
        // CR cannot complete the character that C0 opens. The lone byte becomes an escape, and the
        // CR LF still works as one line break.
        QTest::newRow("ascii lead byte before a line end")
            << true << QList<QByteArray> {"\xc0\r\nB"} << QStringLiteral("⟨C0⟩\nB");
        // A1 41 is no character, so A1 alone is escaped and 41 remains readable as A. Escaping
        // both would hide a valid letter.
        QTest::newRow("ascii lead byte before a letter that is no trail")
            << true << QList<QByteArray> {"\xa1\x41"} << QStringLiteral("⟨A1⟩A");
        // Shows that decoding goes on byte by byte: FF is escaped, 80 is the euro sign by itself,
        // and A2 A0 form no character and give two escapes.
        QTest::newRow("ascii bytes without a character")
            << true << QList<QByteArray> {"\xff\x80\xa2\xa0"} << QStringLiteral("⟨FF⟩€⟨A2⟩⟨A0⟩");
        // After the invalid FE FF the decoder must pick up again exactly at B0, so that B0 A1
        // still joins into one character.
        QTest::newRow("ascii character after a bad pair")
            << true << QList<QByteArray> {"\xfe\xff\xb0\xa1"} << QStringLiteral("⟨FE⟩⟨FF⟩啊");
    }
    void receivedData()
    {
        QFETCH(bool, ascii);
        QFETCH(QList<QByteArray>, events);
        QFETCH(QString, shown);
        QVERIFY(m_wires->openSerial());
        LogWindow &form = *m_form; // hidden: lines arrive all the same
        child<QRadioButton>(form, ascii ? "rb1" : "rb2")->setChecked(true);
        // Counts receive events, so the loop can tell when a write has really come through as an
        // event of its own.
        QSignalSpy received(&m_wires->links, &Links::serialReceived);
        // `e` has to be a reference into the list: its address minus the start of the list is its
        // index, and one more is the number of events expected so far. The first event gives 0 + 1
        // = 1.
        for (const QByteArray &e : events) {
            m_wires->pty.write(e);
            // Waiting for each event keeps them apart.
            QTRY_COMPARE(received.count(), int(&e - events.constData()) + 1);
        }
        QTRY_COMPARE(child<LineMonitorView>(form, "mmo2")->toPlainText(), shown);
        QVERIFY(form.isHidden());
    }

    // Events that come faster than the box is updated still give one line each.
    void burstOfEventsKeepsOneLinePerEvent()
    {
        LogWindow &form = *m_form;
        child<QRadioButton>(form, "rb1")->setChecked(true);
        // Emitted back to back, without an event loop run in between. The CR at the end of one
        // event and the LF in the next must not merge into a single break, as they belong to
        // different events.
        const QList<QByteArray> burst = {"", "AB\r", "\n", "CD"};
        for (const QByteArray &e : burst)
            emit m_wires->links.serialReceived(e);
        // Switched while the burst may not be displayed yet. The four earlier events must still
        // come out as ASCII and just the following one as hex, so the form has to be fixed on
        // arrival.
        child<QRadioButton>(form, "rb2")->setChecked(true);
        emit m_wires->links.serialReceived("\r\n");
        auto *mmo2 = child<LineMonitorView>(form, "mmo2");
        // As separate appends: empty line, AB and the break of its CR, the LF, CD, hex.
        QTRY_COMPARE(mmo2->toPlainText(), QStringLiteral("\nAB\n\n\n\nCD\n0D 0A"));
    }

    void choosingTheDisplayFormLeavesShownLinesAlone()
    {
        QVERIFY(m_wires->openSerial());
        LogWindow &form = *m_form;
        auto *mmo2 = child<LineMonitorView>(form, "mmo2");
        m_wires->pty.write("AB");
        // The first line has to be on display before the form changes, or the test wouldn't show
        // that existing lines stay as they are.
        QTRY_COMPARE(mmo2->toPlainText(), QStringLiteral("41 42"));
        child<QRadioButton>(form, "rb1")->click();
        m_wires->pty.write("AB");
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
        // The box holds a bare line feed between lines, but as bytes a line break is CR LF: A, 0D
        // 0A, B. The next row takes the same path back and must not gain an extra line.
        QTest::newRow("lines become CR LF") << "A\nB" << QStringList {"rb4"} << "41 0D 0A 42";
        QTest::newRow("CR LF back to lines") << "A\nB" << QStringList {"rb4", "rb3"} << "A\nB";
        QTest::newRow("checked one again") << "AB" << QStringList {"rb3"} << "AB";
        // A second conversion would treat the hex text as characters and give 34 31 20 34 32.
        // Clicking the button that is already checked must therefore change nothing.
        QTest::newRow("hex clicked twice") << "AB" << QStringList {"rb4", "rb4"} << "41 42";
        QTest::newRow("GBK to hex") << QStringLiteral("你") << QStringList {"rb4"} << "C4 E3";
        QTest::newRow("empty") << "" << QStringList {"rb4", "rb3"} << "";
    }
    void sendBoxConversion()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, clicks);
        QFETCH(QString, result);
        LogWindow &form = *m_form;
        form.show();
        auto *mmo3 = child<QPlainTextEdit>(form, "mmo3");
        mmo3->setPlainText(text);
        for (const QString &name : clicks)
            QTest::mouseClick(child<QRadioButton>(form, qPrintable(name)), Qt::LeftButton);
        QCOMPARE(mmo3->toPlainText(), result);
    }

    void sendBoxToAsciiReadsHexLoosely()
    {
        LogWindow &form = *m_form;
        // The text reads as 41, 42 and a single 4, which counts as byte 04. The first two show as
        // A and B, the last as an escape.
        setSendBox(form, QStringLiteral("41,42 4"), true);
        child<QRadioButton>(form, "rb3")->click();
        // Separators end a run of digits; a lone digit is a byte of its own, and a control
        // byte shows as its escape.
        QCOMPARE(child<QPlainTextEdit>(form, "mmo3")->toPlainText(),
                 QStringLiteral("AB\u27E804\u27E9"));
    }

    // The send box holds bytes: typed in hex, shown in ASCII form and back in hex, and sent
    // from the ASCII form, they are the same bytes, whatever they are.
    void sendBoxKeepsEveryByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each byte value gets a row of its own, so a failure names the byte concerned.
        for (int b = 0; b < 256; ++b)
            QTest::addRow("byte %02X", b) << QByteArray(1, char(b));
        QTest::newRow("CR") << QByteArray("\r");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF CR") << QByteArray("\n\r");
        QTest::newRow("command ending in CR") << QByteArray("*HK05\r");
        QTest::newRow("LF inside") << QByteArray("A\nB");
        QTest::newRow("CR LF inside") << QByteArray("A\r\nB");
        QTest::newRow("LF CR inside") << QByteArray("A\n\rB");
        QTest::newRow("CR CR LF LF") << QByteArray("\r\r\n\n");
        QTest::newRow("lead byte at the end") << QByteArray("A\xc0");
        QTest::newRow("character then lead byte") << QByteArray("\xc4\xe3\xc4");
        QTest::newRow("lead byte before CR LF") << QByteArray("\xc0\r\n");
        QTest::newRow("lead byte before DEL") << QByteArray("\xb0\x7f");
        // Plain characters that resemble an escape must come back as typed and not collapse into a
        // CR. The escapes that are recognised use the special brackets, not < and >.
        QTest::newRow("text that looks like an escape") << QByteArray("<0D>\\x0D");
        // The literal is split because a hex escape in C++ takes as many hex digits as follow:
        // written in one piece, the 41 would be read as part of the escape before it.
        QTest::newRow("escape brackets in UTF-8") << QByteArray("\xe2\x9f\xa8"
                                                                "41"
                                                                "\xe2\x9f\xa9");
        QTest::newRow("NUL inside") << QByteArray("A\0B", 3);
        // 126 lead values times 191 trail values give 24066 pairs, or 48132 bytes, in one string.
        // That covers valid pairs and pairs without a character next to each other, so losing step
        // at one pair would spoil the ones after it.
        QByteArray pairs;
        for (int lead = 0x81; lead <= 0xfe; ++lead)
            for (int trail = 0x40; trail <= 0xfe; ++trail)
                pairs += QByteArray({char(lead), char(trail)});
        QTest::newRow("every lead and trail byte pair") << pairs;
        // The fixed seed produces the same byte strings on each run, so a failing row can be
        // repeated.
        QRandomGenerator random(15);
        for (int i = 0; i < 12; ++i) {
            // The upper bound is exclusive, so lengths run from 1 to 79. The contents start
            // uninitialised and are filled by the loop below.
            QByteArray r(int(random.bounded(1, 80)), Qt::Uninitialized);
            for (char &c : r)
                c = char(random.bounded(256));
            QTest::addRow("random %d", i) << r;
        }
    }
    void sendBoxKeepsEveryByte()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(m_wires->openSerial());
        LogWindow &form = *m_form;
        auto *mmo3 = child<QPlainTextEdit>(form, "mmo3");
        // The bytes enter as hex text, which can express any value. Typing them in ASCII form
        // would already depend on the conversion under test.
        setSendBox(form, QString::fromLatin1(StrToHexText(bytes)), true);
        child<QRadioButton>(form, "rb3")->click();
        // Kept for comparison after a full trip to hex and back: the ASCII form must be the same
        // text the second time.
        const QString ascii = mmo3->toPlainText();
        child<QRadioButton>(form, "rb4")->click();
        // Compares bytes and not hex text, so the spacing in the box plays no part.
        QCOMPARE(HexTextToStr(mmo3->toPlainText().toLatin1()), bytes);

        child<QRadioButton>(form, "rb3")->click();
        QCOMPARE(mmo3->toPlainText(), ascii);
        // Sends from the ASCII form, so escapes and line breaks have to be turned back into the
        // original bytes. click() works on the window although it is never shown here.
        child<QPushButton>(form, "btn1")->click();
        // An added byte comes in the same write, so it is read here too.
        QCOMPARE(m_wires->pty.readAtLeast(int(bytes.size()), 5000), bytes);
        QCOMPARE(m_wires->pty.readFor(10), QByteArray());
    }

    // What the ASCII form shows: characters as themselves, the rest so it can be read back.
    void sendBoxAsciiForm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text and CR LF") << QByteArray("AB\r\nC\tD") << "AB\nC\tD";
        // In the send box just CR LF becomes a line break. The LF and CR that follow are shown as
        // escapes, because as line breaks they would be sent as CR LF and the bytes would change.
        // The received-data view differs: there a lone CR or LF breaks the line.
        QTest::newRow("lone CR and LF")
            << QByteArray("*HK05\r\n\n\r") << QStringLiteral("*HK05\n⟨0A⟩⟨0D⟩");
        QTest::newRow("lead byte alone") << QByteArray("A\xc0") << QStringLiteral("A⟨C0⟩");
        QTest::newRow("GBK") << QByteArray("\xb5\xe7\xc4\xd4") << QStringLiteral("电脑");
    }
    void sendBoxAsciiForm()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        LogWindow &form = *m_form;
        setSendBox(form, QString::fromLatin1(StrToHexText(bytes)), true);
        child<QRadioButton>(form, "rb3")->click();
        QCOMPARE(child<QPlainTextEdit>(form, "mmo3")->toPlainText(), shown);
    }

    void hexKeyFilter_data()
    {
        // `typed` is entered key by key into an empty box, and `result` is what is left after the
        // filter.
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
        LogWindow &form = *m_form;
        form.show();
        setSendBox(form, QString(), hex);
        auto *mmo3 = child<QPlainTextEdit>(form, "mmo3");
        // The box gets the focus first, as it would have for an operator typing into it.
        mmo3->setFocus();
        QTest::keyClicks(mmo3, typed);
        QCOMPARE(mmo3->toPlainText(), result);
    }

    void hexKeyFilterLetsEditingKeysThrough()
    {
        LogWindow &form = *m_form;
        form.show();
        setSendBox(form, QStringLiteral("12"), true);
        auto *mmo3 = child<QPlainTextEdit>(form, "mmo3");
        // setPlainText() leaves the cursor at the start, where Backspace would have nothing to
        // remove.
        mmo3->moveCursor(QTextCursor::End);
        // Each key leaves its mark on the result: Backspace turns 12 into 1, Return adds an empty
        // second line, Up moves to the start of the first line, and Delete removes the 1. What
        // remains is a single line break. If the filter swallowed one of them, the text would
        // differ.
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
        // The lone 3 becomes 03. The run 132 is taken in pairs from the left, giving 13 and then a
        // single 2 as 02.
        QTest::newRow("hex loose") << true << "3 132" << QByteArray("\x03\x13\x02", 3);
        QTest::newRow("ascii lines joined by CR LF") << false << "A\nB" << QByteArray("A\r\nB");
        QTest::newRow("ascii GBK") << false << QStringLiteral("你") << QByteArray("\xc4\xe3");
        // Escapes are accepted with lower-case digits as well, so c0 in the brackets is sent as
        // the byte C0.
        QTest::newRow("ascii escapes")
            << false << QStringLiteral("*HK05⟨0D⟩⟨c0⟩") << QByteArray("*HK05\r\xc0");
        // One digit, or a character that isn't a hex digit, makes no escape. The text then goes
        // out as it stands, brackets included, in GBK.
        QTest::newRow("ascii broken escapes are text")
            << false << QStringLiteral("⟨0⟩⟨0G⟩") << Gbk::encode(QStringLiteral("⟨0⟩⟨0G⟩"));
    }
    void send()
    {
        QFETCH(bool, hex);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // The TCP link is opened too, because silence at the peer means something only if data
        // could have reached it.
        QVERIFY(m_wires->openBoth());
        LogWindow &form = *m_form;
        form.show();
        setSendBox(form, text, hex);
        QTest::mouseClick(child<QPushButton>(form, "btn1"), Qt::LeftButton);
        QCOMPARE(m_wires->pty.readAtLeast(bytes.size(), 3000), bytes);
        // Looks for surplus bytes after the expected ones, such as a line end added by the send.
        QCOMPARE(m_wires->pty.readFor(100), QByteArray());
        QCOMPARE(m_wires->peer.readAtLeast(1, 200), QByteArray());
        // Sending leaves the box as it was, so the same text can be sent again.
        QCOMPARE(child<QPlainTextEdit>(form, "mmo3")->toPlainText(), text);
    }

    void sendWithThePortClosedDoesNothing()
    {
        // Just the TCP link is up. The click must neither divert the text to it nor open the
        // serial port by itself, which the last check confirms.
        QVERIFY(m_wires->connectTcp());
        LogWindow &form = *m_form;
        form.show();
        setSendBox(form, QStringLiteral("ABC"), false);
        QTest::mouseClick(child<QPushButton>(form, "btn1"), Qt::LeftButton);
        QCOMPARE(m_wires->peer.readAtLeast(1, 200), QByteArray());
        QVERIFY(!m_wires->links.isSerialOpen());
    }

    // Stamps are local time to the millisecond, before the log line and the received line.
    void timeStamps_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QString>("received");
        QTest::newRow("hex") << false << "41 42";
        QTest::newRow("ascii") << true << "AB";
    }
    void timeStamps()
    {
        QFETCH(bool, ascii);
        QFETCH(QString, received);
        LogWindow &form = *m_form;
        child<QRadioButton>(form, ascii ? "rb1" : "rb2")->setChecked(true);
        child<QCheckBox>(form, "CheckTimeStamp")->setChecked(true);
        // The two clock readings enclose both appends, so each stamp must lie between them. This
        // tests the actual time and not merely the format.
        const QDateTime before = QDateTime::currentDateTime();
        form.appendLog("1V1");
        emit m_wires->links.serialReceived("AB");
        const QDateTime after = QDateTime::currentDateTime();
        // The first group captures the time with its milliseconds, the second the rest of the
        // line, which must be the text as it would appear without a stamp.
        const QRegularExpression stamped(
            QStringLiteral("^\\[(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d)\\] (.*)$"));
        // The check macros return from the enclosing function on failure, which here is the
        // lambda. It must return void for that, and the test carries on after the call with the
        // failure recorded.
        auto check = [&](const QString &line, const QString &rest) {
            const QRegularExpressionMatch m = stamped.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            QCOMPARE(m.captured(2), rest);
            const QTime t = QTime::fromString(m.captured(1), QStringLiteral("HH:mm:ss.zzz"));
            QVERIFY(t >= before.time() && t <= after.time());
        };
        check(child<QPlainTextEdit>(form, "mmo1")->toPlainText(), QStringLiteral("1V1"));
        check(child<LineMonitorView>(form, "mmo2")->toPlainText(), received);

        // Off again, lines are as without stamps; the ones shown keep theirs.
        child<QCheckBox>(form, "CheckTimeStamp")->setChecked(false);
        form.appendLog("2V2");
        emit m_wires->links.serialReceived("AB");
        // Requiring the break directly before 2V2 proves that the new line has no stamp, while the
        // older text before it may keep its own.
        QVERIFY(child<QPlainTextEdit>(form, "mmo1")
                    ->toPlainText()
                    .endsWith(QStringLiteral("1V1\n2V2")));
        QVERIFY(child<LineMonitorView>(form, "mmo2")
                    ->toPlainText()
                    .endsWith(QLatin1Char('\n') + received));
        QCOMPARE(child<LineMonitorView>(form, "mmo2")->lineCount(), 2);
    }

    // With framing, one line per quiet gap instead of one per receive event.
    void framingByIdleGap_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QList<QByteArray>>("events");
        QTest::addColumn<QString>("shown");
        // Three events with no gap between them make one line of five bytes: 41 42 43 44 0D.
        QTest::newRow("hex") << false << QList<QByteArray> {"AB", "C", "D\r"} << "41 42 43 44 0D";
        // Decoding works on the gathered frame, so B0 and A1 from two events join into one
        // character. Without framing the same two events show as two escapes.
        QTest::newRow("character split over events")
            << true << QList<QByteArray> {"\xb0", "\xa1", "OK"} << QStringLiteral("啊OK");
    }
    void framingByIdleGap()
    {
        QFETCH(bool, ascii);
        QFETCH(QList<QByteArray>, events);
        QFETCH(QString, shown);
        LogWindow &form = *m_form;
        child<QRadioButton>(form, ascii ? "rb1" : "rb2")->setChecked(true);
        child<QCheckBox>(form, "CheckFrameGap")->setChecked(true);
        auto *gap = child<QSpinBox>(form, "SpinFrameGap");
        // The spin box starts disabled and has to become usable when framing is switched on.
        QVERIFY(gap->isEnabled());
        // Long enough that the events of one burst are never apart by more, under any load.
        gap->setValue(1500);
        auto *mmo2 = child<LineMonitorView>(form, "mmo2");
        for (const QByteArray &e : events)
            emit m_wires->links.serialReceived(e);
        QCOMPARE(mmo2->lineCount(), 0); // the gap has not passed yet
        // The wait has to exceed the 1500 ms gap by a good margin, so it is set explicitly.
        QTRY_COMPARE_WITH_TIMEOUT(mmo2->toPlainText(), shown, 10000);
        QCOMPARE(mmo2->lineCount(), 1);
        // After the gap a new frame starts.
        emit m_wires->links.serialReceived("Z");
        QTRY_COMPARE_WITH_TIMEOUT(mmo2->lineCount(), 2, 10000);
        // Z appears in the form that is still selected: as itself in ASCII, as 5A in hex.
        QCOMPARE(mmo2->toPlainText(),
                 shown + (ascii ? QStringLiteral("\nZ") : QStringLiteral("\n5A")));
    }

    void framingOffShowsWhatWasGathered()
    {
        LogWindow &form = *m_form;
        // The gap is far longer than the test takes, so the gathered bytes can't appear through
        // the timer. Unchecking the box has to be what shows them.
        auto *mmo2 = frameByGap(form, 10000);
        emit m_wires->links.serialReceived("A");
        emit m_wires->links.serialReceived("B");
        QCOMPARE(mmo2->lineCount(), 0);
        child<QCheckBox>(form, "CheckFrameGap")->setChecked(false);
        // Compared without waiting: the gathered bytes must be in the view as soon as the box is
        // unchecked, ahead of later events.
        QCOMPARE(mmo2->toPlainText(), QStringLiteral("41 42"));
        // And each event is a line again.
        emit m_wires->links.serialReceived("C");
        emit m_wires->links.serialReceived("D");
        QCOMPARE(mmo2->toPlainText(), QStringLiteral("41 42\n43\n44"));
    }

    // A sender that never pauses still gets its bytes shown, in frames of a bounded size.
    void framingOfAStreamWithoutPauses()
    {
        LogWindow &form = *m_form;
        auto *mmo2 = frameByGap(form, 10000);
        const QByteArray stream(5000, 'x');
        // A single event of 5000 bytes exceeds the frame limit of 4096. One full frame is shown at
        // once, although the gap hasn't passed, and the remaining 904 bytes are not shown yet.
        emit m_wires->links.serialReceived(stream);
        QCOMPARE(mmo2->lineCount(), 1);
        // 4096 bytes need two digits each and a space between neighbours: 4096 * 3 - 1 = 12287
        // characters.
        QCOMPARE(mmo2->characterCount(), 4096 * 3 - 1);
    }

    // "保存日志…": both columns as shown, in UTF-8 or, chosen in its menu, GBK.
    void saveLog_data()
    {
        QTest::addColumn<bool>("gbk");
        QTest::addColumn<QByteArray>("file");
        // Each column is a heading followed by its lines, with an empty line between the columns.
        // The second received event ends in CR LF and leaves an empty line in the view, which is
        // why the file ends with two line breaks.
        const QString text
            = QStringLiteral("中控指令\r\n1V1\r\n电脑V2\r\n\r\n指令反馈（串口调试助手）\r\n"
                             "41 C0\r\nOK⟨C0⟩\r\n\r\n");
        QTest::newRow("UTF-8") << false << text.toUtf8();
        // The GBK file writes the escapes with plain < and >, so the expected text is changed in
        // the same way before it is encoded.
        QString gbk = text;
        gbk.replace(QStringLiteral("⟨C0⟩"), QStringLiteral("<C0>"));
        QTest::newRow("GBK") << true << Gbk::encode(gbk);
    }
    void saveLog()
    {
        QFETCH(bool, gbk);
        QFETCH(QByteArray, file);
        // Removes the folder and the saved file when the test function ends, also after a failed
        // check.
        QTemporaryDir dir;
        LogWindow &form = *m_form;
        form.show();
        form.appendLog("1V1");
        form.appendLog("\xb5\xe7\xc4\xd4V2");
        // This line arrives while hex is selected and the next one after the switch to ASCII. The
        // file must repeat both as displayed, not convert them to one form.
        emit m_wires->links.serialReceived("A\xc0");
        child<QRadioButton>(form, "rb1")->setChecked(true);
        emit m_wires->links.serialReceived("OK\xc0\r\n");
        form.findChild<QAction *>(QStringLiteral("ActSaveLogGbk"))->setChecked(gbk);
        // Set before the click, because the answer is needed while the click is being handled.
        m_prompts.fileAnswer = dir.filePath(QStringLiteral("log.txt"));
        QTest::mouseClick(child<QToolButton>(form, "BtnSaveLog"), Qt::LeftButton);
        QCOMPARE(m_prompts.texts(QStringLiteral("saveFile")), QStringList {QStringLiteral("日志")});
        QCOMPARE(m_prompts.lastFileSpec.defaultExtension, QStringLiteral("txt"));
        QVERIFY(m_prompts.errors().isEmpty());
        QFile saved(m_prompts.fileAnswer);
        // Opened without text mode, so CR LF isn't translated and the comparison covers the exact
        // bytes.
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), file);
    }

    void saveLogCancelledOrRefused()
    {
        QTemporaryDir dir;
        LogWindow &form = *m_form;
        form.show();
        form.appendLog("1V1");
        emit m_wires->links.serialReceived("AB");
        // For the first click fileAnswer is still as init() left it, which stands for a cancelled
        // choice. The second click names a folder that doesn't exist, so the file cannot be
        // created.
        auto *button = child<QToolButton>(form, "BtnSaveLog");
        // Cancelled: nothing written, nothing said.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(m_prompts.errors().isEmpty());
        // Refused: said with the standard message; what is shown stays.
        m_prompts.fileAnswer = dir.filePath(QStringLiteral("no such folder/log.txt"));
        QTest::mouseClick(button, Qt::LeftButton);
        // The list must hold exactly this one message, with the full path filled in.
        QCOMPARE(m_prompts.errors(),
                 QStringList {QStringLiteral("Unable to write to %1").arg(m_prompts.fileAnswer)});
        QCOMPARE(child<QPlainTextEdit>(form, "mmo1")->toPlainText(), QStringLiteral("1V1"));
        QCOMPARE(child<LineMonitorView>(form, "mmo2")->toPlainText(), QStringLiteral("41 42"));
        QVERIFY(form.isVisible());
    }

    void doubleClickOnThePanelClearsOnlyTheLog()
    {
        QVERIFY(m_wires->openSerial());
        LogWindow &form = *m_form;
        form.show();
        form.appendLog("1V1");
        form.appendLog(QByteArray("\xb5\xe7\xc4\xd4")); // GBK of 电脑
        auto *mmo1 = child<QPlainTextEdit>(form, "mmo1");
        // The log bytes are decoded as GBK, and each call to appendLog() adds one line.
        QCOMPARE(mmo1->toPlainText(), QStringLiteral("1V1\n电脑"));
        m_wires->pty.write("Z");
        QTRY_COMPARE(child<LineMonitorView>(form, "mmo2")->toPlainText(), QStringLiteral("5A"));
        // By now all three boxes hold something, so a double click that cleared too much would be
        // noticed in the checks below.
        setSendBox(form, QStringLiteral("keep"), false);

        QTest::mouseDClick(child<QLabel>(form, "pnl1"), Qt::LeftButton);
        QCOMPARE(mmo1->toPlainText(), QString());
        QCOMPARE(child<LineMonitorView>(form, "mmo2")->toPlainText(), QStringLiteral("5A"));
        QCOMPARE(child<QPlainTextEdit>(form, "mmo3")->toPlainText(), QStringLiteral("keep"));
    }
};

// Starts the application object and runs the private slots as test cases. The class is defined in
// this source file, so its generated moc code is included right after.
QTEST_MAIN(TestLogWindow)
#include "tst_logwindow.moc"
