#include "HexText.h"

#include <QRandomGenerator>
#include <QTest>

class TestHexText final : public QObject
{
    Q_OBJECT

private slots:
    void hexTextToStr_data();
    void hexTextToStr();
    void strToHexText_data();
    void strToHexText();
    void roundTripOfAnyBytes();
};

void TestHexText::hexTextToStr_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("spaced pairs") << QByteArray("F2 00 01 22 02 00 01")
                                  << QByteArray("\xF2\x00\x01\x22\x02\x00\x01", 7);
    QTest::newRow("no separators")
        << QByteArray("F200012202") << QByteArray("\xF2\x00\x01\x22\x02", 5);
    QTest::newRow("odd run ends in one digit") << QByteArray("ABC") << QByteArray("\xAB\x0C");
    QTest::newRow("single digits") << QByteArray("1 2 3") << QByteArray("\x01\x02\x03");
    QTest::newRow("pair then odd run") << QByteArray("12 345") << QByteArray("\x12\x34\x05");
    QTest::newRow("0x prefix is not special") << QByteArray("0x12") << QByteArray("\x00\x12", 2);
    QTest::newRow("letters beyond F") << QByteArray("GG") << QByteArray();
    QTest::newRow("punctuation only") << QByteArray("- ,") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("blanks") << QByteArray("    ") << QByteArray();
    QTest::newRow("trailing non-digits") << QByteArray("12 zz") << QByteArray("\x12");
    QTest::newRow("mixed separators") << QByteArray("1,2>3") << QByteArray("\x01\x02\x03");
    QTest::newRow("case-insensitive") << QByteArray("ab AB aB") << QByteArray("\xAB\xAB\xAB");
    QTest::newRow("lone digit at the end") << QByteArray("12F") << QByteArray("\x12\x0F");
    QTest::newRow("control characters") << QByteArray("\t1\r\n2\x00"
                                                      "3",
                                                      7)
                                        << QByteArray("\x01\x02\x03");
    // GBK bytes of "电脑" are all above 0x7F: none of them is a digit.
    QTest::newRow("Chinese text") << QByteArray("\xB5\xE7"
                                                "1F"
                                                "\xC4\xD4")
                                  << QByteArray("\x1F");
    QTest::newRow("lone digit before separator") << QByteArray("F,F") << QByteArray("\x0F\x0F");
}

void TestHexText::hexTextToStr()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(HexTextToStr(text), bytes);
}

void TestHexText::strToHexText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("ascii letters") << QByteArray("abc") << QByteArray("61 62 63");
    QTest::newRow("carriage return") << QByteArray("\r") << QByteArray("0D");
    QTest::newRow("digits") << QByteArray("15") << QByteArray("31 35");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("extremes") << QByteArray("\x00\xFF\x80\x7F", 4) << QByteArray("00 FF 80 7F");
}

void TestHexText::strToHexText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QCOMPARE(StrToHexText(bytes), text);
}

void TestHexText::roundTripOfAnyBytes()
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QCOMPARE(HexTextToStr(StrToHexText(everyByte)), everyByte);

    // A fixed random start keeps a failure reproducible.
    QRandomGenerator random(20261230u);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(random.bounded(65), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        const QByteArray text = StrToHexText(bytes);
        QCOMPARE(text.size(), bytes.isEmpty() ? 0 : bytes.size() * 3 - 1);
        QCOMPARE(HexTextToStr(text), bytes);
    }
}

QTEST_APPLESS_MAIN(TestHexText)
#include "tst_hextext.moc"
