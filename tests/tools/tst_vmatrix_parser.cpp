/*
 * Checks how command frames are parsed, with and without a user-defined template, and how such a
 * template is loaded from a settings file. Each parsing row runs a frame through a CommandParser
 * and compares a one-line summary of the resulting command, so a row states its whole expectation
 * as text. Templates come either from a named table in memory or from a settings file written into
 * a temporary directory. The last test feeds in settings that cannot form a template and expects
 * an AppError with a useful message.
 */
#include "AppError.h"
#include "CommandParser.h"
#include "CommandTemplate.h"
#include "Gbk.h"
#include "HexText.h"
#include "IniFile.h"
#include "MatrixProfile.h"

#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

struct Template
{
    QByteArrayList strCodes; // StrCode1.. in order; the channel slots may hold anything
    // Positions count from 1, like the StrCode numbers.
    int inputPos;
    int outputPos;
    // How a channel number becomes bytes, named by what 15 turns into: "0F" sends one byte with
    // the value, "3135" sends the decimal digits as ASCII, so 12 becomes 31 32.
    QByteArray conv15;
    // When set, channels are sent counting from 0: channel 1 goes out as 0 and channel 16 as 15.
    bool zeroIsOne;
    // When set, the low byte of the sum of all slots follows the last slot.
    bool checksum;
};

// The templates the rows refer to by name. "panel" is the command-settings dialog's own
// example (F2 00 IN 22 OUT 00 01).
const std::map<QString, Template> &templates()
{
    static const std::map<QString, Template> all {
        {"0F", {{"F2", "00", "", "22", "", "00", "01"}, 3, 5, "0F", false, true}},
        {"0F zero", {{"F2", "00", "", "22", "", "00", "01"}, 3, 5, "0F", true, false}},
        {"3135", {{"F2", "00", "", "22", "", "00", "01"}, 3, 5, "3135", false, false}},
        {"3135 zero", {{"F2", "00", "", "22", "", "00", "01"}, 3, 5, "3135", true, false}},
        {"3135 sum", {{"F2", "00", "", "22", "", "00", "01"}, 3, 5, "3135", false, true}},
        // Multi-byte fixed slots: the checksum adds slot values, not bytes.
        {"wide", {{"F200", "", "22", "", "0001"}, 2, 4, "0F", false, true}},
        // The channel slots side by side: in "3135" form 1 -> 12 and 11 -> 2 give the same bytes.
        {"adjacent", {{"AA", "", ""}, 2, 3, "3135", false, false}},
    };
    return all;
}

std::optional<TemplateMatcher> matcherFor(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    // at() throws for a name that is not in the table, so a misspelt name in a row cannot pass for
    // "no template".
    const Template &t = templates().at(name);
    MatrixProfile profile(MatrixProfile::Kind::HD);
    fillTemplate(profile, t.strCodes, t.inputPos, t.outputPos, t.conv15, t.zeroIsOne, t.checksum);
    profile.UseTemplate = true;
    return TemplateMatcher(profile, 16, 16);
}

// Writes "key=value" lines into the code-format section of the settings file at `path`
// (nothing, and so no file, for no lines).
void writeCodeSection(const QString &path, const QStringList &keys)
{
    IniFile file(path);
    for (const QString &line : keys) {
        // Splits at the first equals sign, so a value may contain further ones. Only the value is
        // converted to GBK here; the key is passed on as it is.
        const int eq = line.indexOf('=');
        file.WriteString(Keys::Code, line.left(eq), Gbk::encode(line.mid(eq + 1)));
    }
}

QByteArray hex(const QByteArray &text)
{
    return HexTextToStr(text);
}

QByteArray routes(const QVector<RoutePair> &pairs)
{
    QByteArrayList parts;
    for (const RoutePair &p : pairs)
        parts << QByteArray::number(p.input) + '>' + QByteArray::number(p.output);
    return parts.join(',');
}

