/*
 * Feeds raw command frames to a VirtualMatrix and checks both what it prints and which routes it
 * ends up holding. A Bench joins the template parser, the matrix and a printer that writes to
 * memory, so a test can read back the exact lines its frames caused. One data-driven test compares
 * the report of a single frame in both output formats, another replays a list of frames and looks
 * at the video and audio input of one output, and the last checks where whole tables fall between
 * the report lines. Routes and the device id persist from frame to frame, so each case starts with
 * a new Bench.
 */
#include "CommandTemplate.h"
#include "EventPrinter.h"
#include "HexText.h"
#include "MatrixProfile.h"
#include "VirtualMatrix.h"

#include <QBuffer>
#include <QTest>

namespace {

// The command-settings dialog's example template, checksum on.
CommandParser templateParser()
{
    MatrixProfile profile(MatrixProfile::Kind::HD);
    // Slots count from 1: the input goes into slot 3 and the output into slot 5. Route 1 -> 2
    // therefore reads F2 00 01 22 02 00 01, and its checksum is the low byte of F2 + 01 + 22 + 02
    // + 01 = 118 hex, which is 18.
    fillTemplate(profile, {"F2", "00", "", "22", "", "00", "01"}, 3, 5, "0F", false, true);
    // The matcher stays at 16 x 16 even when a Bench asks for a smaller matrix; the 2 x 2 and 2 x
    // 1 cases send no template frames.
    return CommandParser(TemplateMatcher(profile, 16, 16));
}

// A matrix that prints into memory.
struct Bench
{
    Bench(EventPrinter::Format format, int inputs, int outputs, bool tableAfterEach = false)
        : printer(&buffer, format)
        , matrix(templateParser(), inputs, outputs, printer, tableAfterEach)
    {
        // The printer already holds the buffer's address by now. Opening it here is early enough,
        // because no frame is handled before the constructor ends.
        buffer.open(QIODevice::WriteOnly);
    }
    QByteArrayList lines() const
    {
        // Text ending in a line end splits into its lines plus one empty piece, which is removed.
        // An empty buffer also splits into one empty piece, so the result is then an empty list.
        QByteArrayList all = buffer.data().split('\n');
        all.removeLast(); // after the last line end
        return all;
    }
    // Keep this order. Members are built as declared and destroyed in reverse, so the buffer
    // exists before the printer that points to it, and the printer before the matrix that uses it.
    QBuffer buffer;
    EventPrinter printer;
    VirtualMatrix matrix;
};

} // namespace

class TestVmatrixMatrix : public QObject
{
    Q_OBJECT
private slots:
    // QTest finds the rows for a test by name: reportLine_data() fills the table that reportLine()
    // is then run on, once per row.
    void reportLine_data();
    void reportLine();
    void routing_data();
    void routing();
    void tableAfterEachCommand();
};

