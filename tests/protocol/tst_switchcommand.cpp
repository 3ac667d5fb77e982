#include "AppError.h"
#include "CommandTemplate.h"
#include "HexText.h"
#include "MatrixProfile.h"
#include "SwitchCommand.h"

#include <QMutexLocker>
#include <QTest>
#include <QThread>

#include <climits>
#include <memory>

namespace {

// The command-settings dialog's default template: input in slot 3, output in slot 5.
const QByteArrayList defaultSlots {"F2", "00", "", "22", "", "00", "01"};

QByteArrayList slotsOf(const MatrixProfile &profile)
{
    return QByteArrayList(profile.StrCodes.begin(), profile.StrCodes.end());
}

QString thrownMessage(MatrixProfile &profile, const QByteArray &input, int output)
{
    try {
        BuildSwitchCommand(profile, input, output);
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestSwitchCommand final : public QObject
{
    Q_OBJECT

private slots:
    void textCommand_data();
    void textCommand();
    void templateCommand_data();
    void templateCommand();
    void refusedTemplate_data();
    void refusedTemplate();
    void failingConversion_data();
    void failingConversion();
    void eachBuildRewritesChannelsAndChecksum();
    void checksum_data();
    void checksum();
    void toIntConversion_data();
    void toIntConversion();
    void numberFormats_data();
    void numberFormats();
    void concurrentBuildsOnOneProfile();
};

void TestSwitchCommand::textCommand_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("letter");
    QTest::addColumn<int>("output");
    QTest::addColumn<QByteArray>("command");

    QTest::newRow("video") << QByteArray("3") << QByteArray("V") << 5 << QByteArray("3V5");
    QTest::newRow("two-digit channels")
        << QByteArray("12") << QByteArray("B") << 16 << QByteArray("12B16");
    QTest::newRow("audio and video")
        << QByteArray("3") << QByteArray("B") << 5 << QByteArray("3B5");
    QTest::newRow("display name unchanged")
        << QByteArray("DVD") << QByteArray("B") << 5 << QByteArray("DVDB5");
    QTest::newRow("no mode letter") << QByteArray("12") << QByteArray() << 3 << QByteArray("123");
    QTest::newRow("route record of none")
        << QByteArray("0") << QByteArray("A") << 256 << QByteArray("0A256");
    QTest::newRow("GBK name") << QByteArray("\xB5\xE7\xC4\xD4") << QByteArray("V") << 1
                              << QByteArray("\xB5\xE7\xC4\xD4V1");
}

void TestSwitchCommand::textCommand()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, letter);
    QFETCH(int, output);
    QFETCH(QByteArray, command);

    // The template fields are broken on purpose: the text command never looks at them.
    MatrixProfile profile(MatrixProfile::Kind::HD);
    fillTemplate(profile, defaultSlots, 0, 11, "0f", true, true);
    profile.UseTemplate = false;
    profile.ModeLetter = letter;

    const SwitchCommand built = BuildSwitchCommand(profile, input, output);
    QCOMPARE(built.form, SwitchCommand::Form::Text);
    QCOMPARE(built.text, command);
    QCOMPARE(built.bytes, command);
    QCOMPARE(slotsOf(profile), defaultSlots + QByteArrayList({"", "", ""}));
}