// A compact account of everything a command carries, so a row states the whole result.
QByteArray summary(const MatrixCommand &c)
{
    using Kind = MatrixCommand::Kind;
    using Check = MatrixCommand::Check;
    const QByteArray pair = QByteArray::number(c.input) + '>' + QByteArray::number(c.output);
    // One byte always gives two hex digits, so a row writes the checksum as 18 or 7D.
    const QByteArray expected = StrToHexText(QByteArray(1, char(c.expectedChecksum)));
    switch (c.kind) {
    case Kind::Route:
        return "route " + pair + ' ' + (c.video && c.audio ? "B" : c.video ? "V" : "A");
    case Kind::PanelKey:
        return "panel " + QByteArray::number(c.panelCode);
    case Kind::EdidCopy:
        return "edid " + (c.allInputs ? QByteArray("all") : QByteArray::number(c.input)) + '<'
            + QByteArray::number(c.output);
    case Kind::InitSys:
        return "initsys";
    case Kind::SetId:
        return "setid " + (c.id ? StrToHexText(QByteArray(1, char(*c.id))) : "none");
    case Kind::Template:
        // The pair is kept for a wrong or missing checksum, since the route was still decoded. An
        // ambiguous frame has no single pair, so its candidates are listed instead.
        switch (c.check) {
        case Check::Ok:
            return "template " + pair + " ok";
        case Check::WrongChecksum:
            return "template " + pair + " wrong " + expected;
        case Check::MissingChecksum:
            return "template " + pair + " missing " + expected;
        case Check::Ambiguous:
            return "template ambiguous " + routes(c.candidates);
        }
        break;
    case Kind::Unknown:
        return c.near.isEmpty() ? QByteArray("unknown") : "unknown near " + c.near.key;
    }
    // No row expects this text, so a kind or check state that has no case above makes its row
    // fail.
    return "?";
}

} // namespace

class TestVmatrixParser : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void templateFromFile_data();
    void templateFromFile();
    void unusableTemplate_data();
    void unusableTemplate();
};