void TestVmatrixMatrix::reportLine_data()
{
    // Values are wrapped in QByteArray in the rows because QTest stores a bare string literal as a
    // QString, which would not match the column type.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("keyValue");

    QTest::newRow("video") << QByteArray("3V5") << QByteArray("[tcp] route 3 -> 5 (video)")
                           << QByteArray("event=route source=tcp input=3 output=5 mode=video "
                                         "hex=335635");
    QTest::newRow("both") << QByteArray("12B16") << QByteArray("[tcp] route 12 -> 16 (audio+video)")
                          << QByteArray("event=route source=tcp input=12 output=16 mode=both "
                                        "hex=3132423136");
    QTest::newRow("audio") << QByteArray("1A2") << QByteArray("[tcp] route 1 -> 2 (audio)")
                           << QByteArray("event=route source=tcp input=1 output=2 mode=audio "
                                         "hex=314132");
    // A well-formed command with a number out of range is still reported as a route, with the
    // reason added. It does not become an unknown frame.
    QTest::newRow("no such input")
        << QByteArray("0V5")
        << QByteArray("[tcp] route 0 -> 5 (video), rejected: no input 0 (inputs 1..16)")
        << QByteArray("event=route source=tcp input=0 output=5 mode=video error=no-such-input "
                      "hex=305635");
    QTest::newRow("no such output")
        << QByteArray("3V17")
        << QByteArray("[tcp] route 3 -> 17 (video), rejected: no output 17 (outputs 1..16)")
        << QByteArray("event=route source=tcp input=3 output=17 mode=video "
                      "error=no-such-output hex=33563137");
    QTest::newRow("panel key") << QByteArray("*HK05") << QByteArray("[tcp] panel key *HK05 (5)")
                               << QByteArray("event=panel source=tcp code=05 key=5 "
                                             "hex=2A484B3035");
    // Near misses stay unknown in both formats, but the text line explains the likely mistake in a
    // sentence while key=value gives a short near= word. 17 falls in the gap between the two key
    // ranges.
    QTest::newRow("panel code without a key")
        << QByteArray("*HK17")
        << QByteArray("[tcp] unknown: 2A 48 4B 31 37 (*HK17); no front-panel key has the code 17 "
                      "(keys 00..15 and 20..25)")
        << QByteArray("event=unknown source=tcp near=panel-code hex=2A484B3137");
    QTest::newRow("edid pad's copy to all")
        << QByteArray("EDID01ALL.")
        << QByteArray("[tcp] unknown: 45 44 49 44 30 31 41 4C 4C 2E (EDID01ALL.); the copy to "
                      "every input is EDIDC<output>All., e.g. EDIDC01All.")
        << QByteArray("event=unknown source=tcp near=edid-all hex=454449443031414C4C2E");
    // The first four bytes are 高清 in GBK. The raw dump shows each of them as a dot, while the
    // explanation shows the decoded name.
    QTest::newRow("scene of a display name")
        << HexTextToStr("B8 DF C7 E5 56 35")
        << QByteArray("[tcp] unknown: B8 DF C7 E5 56 35 (....V5); a route's input is a number, "
                      "not \"高清\"")
        << QByteArray("event=unknown source=tcp near=input-not-a-number hex=B8DFC7E55635");
    QTest::newRow("edid") << QByteArray("EDID01R02.")
                          << QByteArray("[tcp] edid copy output 2 -> input 1")
                          << QByteArray("event=edid source=tcp input=1 output=2 "
                                        "hex=4544494430315230322E");
    QTest::newRow("edid to all") << QByteArray("EDIDC02All.")
                                 << QByteArray("[tcp] edid copy output 2 -> all inputs")
                                 << QByteArray("event=edid source=tcp input=all output=2 "
                                               "hex=45444944433032416C6C2E");
    QTest::newRow("edid of no input")
        << QByteArray("EDID17R02.")
        << QByteArray("[tcp] edid copy output 2 -> input 17, rejected: no input 17 (inputs "
                      "1..16)")
        << QByteArray("event=edid source=tcp input=17 output=2 error=no-such-input "
                      "hex=4544494431375230322E");
    QTest::newRow("initsys") << QByteArray("INITSYS") << QByteArray("[tcp] initsys")
                             << QByteArray("event=initsys source=tcp hex=494E4954535953");
    QTest::newRow("set id") << HexTextToStr("44 45 56 41 0A") << QByteArray("[tcp] set id 0A")
                            << QByteArray("event=setid source=tcp id=0A hex=444556410A");
    QTest::newRow("template") << HexTextToStr("F2 00 01 22 02 00 01 18")
                              << QByteArray("[tcp] template route 1 -> 2")
                              << QByteArray("event=template source=tcp input=1 output=2 "
                                            "checksum=ok hex=F200012202000118");
    // The route is still decoded and printed, so the reader sees what the frame asked for as well
    // as the received and expected checksum.
    QTest::newRow("template, wrong checksum")
        << HexTextToStr("F2 00 01 22 02 00 01 19")
        << QByteArray("[tcp] template route 1 -> 2 with wrong checksum 19 (expected 18), ignored")
        << QByteArray("event=template source=tcp input=1 output=2 checksum=wrong got=19 "
                      "expected=18 error=ignored hex=F200012202000119");
    QTest::newRow("template, no checksum")
        << HexTextToStr("F2 00 01 22 02 00 01")
        << QByteArray("[tcp] template route 1 -> 2 without its checksum byte (expected 18), "
                      "ignored")
        << QByteArray("event=template source=tcp input=1 output=2 checksum=missing "
                      "expected=18 error=ignored hex=F2000122020001");
    QTest::newRow("unknown") << QByteArray("AB") << QByteArray("[tcp] unknown: 41 42 (AB)")
                             << QByteArray("event=unknown source=tcp hex=4142");
    QTest::newRow("unknown, not printable")
        << QByteArray("\x01\xFF") << QByteArray("[tcp] unknown: 01 FF (..)")
        << QByteArray("event=unknown source=tcp hex=01FF");
}

void TestVmatrixMatrix::reportLine()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, keyValue);

    // A second Bench is needed because the format is fixed at construction. Comparing the whole
    // list also fails the row if more than one line is printed.
    Bench textBench(EventPrinter::Format::Text, 16, 16);
    textBench.matrix.handleFrame("tcp", frame);
    QCOMPARE(textBench.lines(), QByteArrayList {text});

    Bench kvBench(EventPrinter::Format::KeyValue, 16, 16);
    kvBench.matrix.handleFrame("tcp", frame);
    QCOMPARE(kvBench.lines(), QByteArrayList {keyValue});
}