void TestSwitchCommand::templateCommand_data()
{
    QTest::addColumn<QByteArrayList>("slotTexts");
    QTest::addColumn<int>("inputPos");
    QTest::addColumn<int>("outputPos");
    QTest::addColumn<QByteArray>("conv15");
    QTest::addColumn<bool>("zeroIsOne");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("output");
    QTest::addColumn<QByteArray>("hexText");
    QTest::addColumn<QByteArray>("wire"); // the bytes sent, as spaced hex

    const QByteArrayList none;
    QTest::newRow("worked example")
        << defaultSlots << 3 << 5 << QByteArray("0F") << false << true << QByteArray("1") << 2
        << QByteArray("F200012202000118") << QByteArray("F2 00 01 22 02 00 01 18");
    QTest::newRow("0F output 15") << defaultSlots << 3 << 5 << QByteArray("0F") << false << false
                                  << QByteArray("1") << 15 << QByteArray("F20001220F0001")
                                  << QByteArray("F2 00 01 22 0F 00 01");
    QTest::newRow("0F zero-is-one, channel 1")
        << none << 1 << 2 << QByteArray("0F") << true << false << QByteArray("1") << 1
        << QByteArray("0000") << QByteArray("00 00");
    QTest::newRow("0F zero-is-one, channel 16")
        << none << 1 << 2 << QByteArray("0F") << true << false << QByteArray("16") << 16
        << QByteArray("0F0F") << QByteArray("0F 0F");
    QTest::newRow("0F zero-is-one, input 0")
        << none << 1 << 2 << QByteArray("0F") << true << false << QByteArray("0") << 1
        << QByteArray("FFFFFFFF00") << QByteArray("FF FF FF FF 00");
    // The checksum reads the FFFFFFFF slot back as -1: 0xF2 - 1 + 0x22 + 0x01 + 0x01 = 0x115.
    QTest::newRow("0F zero-is-one, input 0, checksum")
        << defaultSlots << 3 << 5 << QByteArray("0F") << true << true << QByteArray("0") << 2
        << QByteArray("F200FFFFFFFF2201000115") << QByteArray("F2 00 FF FF FF FF 22 01 00 01 15");
    QTest::newRow("0F output 256 shifts the pairing")
        << QByteArrayList {"F2", "", "", "22"} << 2 << 3 << QByteArray("0F") << false << false
        << QByteArray("1") << 256 << QByteArray("F20110022") << QByteArray("F2 01 10 02 02");
    QTest::newRow("0F input in hex")
        << none << 1 << 2 << QByteArray("0F") << false << false << QByteArray("$1F") << 3
        << QByteArray("1F03") << QByteArray("1F 03");
    QTest::newRow("0F input with blank and sign")
        << none << 1 << 2 << QByteArray("0F") << false << false << QByteArray(" +12") << 3
        << QByteArray("0C03") << QByteArray("0C 03");
    QTest::newRow("3135 input 12, output 15")
        << none << 1 << 2 << QByteArray("3135") << false << false << QByteArray("12") << 15
        << QByteArray("31 3231 35") << QByteArray("31 32 31 35");
    QTest::newRow("3135 input 0") << none << 1 << 2 << QByteArray("3135") << false << false
                                  << QByteArray("0") << 1 << QByteArray("3031")
                                  << QByteArray("30 31");
    QTest::newRow("3135 display name as characters")
        << none << 1 << 2 << QByteArray("3135") << false << false << QByteArray("DVD") << 2
        << QByteArray("44 56 4432") << QByteArray("44 56 44 32");
    QTest::newRow("3135 zero-is-one, output 1")
        << none << 1 << 2 << QByteArray("3135") << true << false << QByteArray("12") << 1
        << QByteArray("31 3130") << QByteArray("31 31 30");
    QTest::newRow("3135 zero-is-one, input 0")
        << none << 1 << 2 << QByteArray("3135") << true << false << QByteArray("0") << 10
        << QByteArray("2D 3139") << QByteArray("2D 31 39");
    QTest::newRow("3135 zero-is-one, input in hex")
        << none << 1 << 2 << QByteArray("3135") << true << false << QByteArray("$10") << 16
        << QByteArray("31 3531 35") << QByteArray("31 35 31 35");
    QTest::newRow("one slot for both: output wins")
        << defaultSlots << 3 << 3 << QByteArray("0F") << false << false << QByteArray("1") << 5
        << QByteArray("F20005220001") << QByteArray("F2 00 05 22 00 01");
    QTest::newRow("slotTexts 1 and 22 give 12 02")
        << QByteArrayList {"", "1", "22"} << 1 << 1 << QByteArray("0F") << false << false
        << QByteArray("7") << 5 << QByteArray("05122") << QByteArray("05 12 02");
    QTest::newRow("channels in the last slotTexts")
        << QByteArrayList {"F2"} << 9 << 10 << QByteArray("0F") << false << false << QByteArray("1")
        << 2 << QByteArray("F20102") << QByteArray("F2 01 02");
    QTest::newRow("checksum of 256 is 00")
        << QByteArrayList {"80", "", "7F"} << 2 << 2 << QByteArray("0F") << false << true
        << QByteArray("9") << 1 << QByteArray("80017F00") << QByteArray("80 01 7F 00");
    QTest::newRow("checksum of 0x1F3 is F3")
        << QByteArrayList {"F0", "", "F0"} << 2 << 2 << QByteArray("0F") << false << true
        << QByteArray("9") << 19 << QByteArray("F013F0F3") << QByteArray("F0 13 F0 F3");
    QTest::newRow("channels only, checksum")
        << none << 1 << 2 << QByteArray("0F") << false << true << QByteArray("1") << 2
        << QByteArray("010203") << QByteArray("01 02 03");
}