void TestVmatrixParser::parse_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");

    // Converts the literals to the exact column types, because QTest would store a bare literal as
    // a QString.
    auto row
        = [](const char *name, const char *tmpl, const QByteArray &frame, const char *expected) {
              QTest::newRow(name) << QString::fromLatin1(tmpl) << frame << QByteArray(expected);
          };
    row("video", "", "3V5", "route 3>5 V");
    row("both, two digits", "", "12B16", "route 12>16 B");
    row("audio", "", "1A2", "route 1>2 A");
    // The parser does not check the range of a text route. Input 0 passes here and is turned down
    // later by the matrix.
    row("input 0 of a scene", "", "0V5", "route 0>5 V");
    row("lower-case letter", "", "3v5", "unknown");
    row("no mode letter", "", "35", "unknown near no-mode-letter");
    row("display name as input", "", "DVDB5", "unknown near input-not-a-number");
    row("Chinese display name as input", "", hex("B8 DF C7 E5") + "V5",
        "unknown near input-not-a-number");
    // The parser does not strip line ends: 3V5 alone is a route, but with a CR after it the frame
    // is unknown.
    row("trailing CR", "", "3V5\r", "unknown near line-end");
    // B2 is the superscript two in Latin-1. It must not be read as the digit 2, so only ASCII
    // digits make an input number.
    row("Latin-1 superscript digit", "", "\xB2V5", "unknown near input-not-a-number");
    row("panel 0", "", "*HK00", "panel 0");
    row("panel ENTER", "", "*HK15", "panel 15");
    row("panel 30+", "", "*HK25", "panel 25");
    // Together with the accepted 00, 15 and 25, these rows mark the edges of the key ranges: 26 is
    // past the end, 17 lies in the gap, and a single digit is too short.
    row("panel code past the keys", "", "*HK26", "unknown near panel-code");
    row("panel code between the keys", "", "*HK17", "unknown near panel-code");
    row("panel code of one digit", "", "*HK5", "unknown near panel-code");
    row("edid copy", "", "EDID01R02.", "edid 1<2");
    row("edid copy to all", "", "EDIDC03All.", "edid all<3");
    // The letter case and the C both matter: EDIDC03All. is the accepted copy to all inputs, and
    // these two variants get different hints.
    row("edid pad's ALL form", "", "EDID01ALL.", "unknown near edid-all");
    row("edid to all in capitals", "", "EDIDC01ALL.", "unknown near edid");
    row("edid without the dot", "", "EDID01R02", "unknown near edid");
    row("initsys", "", "INITSYS", "initsys");
    row("set id", "", hex("44 45 56 41 0A"), "setid 0A");
    row("set id without id", "", hex("44 45 56 41"), "setid none");
    // A set id frame carries one id byte or none; a second one makes it unknown.
    row("set id with two bytes", "", hex("44 45 56 41 0A 0B"), "unknown near setid-length");
    row("keypad text ending in All", "", "3BAll", "unknown near all-without-period");
    row("space hot key alone", "", "All", "unknown near all-without-period");
    row("All with a period", "", "1All.", "unknown near all");
    row("unknown bytes", "", "AB", "unknown");
    // These are the bytes that the next row accepts with a template, so the template alone makes
    // the difference.
    row("binary without a template", "", hex("F2 00 01 22 02 00 01 18"), "unknown near binary");

    // F2 + 01 + 22 + 02 + 01 = 0x118: checksum 18.
    row("0F", "0F", hex("F2 00 01 22 02 00 01 18"), "template 1>2 ok");
    row("0F wrong checksum", "0F", hex("F2 00 01 22 02 00 01 19"), "template 1>2 wrong 18");
    row("0F checksum left off", "0F", hex("F2 00 01 22 02 00 01"), "template 1>2 missing 18");
    // The channels go out as the plain values 0F and 10, and the sum is F2 + 0F + 22 + 10 + 01 =
    // 134 hex, so the checksum is 34.
    row("0F 15 as 0F", "0F", hex("F2 00 0F 22 10 00 01 34"), "template 15>16 ok");
    row("text command beside a template", "0F", "3V5", "route 3>5 V");
    row("0F zero, 1 -> 1", "0F zero", hex("F2 00 00 22 00 00 01"), "template 1>1 ok");
    row("0F zero, 16 -> 16", "0F zero", hex("F2 00 0F 22 0F 00 01"), "template 16>16 ok");
    // Counting from 0 turns input 0 into -1, which is written as the 32-bit value FFFFFFFF and so
    // fills four bytes instead of one.
    row("0F zero, input 0", "0F zero", hex("F2 00 FF FF FF FF 22 00 00 01"), "template 0>1 ok");
    row("3135", "3135", hex("F2 00 31 32 22 31 35 00 01"), "template 12>15 ok");
    row("3135 input 0", "3135", hex("F2 00 30 22 31 00 01"), "template 0>1 ok");
    row("3135 zero, 1 -> 1", "3135 zero", hex("F2 00 30 22 30 00 01"), "template 1>1 ok");
    // The digits 31 35 read as 15 and 39 reads as 9; adding one to each gives 16 and 10.
    row("3135 zero, 16 -> 10", "3135 zero", hex("F2 00 31 35 22 39 00 01"), "template 16>10 ok");
    // F2 + 33 + 22 + 35 + 01 = 0x17D.
    row("3135 checksum", "3135 sum", hex("F2 00 33 22 35 00 01 7D"), "template 3>5 ok");
    row("3135 wrong checksum", "3135 sum", hex("F2 00 33 22 35 00 01 7E"), "template 3>5 wrong 7D");
    // F200 + 01 + 22 + 02 + 0001 = 0xF226; a sum of the bytes would give 18.
    row("checksum of wide slots", "wide", hex("F2 00 01 22 02 00 01 26"), "template 1>2 ok");
    // The same bytes are correct for the "0F" template, whose slots hold one byte each. Only the
    // grouping into slots changes the sum.
    row("byte sum is wrong", "wide", hex("F2 00 01 22 02 00 01 18"), "template 1>2 wrong 26");
    // The digits 1 1 2 can be cut as 1 and 12 or as 11 and 2. Both pairs fit a 16 x 16 matrix, so
    // the parser reports both and picks neither.
    row("ambiguous", "adjacent", hex("AA 31 31 32"), "template ambiguous 1>12,11>2");
    // With a template present, a binary frame that does not fit it is plainly unknown and gets no
    // hint, unlike the row without a template.
    row("template's unknown bytes", "0F", hex("F2 00 01 22"), "unknown");
}