void TestVmatrixMatrix::routing_data()
{
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("video");
    QTest::addColumn<int>("audio");

    // 0 stands for an output that has not been switched.
    QTest::newRow("nothing switched yet") << QByteArrayList {} << 5 << 0 << 0;
    QTest::newRow("video leaves audio") << QByteArrayList {"3B5", "4V5"} << 5 << 4 << 3;
    QTest::newRow("audio leaves video") << QByteArrayList {"3B5", "4A5"} << 5 << 3 << 4;
    QTest::newRow("both override both") << QByteArrayList {"3V5", "4A5", "7B5"} << 5 << 7 << 7;
    QTest::newRow("other outputs untouched") << QByteArrayList {"3B5", "4B6"} << 5 << 3 << 3;
    QTest::newRow("last input of the matrix") << QByteArrayList {"16B16"} << 16 << 16 << 16;
    // The two bad inputs lie just outside 1..16 on either side, and aim at different layers: 0V5
    // at video and 17A5 at audio.
    QTest::newRow("rejected input changes nothing")
        << QByteArrayList {"3B5", "0V5", "17A5"} << 5 << 3 << 3;
    QTest::newRow("template switches both layers")
        << QByteArrayList {"3V2", HexTextToStr("F2 00 01 22 02 00 01 18")} << 2 << 1 << 1;
    // Output 2 starts on input 3, so a frame applied by mistake would show up as input 1.
    QTest::newRow("template with a wrong checksum is dropped")
        << QByteArrayList {"3B2", HexTextToStr("F2 00 01 22 02 00 01 19")} << 2 << 3 << 3;
    QTest::newRow("template without its checksum is dropped")
        << QByteArrayList {"3B2", HexTextToStr("F2 00 01 22 02 00 01")} << 2 << 3 << 3;
    // The checksum is right here (F2 + 00 + 22 + 01 + 01 = 116 hex, so 16), which leaves input 0
    // as the one reason to refuse the frame.
    QTest::newRow("template of input 0 is rejected")
        << QByteArrayList {"3B1", HexTextToStr("F2 00 00 22 01 00 01 16")} << 1 << 3 << 3;
    // The EDID frame names output 5 and input 1, so treating it as a route would change the very
    // output being checked.
    QTest::newRow("edid and panel keys leave routes")
        << QByteArrayList {"3B5", "EDID01R05.", "*HK01", "INITSYS"} << 5 << 3 << 3;
}

void TestVmatrixMatrix::routing()
{
    QFETCH(QByteArrayList, frames);
    QFETCH(int, output);
    QFETCH(int, video);
    QFETCH(int, audio);

    Bench bench(EventPrinter::Format::KeyValue, 16, 16);
    for (const QByteArray &frame : frames)
        bench.matrix.handleFrame("pty", frame);
    QCOMPARE(bench.matrix.table().videoOf(output), video);
    QCOMPARE(bench.matrix.table().audioOf(output), audio);
}

void TestVmatrixMatrix::tableAfterEachCommand()
{
    // The table has to follow each frame, including the set id without an id byte and the unknown
    // one, neither of which changes anything.
    Bench bench(EventPrinter::Format::Text, 2, 2, true);
    bench.matrix.handleFrame("pty", "1V2");
    bench.matrix.handleFrame("pty", HexTextToStr("44 45 56 41 0A"));
    bench.matrix.handleFrame("pty", HexTextToStr("44 45 56 41")); // keeps the ID
    bench.matrix.handleFrame("tcp", "AB");
    // This is the table once the id is set. The first table differs from it just in the id, so it
    // is written out separately below.
    const QByteArrayList table = {
        "table: 2 inputs x 2 outputs, device id 0A",
        "  output   1: video   -, audio   -",
        "  output   2: video   1, audio   -",
        "end of table",
    };
    QByteArrayList expected = {
        "[pty] route 1 -> 2 (video)",
        "table: 2 inputs x 2 outputs, device id none",
        "  output   1: video   -, audio   -",
        "  output   2: video   1, audio   -",
        "end of table",
        "[pty] set id 0A",
    };
    expected += table;
    expected << "[pty] set id without an id byte, ignored";
    expected += table;
    expected << "[tcp] unknown: 41 42 (AB)";
    expected += table;
    QCOMPARE(bench.lines(), expected);

    // This Bench leaves tableAfterEach off, so the rows come from the explicit printTable() call.
    // An unswitched layer is 0 in this format, where the text table has a dash.
    Bench kv(EventPrinter::Format::KeyValue, 2, 1);
    kv.matrix.handleFrame("tcp", "2A1");
    kv.matrix.printTable();
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(kv.lines(),
             (QByteArrayList {
                 "event=route source=tcp input=2 output=1 mode=audio hex=324131",
                 "event=table inputs=2 outputs=1 id=none",
                 "event=table-row output=1 video=0 audio=2",
                 "event=table-end",
             }));
}

// The main made here needs no GUI. The .moc include after it must stay, since the Q_OBJECT class
// is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVmatrixMatrix)
#include "tst_vmatrix_matrix.moc"