void TestSwitchCommand::templateCommand()
{
    QFETCH(QByteArrayList, slotTexts);
    QFETCH(int, inputPos);
    QFETCH(int, outputPos);
    QFETCH(QByteArray, conv15);
    QFETCH(bool, zeroIsOne);
    QFETCH(bool, checksum);
    QFETCH(QByteArray, input);
    QFETCH(int, output);
    QFETCH(QByteArray, hexText);
    QFETCH(QByteArray, wire);

    // The template flag chooses the form for BuildSwitchCommand; BuildTemplateCommand does
    // not look at it.
    for (const bool viaFlag : {true, false}) {
        MatrixProfile profile(MatrixProfile::Kind::SD);
        fillTemplate(profile, slotTexts, inputPos, outputPos, conv15, zeroIsOne, checksum);
        profile.UseTemplate = viaFlag;
        const SwitchCommand built = viaFlag ? BuildSwitchCommand(profile, input, output)
                                            : BuildTemplateCommand(profile, input, output);
        QCOMPARE(built.form, SwitchCommand::Form::Hex);
        QVERIFY(built.error.isEmpty());
        QCOMPARE(built.text, hexText);
        QCOMPARE(StrToHexText(built.bytes), wire);
    }
}

void TestSwitchCommand::refusedTemplate_data()
{
    QTest::addColumn<QByteArray>("conv15");
    QTest::addColumn<int>("inputPos");
    QTest::addColumn<int>("outputPos");
    QTest::addColumn<QString>("message");

    const QString format
        = QStringLiteral("代码格式不正确！请重新设置。\r15只能转换为\"0F\"或\"3135\"两种格式！\r"
                         "请在本程序所在目录下的Config文件设置，可使用记事修改。");
    const QString position = PositionErrorMessage();
    QTest::newRow("lower-case 0f") << QByteArray("0f") << 3 << 5 << format;
    QTest::newRow("empty form") << QByteArray() << 3 << 5 << format;
    QTest::newRow("trailing blank") << QByteArray("0F ") << 3 << 5 << format;
    QTest::newRow("part of 3135") << QByteArray("313") << 3 << 5 << format;
    QTest::newRow("the number 15") << QByteArray("15") << 3 << 5 << format;
    QTest::newRow("bad form before bad position") << QByteArray("x") << 0 << 0 << format;
    QTest::newRow("input position 0") << QByteArray("0F") << 0 << 5 << position;
    QTest::newRow("output position 11") << QByteArray("0F") << 3 << 11 << position;
    QTest::newRow("negative position") << QByteArray("3135") << -1 << 5 << position;
    QTest::newRow("extreme positions") << QByteArray("0F") << INT_MIN << INT_MAX << position;
}

void TestSwitchCommand::refusedTemplate()
{
    QFETCH(QByteArray, conv15);
    QFETCH(int, inputPos);
    QFETCH(int, outputPos);
    QFETCH(QString, message);

    for (const bool viaFlag : {true, false}) {
        MatrixProfile profile(MatrixProfile::Kind::HD);
        fillTemplate(profile, defaultSlots, inputPos, outputPos, conv15, false, true);
        profile.UseTemplate = viaFlag;
        profile.ChecksumText = "AA";
        const QByteArrayList before = slotsOf(profile);

        const SwitchCommand built
            = viaFlag ? BuildSwitchCommand(profile, "1", 2) : BuildTemplateCommand(profile, "1", 2);
        QCOMPARE(built.form, SwitchCommand::Form::None);
        QCOMPARE(built.error, message);
        QVERIFY(built.bytes.isEmpty());
        QCOMPARE(slotsOf(profile), before);
        QCOMPARE(profile.ChecksumText, QByteArray("AA"));
        QCOMPARE(profile.InputPos, inputPos);
        QCOMPARE(profile.OutputPos, outputPos);
    }
    QVERIFY(PositionErrorMessage().contains(QStringLiteral("1到10")));
}