void TestVmatrixParser::parse()
{
    QFETCH(QString, templateName);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);

    const CommandParser parser(matcherFor(templateName));
    const MatrixCommand command = parser.parse(frame);
    QCOMPARE(summary(command), expected);
    // The command keeps the frame exactly as received, also when it was not understood.
    QCOMPARE(command.bytes, frame);
}

void TestVmatrixParser::templateFromFile_data()
{
    QTest::addColumn<QStringList>("keys"); // key=value lines of "代码格式设置"
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("layout");

    // StrCode3 and StrCode5 are left out because the input and output take those slots, as the
    // expected layout shows.
    QTest::newRow("every key") << QStringList {"StrCode1=F2",
                                               "StrCode2=00",
                                               "StrCode4=22",
                                               "StrCode6=00",
                                               "StrCode7=01",
                                               "输入位于=3",
                                               "输出位于=5",
                                               "转换形式-15转为=0F",
                                               "0为1=0",
                                               "校验和=1",
                                               "是否使用第三方控制协议=1"}
                               << hex("F2 00 01 22 02 00 01 18") << QByteArray("template 1>2 ok")
                               << QByteArray("F2 00 <input> 22 <output> 00 01");
    // Missing keys take the start-up defaults: input in slot 2, output in slot 4, checksum on.
    QTest::newRow("defaults") << QStringList {"StrCode1=F2", "StrCode3=22"} << hex("F2 01 22 02 17")
                              << QByteArray("template 1>2 ok")
                              << QByteArray("F2 <input> 22 <output>");
    // 00 and 01 mean channels 1 and 2 here, and the frame ends after the output slot because the
    // checksum is switched off.
    QTest::newRow("zero is one") << QStringList {"StrCode1=F2", "StrCode3=22", "0为1=1", "校验和=0"}
                                 << hex("F2 00 22 01") << QByteArray("template 1>2 ok")
                                 << QByteArray("F2 <input> 22 <output>");
}

void TestVmatrixParser::templateFromFile()
{
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, layout);

    QTemporaryDir dir;
    const QString path = dir.filePath("ConfigVGA");
    // The writer's IniFile is gone when this returns, before fromFile() opens the same path. The
    // directory is deleted with dir at the end of the test.
    writeCodeSection(path, keys);
    const CommandParser parser(TemplateMatcher::fromFile(path, 16, 16));
    QCOMPARE(summary(parser.parse(frame)), expected);
    QCOMPARE(parser.templateMatcher()->summary().layout, layout);
    QCOMPARE(parser.templateMatcher()->summary().file, path);
}

void TestVmatrixParser::unusableTemplate_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("message");

    QTest::newRow("no file") << QStringList() << "cannot read the template file";
    // The conversion form is compared with regard to case: 0F is valid, 0f is not.
    QTest::newRow("conversion form in lower case")
        << QStringList {"StrCode1=F2", "转换形式-15转为=0f"} << "15只能转换为";
    // The builder refuses these positions with a message of its own.
    QTest::newRow("input slot past 10") << QStringList {"StrCode1=F2", "输入位于=11"} << "";
    QTest::newRow("output slot 0") << QStringList {"StrCode1=F2", "输出位于=0"} << "";
    // The checksum adds slots as numbers, so each fixed slot must read as one hex number. F200
    // does, but F2 00 with a space does not.
    QTest::newRow("checksum over a slot that is no number")
        << QStringList {"StrCode1=F2 00", "校验和=1"} << "is not a valid integer value";
}

void TestVmatrixParser::unusableTemplate()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString path = dir.filePath("Config");
    writeCodeSection(path, keys);
    try {
        TemplateMatcher::fromFile(path, 4, 4);
        // Reached only when fromFile() returned normally. Just AppError is caught below, so an
        // exception of another type does not count as a proper refusal.
        QFAIL("the template was taken");
    } catch (const AppError &e) {
        // Needed beside the next check, because contains() is true for an empty search text, even
        // on an empty message.
        QVERIFY(!e.message().isEmpty());
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

// As this class is defined in a .cpp file, its moc output has to be included by hand after it.
QTEST_GUILESS_MAIN(TestVmatrixParser)
#include "tst_vmatrix_parser.moc"