void TestSwitchCommand::failingConversion_data()
{
    QTest::addColumn<QByteArray>("conv15");
    QTest::addColumn<bool>("zeroIsOne");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<QByteArrayList>("slotTexts");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("slotsKept");

    QTest::newRow("0F display name")
        << QByteArray("0F") << false << false << defaultSlots << QByteArray("DVD")
        << QStringLiteral("'DVD' is not a valid integer value") << true;
    QTest::newRow("0F empty input")
        << QByteArray("0F") << true << false << defaultSlots << QByteArray()
        << QStringLiteral("'' is not a valid integer value") << true;
    QTest::newRow("0F trailing blank")
        << QByteArray("0F") << false << true << defaultSlots << QByteArray("12 ")
        << QStringLiteral("'12 ' is not a valid integer value") << true;
    QTest::newRow("0F GBK name") << QByteArray("0F") << false << false << defaultSlots
                                 << QByteArray("\xB5\xE7\xC4\xD4")
                                 << QStringLiteral("'电脑' is not a valid integer value") << true;
    QTest::newRow("3135 zero-is-one display name")
        << QByteArray("3135") << true << false << defaultSlots << QByteArray("DVD")
        << QStringLiteral("'DVD' is not a valid integer value") << true;
    QTest::newRow("checksum over a slot that is not hex")
        << QByteArray("0F") << false << true << QByteArrayList {"G1"} << QByteArray("1")
        << QStringLiteral("'$G1' is not a valid integer value") << false;
    QTest::newRow("checksum over a slot with a prefix")
        << QByteArray("0F") << false << true << QByteArrayList {"0x12"} << QByteArray("1")
        << QStringLiteral("'$0x12' is not a valid integer value") << false;
    // The 3135 form writes spaced pairs into the channel slotTexts, and the checksum reads each
    // slot as one number, so the two do not go together for channels of two or more digits.
    QTest::newRow("checksum over a 3135 channel")
        << QByteArray("3135") << false << true << defaultSlots << QByteArray("12")
        << QStringLiteral("'$31 32' is not a valid integer value") << false;
}

void TestSwitchCommand::failingConversion()
{
    QFETCH(QByteArray, conv15);
    QFETCH(bool, zeroIsOne);
    QFETCH(bool, checksum);
    QFETCH(QByteArrayList, slotTexts);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QFETCH(bool, slotsKept);

    MatrixProfile profile(MatrixProfile::Kind::HD);
    fillTemplate(profile, slotTexts, 3, 5, conv15, zeroIsOne, checksum);
    profile.UseTemplate = true;
    const QByteArrayList before = slotsOf(profile);

    QCOMPARE(thrownMessage(profile, input, 2), message);
    if (slotsKept)
        QCOMPARE(slotsOf(profile), before);
    // The lock is released on the way out: the next build goes through.
    fillTemplate(profile, defaultSlots, 3, 5);
    QCOMPARE(BuildSwitchCommand(profile, "1", 2).text, QByteArray("F2000122020001"));
}

void TestSwitchCommand::eachBuildRewritesChannelsAndChecksum()
{
    MatrixProfile profile(MatrixProfile::Kind::HD);
    fillTemplate(profile, defaultSlots, 3, 5, "0F", false, true);
    profile.UseTemplate = true;

    QCOMPARE(BuildSwitchCommand(profile, "1", 2).text, QByteArray("F200012202000118"));
    QCOMPARE(profile.StrCodes[2], QByteArray("01"));
    QCOMPARE(profile.StrCodes[4], QByteArray("02"));
    QCOMPARE(profile.ChecksumText, QByteArray("18"));

    // 0xF2 + 0x10 + 0x22 + 0x20 + 0x01 = 0x145
    QCOMPARE(BuildSwitchCommand(profile, "16", 32).text, QByteArray("F200102220000145"));
    QCOMPARE(profile.StrCodes[2], QByteArray("10"));
    QCOMPARE(profile.StrCodes[4], QByteArray("20"));
    QCOMPARE(profile.ChecksumText, QByteArray("45"));
}

void TestSwitchCommand::checksum_data()
{
    QTest::addColumn<QByteArrayList>("slotTexts");
    QTest::addColumn<QByteArray>("checksumText");
    QTest::addColumn<QString>("error");

    QTest::newRow("default template") << QByteArrayList {"F2", "00", "01", "22", "02", "00", "01"}
                                      << QByteArray("18") << QString();
    QTest::newRow("sum 256") << QByteArrayList {"80", "", "80"} << QByteArray("00") << QString();
    QTest::newRow("sum 0x1F3") << QByteArrayList {"1F3"} << QByteArray("F3") << QString();
    QTest::newRow("no slotTexts") << QByteArrayList {} << QByteArray("00") << QString();
    QTest::newRow("small sum keeps two digits")
        << QByteArrayList {"3", "4"} << QByteArray("07") << QString();
    QTest::newRow("lower-case digits") << QByteArrayList {"ff"} << QByteArray("FF") << QString();
    QTest::newRow("slot as one number") << QByteArrayList {"0102"} << QByteArray("02") << QString();
    QTest::newRow("all-ones slot is -1")
        << QByteArrayList {"FFFFFFFF"} << QByteArray("FF") << QString();
    QTest::newRow("all-ones plus one")
        << QByteArrayList {"FFFFFFFF", "01"} << QByteArray("00") << QString();
    QTest::newRow("ten large slotTexts")
        << QByteArrayList(10, "7FFFFFFF") << QByteArray("F6") << QString();
    QTest::newRow("not hex") << QByteArrayList {"01", "G1"} << QByteArray()
                             << QStringLiteral("'$G1' is not a valid integer value");
    QTest::newRow("blank inside") << QByteArrayList {"31 32"} << QByteArray()
                                  << QStringLiteral("'$31 32' is not a valid integer value");
    QTest::newRow("sign") << QByteArrayList {"-1"} << QByteArray()
                          << QStringLiteral("'$-1' is not a valid integer value");
    QTest::newRow("leading blank") << QByteArrayList {" 1"} << QByteArray()
                                   << QStringLiteral("'$ 1' is not a valid integer value");
    QTest::newRow("wider than 32 bits")
        << QByteArrayList {"100000000"} << QByteArray()
        << QStringLiteral("'$100000000' is not a valid integer value");
}

void TestSwitchCommand::checksum()
{
    QFETCH(QByteArrayList, slotTexts);
    QFETCH(QByteArray, checksumText);
    QFETCH(QString, error);

    MatrixProfile profile(MatrixProfile::Kind::SD);
    fillTemplate(profile, slotTexts, 1, 2);
    profile.ChecksumText = "AA";
    QMutexLocker lock(&profile.mutex);
    try {
        UpdateChecksum(profile);
        QVERIFY2(error.isEmpty(), "expected a conversion error");
        QCOMPARE(profile.ChecksumText, checksumText);
    } catch (const AppError &e) {
        QCOMPARE(e.message(), error);
        QCOMPARE(profile.ChecksumText, QByteArray("AA"));
    }
}

void TestSwitchCommand::toIntConversion_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("decimal") << QByteArray("12") << true << 12;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::newRow("leading blanks") << QByteArray("  12") << true << 12;
    QTest::newRow("plus") << QByteArray("+12") << true << 12;
    QTest::newRow("minus") << QByteArray("-12") << true << -12;
    QTest::newRow("dollar hex") << QByteArray("$1F") << true << 31;
    QTest::newRow("x hex") << QByteArray("x1f") << true << 31;
    QTest::newRow("X hex") << QByteArray("X1F") << true << 31;
    QTest::newRow("0x hex") << QByteArray("0x1F") << true << 31;
    QTest::newRow("0X hex") << QByteArray("0X1f") << true << 31;
    QTest::newRow("blank, sign, hex") << QByteArray(" -0x10") << true << -16;
    QTest::newRow("largest") << QByteArray("2147483647") << true << INT_MAX;
    QTest::newRow("smallest") << QByteArray("-2147483648") << true << INT_MIN;
    QTest::newRow("hex all ones") << QByteArray("$FFFFFFFF") << true << -1;
    QTest::newRow("hex top bit") << QByteArray("$80000000") << true << INT_MIN;
    QTest::newRow("negative hex top bit") << QByteArray("-$80000000") << true << INT_MIN;

    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("blanks only") << QByteArray("  ") << false << 0;
    QTest::newRow("sign only") << QByteArray("-") << false << 0;
    QTest::newRow("prefix only") << QByteArray("$") << false << 0;
    QTest::newRow("0x only") << QByteArray("0x") << false << 0;
    QTest::newRow("trailing blank") << QByteArray("12 ") << false << 0;
    QTest::newRow("inner blank") << QByteArray("1 2") << false << 0;
    QTest::newRow("trailing letter") << QByteArray("12a") << false << 0;
    QTest::newRow("hex without prefix") << QByteArray("1F") << false << 0;
    QTest::newRow("tab is no blank") << QByteArray("\t12") << false << 0;
    QTest::newRow("double sign") << QByteArray("+-1") << false << 0;
    QTest::newRow("sign after prefix") << QByteArray("0x-1") << false << 0;
    QTest::newRow("exponent") << QByteArray("1e3") << false << 0;
    QTest::newRow("embedded NUL") << QByteArray("1\0"
                                                "2",
                                                3)
                                  << false << 0;
    QTest::newRow("above int") << QByteArray("2147483648") << false << 0;
    QTest::newRow("below int") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("many digits") << QByteArray("99999999999999999999999") << false << 0;
    QTest::newRow("hex above 32 bits") << QByteArray("$100000000") << false << 0;
    QTest::newRow("negative hex below int") << QByteArray("-$80000001") << false << 0;
    QTest::newRow("full-width digits") << QByteArray("\xA3\xB1\xA3\xB2") << false << 0;
}

void TestSwitchCommand::toIntConversion()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);

    try {
        const int converted = toInt(text);
        QVERIFY2(valid, "expected a conversion error");
        QCOMPARE(converted, value);
    } catch (const AppError &e) {
        QVERIFY2(!valid, qPrintable(e.message()));
        QCOMPARE(e.message(), Messages::notAnInteger(text));
    }
}

void TestSwitchCommand::numberFormats_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("decimal");

    QTest::newRow("zero") << qint64(0) << QByteArray("00") << QByteArray("0");
    QTest::newRow("fifteen") << qint64(15) << QByteArray("0F") << QByteArray("15");
    QTest::newRow("byte") << qint64(255) << QByteArray("FF") << QByteArray("255");
    QTest::newRow("three digits") << qint64(256) << QByteArray("100") << QByteArray("256");
    QTest::newRow("minus one") << qint64(-1) << QByteArray("FFFFFFFF") << QByteArray("-1");
    QTest::newRow("minus 256") << qint64(-256) << QByteArray("FFFFFF00") << QByteArray("-256");
    QTest::newRow("int minimum") << qint64(INT_MIN) << QByteArray("80000000")
                                 << QByteArray("-2147483648");
}

void TestSwitchCommand::numberFormats()
{
    QFETCH(qint64, value);
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, decimal);
    QCOMPARE(hex2(value), hex);
    QCOMPARE(dec(value), decimal);
}

void TestSwitchCommand::concurrentBuildsOnOneProfile()
{
    // The block-switch worker and a scene recall build for the HD profile at the same time;
    // each command must be the one its own channels give, never a mix of the two.
    MatrixProfile profile(MatrixProfile::Kind::HD);
    fillTemplate(profile, defaultSlots, 3, 5, "0F", false, true);
    profile.UseTemplate = true;

    constexpr int rounds = 20000;
    auto builder = [&profile](int firstInput, int *mismatches) {
        for (int i = 0; i < rounds; ++i) {
            const int input = firstInput + i % 100;
            const int output = 1 + i % 256;
            const SwitchCommand built
                = BuildSwitchCommand(profile, QByteArray::number(input), output);
            const int sum = 0xF2 + input + 0x22 + output + 0x01;
            const QByteArray expected
                = "F200" + hex2(input) + "22" + hex2(output) + "0001" + hex2(sum % 256);
            if (built.text != expected || built.bytes != HexTextToStr(expected))
                ++*mismatches;
        }
    };
    int mismatchesA = 0;
    int mismatchesB = 0;
    std::unique_ptr<QThread> a(QThread::create(builder, 1, &mismatchesA));
    std::unique_ptr<QThread> b(QThread::create(builder, 101, &mismatchesB));
    a->start();
    b->start();
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
    QCOMPARE(mismatchesA, 0);
    QCOMPARE(mismatchesB, 0);
}

QTEST_APPLESS_MAIN(TestSwitchCommand)
#include "tst_switchcommand.moc"
