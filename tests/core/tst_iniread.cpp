/*
 * Checks how IniFile finds sections and keys, cleans and converts values, and copes with odd or
 * damaged files. Each _data method fills a table, and Qt Test runs the test of the matching name
 * once per row; that test puts the bytes in a file through m_files and opens an IniFile on it.
 * Strings are compared as GBK bytes, whatever the encoding of the file. Two of the tests also
 * write, to show that writing finds the same sections as reading.
 */
#include "FixtureFiles.h"
#include "Gbk.h"
#include "IniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Reading: the private-profile rules on GBK bytes and the program's number rule.
class TestIniRead final : public QObject
{
    Q_OBJECT

private slots:
    void readString_data();
    void readString();
    void unicodeFiles_data();
    void unicodeFiles();
    void secondMarkIsText_data();
    void secondMarkIsText();
    void missingFile();
    void parseInteger_data();
    void parseInteger();
    void readBool_data();
    void readBool();
    void hostileFiles_data();
    void hostileFiles();
    void largeFileReadsQuickly();

private:
    QString fileWith(const QByteArray &bytes) { return m_files.withBytes(bytes); }
    FixtureFiles m_files;
};

// Many rows hold a decoy such as k=0 or k=2 where a wrong rule would find it, so the result shows
// which line was taken. The default "<def>" tells a key that was not found from one with an empty
// value.
void TestIniRead::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("expected"); // the default is "<def>"

    const QString a = QStringLiteral("a");
    const QString k = QStringLiteral("k");
    QTest::newRow("crlf") << QByteArray("[a]\r\nk=1\r\n") << a << k << QByteArray("1");
    QTest::newRow("lf") << QByteArray("[x]\nk=0\n[a]\nk=1\n") << a << k << QByteArray("1");
    QTest::newRow("lone cr") << QByteArray("[x]\rk=0\r[a]\rk=1") << a << k << QByteArray("1");
    // The CR after each LF must not keep the next line from being read as a header or a key.
    QTest::newRow("lf cr") << QByteArray("[x]\n\rk=0\n\r[a]\n\rk=1\n\r") << a << k
                           << QByteArray("1");
    // The name runs to the last bracket of the line: "[a]b]junk" names the section "a]b", and
    // "junk" is dropped.
    QTest::newRow("header to last bracket")
        << QByteArray("[a]b]junk\r\nk=1\r\n") << QStringLiteral("a]b") << k << QByteArray("1");
    QTest::newRow("text after bracket ignored")
        << QByteArray("[a] ; note\r\nk=1\r\n") << a << k << QByteArray("1");
    // "[S" has no closing bracket, so section a stays open and k is still found in it.
    QTest::newRow("unclosed is no header")
        << QByteArray("[a]\r\n[S\r\nk=1\r\n") << a << k << QByteArray("1");
    QTest::newRow("blanks around header name")
        << QByteArray("  [ a\t]\r\nk=1\r\n") << a << k << QByteArray("1");
    // Both lines with "[a]" inside belong to x, and so does k=2. Only the bracket at a line start
    // opens section a, where k is 1.
    QTest::newRow("bracket inside a line is no header")
        << QByteArray("[x]\r\nk=0 [a]\r\nj=[ [a]\r\nk=2\r\n[a]\r\nk=1\r\n") << a << k
        << QByteArray("1");
    QTest::newRow("blanks before a header after a line end")
        << QByteArray("[x]\nk=0\n \t[a]\nk=1\n") << a << k << QByteArray("1");
    // B0 5B is one GBK character whose trail byte is '[': the line does not open a section.
    QTest::newRow("gbk trail byte bracket is no header")
        << QByteArray("[x]\r\n\xB0[a]\r\nk=0\r\n[a]\r\nk=1\r\n") << a << k << QByteArray("1");
    QTest::newRow("before first header is no section")
        << QByteArray("k=0\r\n[a]\r\nk=1\r\n") << a << k << QByteArray("1");
    QTest::newRow("key before any header not found")
        << QByteArray("k=0\r\n[b]\r\n") << a << k << QByteArray("<def>");
    QTest::newRow("split at first equals")
        << QByteArray("[a]\r\nk=a=b\r\n") << a << k << QByteArray("a=b");
    // An empty name can be asked for like any other; it matches the line that begins with the
    // equals sign.
    QTest::newRow("empty key name")
        << QByteArray("[a]\r\n=v\r\n") << a << QString() << QByteArray("v");
    // The bare "k" is passed over and the search goes on to the next line.
    QTest::newRow("line without equals is no key")
        << QByteArray("[a]\r\nk\r\nk=1\r\n") << a << k << QByteArray("1");
    QTest::newRow("no inline comment")
        << QByteArray("[a]\r\nk=v ;x\r\n") << a << k << QByteArray("v ;x");
    QTest::newRow("hash is text") << QByteArray("[a]\r\n#k=1\r\nk=2\r\n") << a
                                  << QStringLiteral("#k") << QByteArray("1");
    QTest::newRow("ascii case folded") << QByteArray("[SeC]\r\nKeY=1\r\n") << QStringLiteral("sEc")
                                       << QStringLiteral("kEy") << QByteArray("1");
    // B0 41 and B0 61 are two different GBK characters, not one letter in two cases.
    QTest::newRow("gbk trail byte not folded")
        << QByteArray("[a]\r\n\xB0\x41=upper\r\n\xB0\x61=lower\r\n") << a << Gbk::decode("\xB0\x61")
        << QByteArray("lower");
    QTest::newRow("gbk names") << gbk("[行列设置]\r\n行=14\r\n列=0\r\n")
                               << QStringLiteral("行列设置") << QStringLiteral("列")
                               << QByteArray("0");
    // Blanks are trimmed from the names the caller passes, not just from those in the file.
    QTest::newRow("blanks around asked names")
        << QByteArray("[a]\r\nk=1\r\n") << QStringLiteral(" a\t") << QStringLiteral("\tk ")
        << QByteArray("1");
    QTest::newRow("blanks around stored key")
        << QByteArray("[a]\r\n \t k \t=1\r\n") << a << k << QByteArray("1");
    // "[A]" is the same name as "[a]" but comes second. The search ends with the first section,
    // which has no k, so the default is returned rather than 2.
    QTest::newRow("first section wins")
        << QByteArray("[a]\r\nx=1\r\n[A]\r\nk=2\r\n") << a << k << QByteArray("<def>");
    QTest::newRow("first key wins")
        << QByteArray("[a]\r\nk=1\r\nK=2\r\n") << a << k << QByteArray("1");
    // Space, tab, vertical tab and form feed go from both ends, while the space between v and w
    // stays.
    QTest::newRow("blanks trimmed")
        << QByteArray("[a]\r\nk= \t\v\fv w \t\v\f\r\n") << a << k << QByteArray("v w");
    // A1 A1 is the full-width space in GBK. It is a character of the value, not a blank to trim.
    QTest::newRow("full-width space kept") << QByteArray("[a]\r\nk=\xA1\xA1v\xA1\xA1\r\n") << a << k
                                           << QByteArray("\xA1\xA1v\xA1\xA1");
    QTest::newRow("double quotes")
        << QByteArray("[a]\r\nk= \"x y\" \r\n") << a << k << QByteArray("x y");
    QTest::newRow("single quotes") << QByteArray("[a]\r\nk='x'\r\n") << a << k << QByteArray("x");
    // One pair is removed and no more, so two quotes on each side leave one on each side.
    QTest::newRow("quotes once") << QByteArray("[a]\r\nk=\"\"x\"\"\r\n") << a << k
                                 << QByteArray("\"x\"");
    QTest::newRow("mixed quotes stay")
        << QByteArray("[a]\r\nk=\"x'\r\n") << a << k << QByteArray("\"x'");
    QTest::newRow("closing quote only")
        << QByteArray("[a]\r\nk=x\"\r\n") << a << k << QByteArray("x\"");
    // A single character cannot be both the opening and the closing quote, so it stays.
    QTest::newRow("lone quote") << QByteArray("[a]\r\nk=\"\r\n") << a << k << QByteArray("\"");
    QTest::newRow("empty quotes") << QByteArray("[a]\r\nk=\"\"\r\n") << a << k << QByteArray("");
    // A key with nothing after the equals sign exists, so its value is empty and the default is
    // not used.
    QTest::newRow("empty value not default")
        << QByteArray("[a]\r\nk=\r\n") << a << k << QByteArray("");
    QTest::newRow("missing key") << QByteArray("[a]\r\nj=1\r\n") << a << k << QByteArray("<def>");
    QTest::newRow("missing section")
        << QByteArray("[b]\r\nk=1\r\n") << a << k << QByteArray("<def>");
    QTest::newRow("empty file") << QByteArray() << a << k << QByteArray("<def>");

    // Longer than the 2047 bytes at which a value is cut.
    const QByteArray ascii(3000, 'x');
    QTest::newRow("cut at 2047") << QByteArray("[a]\r\nk=" + ascii + "\r\n") << a << k
                                 << ascii.left(2047);
    // 2046 ASCII bytes, then a two-byte character that would straddle the limit.
    const QByteArray straddle = QByteArray(2046, 'x') + "\xD0\xD0" + "tail";
    // 2046 + 2 = 2048 is one byte too many, so the whole character is left out and the value ends
    // at 2046 bytes.
    QTest::newRow("cut before gbk character")
        << QByteArray("[a]\r\nk=" + straddle) << a << k << QByteArray(2046, 'x');
    // 2045 + 2 = 2047 just reaches the limit, so both bytes are kept and "tail" is cut off.
    const QByteArray fits = QByteArray(2045, 'x') + "\xD0\xD0" + "tail";
    QTest::newRow("gbk character that fits kept")
        << QByteArray("[a]\r\nk=" + fits) << a << k << fits.left(2047);
    // The quotes must go before the cut. In the other order the closing quote would be cut away,
    // and the opening one would stay with one x fewer.
    QTest::newRow("cut after quotes removed")
        << QByteArray("[a]\r\nk=\"" + ascii + "\"\r\n") << a << k << ascii.left(2047);
    // The lengths 12 and 3 are given because a QByteArray made from a plain C string would end at
    // the NUL.
    QTest::newRow("nul bytes are text")
        << QByteArray("[a]\r\nk=x\0y\r\n", 12) << a << k << QByteArray("x\0y", 3);
}

void TestIniRead::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, expected);
    const IniFile ini(fileWith(content));
    QCOMPARE(ini.ReadString(section, key, "<def>"), expected);
}

// The same text in three encodings, each with its byte-order mark in front.
void TestIniRead::unicodeFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    const QString text = QStringLiteral("[输出名称设置]\r\nOUTPUT1=电脑\r\n");
    QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF" + text.toUtf8());
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    // Each UTF-16 unit is split by hand, so the bytes do not depend on the machine: U+7535 becomes
    // 35 75 in little-endian and 75 35 in big-endian order.
    for (const QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    QTest::newRow("utf-16 le") << le;
    QTest::newRow("utf-16 be") << be;
}

void TestIniRead::unicodeFiles()
{
    QFETCH(QByteArray, content);
    // The value comes back as GBK bytes although the file holds UTF-8 or UTF-16.
    const IniFile ini(fileWith(content));
    QCOMPARE(ini.ReadString(QStringLiteral("输出名称设置"), QStringLiteral("OUTPUT1"), "?"),
             gbk("电脑"));
}

void TestIniRead::secondMarkIsText_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray utf8Mark("\xEF\xBB\xBF");
    QTest::newRow("utf-8, at the start") << QByteArray(utf8Mark + utf8Mark + "[a]\r\nk=1\r\n");
    // Here the second mark stands before a later header, which must lose its meaning just as one
    // at the start does.
    QTest::newRow("utf-8, on a later line")
        << QByteArray(utf8Mark + "[b]\r\nx=1\r\n" + utf8Mark + "[a]\r\nk=1\r\n");
    QByteArray le("\xFF\xFE\xFF\xFE");
    // Widens ASCII to little-endian UTF-16 by adding a zero byte after each character.
    for (const char c : QByteArray("[a]\r\nk=1\r\n"))
        le += QByteArray(1, c) + '\0';
    QTest::newRow("utf-16 le, at the start") << le;
}

// A byte-order mark after the file's own is a character: the line it starts is no header, so
// the keys behind it belong to no section, for reads and writes alike.
void TestIniRead::secondMarkIsText()
{
    QFETCH(QByteArray, content);
    const QString path = fileWith(content);
    IniFile ini(path);
    QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"), QByteArray("?"));
    // No section a exists for the reader, so the write has to add one. If it took the marked line
    // for a header, it would put the key there and the next read would miss it.
    ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), "2");
    QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "?"), QByteArray("2"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The new section goes after everything that was there, which keeps its bytes.
    QVERIFY(f.readAll().startsWith(content));
}

void TestIniRead::missingFile()
{
    const IniFile ini(m_files.pathOf(QStringLiteral("none")));
    QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), "d"), QByteArray("d"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("k"), 7), 7);
    // Reading with defaults must not create the file.
    QVERIFY(!QFile::exists(ini.path()));
    // A folder where the file should be reads as a missing file.
    const IniFile folder(m_files.folder());
    QCOMPARE(folder.ReadString(QStringLiteral("a"), QStringLiteral("k"), "d"), QByteArray("d"));
}

// The value column counts only in rows marked valid; the others carry a 0 that is not compared.
void TestIniRead::parseInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << QByteArray("42") << true << 42;
    QTest::newRow("plus") << QByteArray("+5") << true << 5;
    QTest::newRow("minus") << QByteArray("-5") << true << -5;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::newRow("int max") << QByteArray("2147483647") << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit in an int, and the minus sign is
    // applied only after the literal is read.
    QTest::newRow("int min") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
    QTest::newRow("past int max") << QByteArray("2147483648") << false << 0;
    QTest::newRow("far past int") << QByteArray("99999999999999999999999") << false << 0;
    QTest::newRow("hex lower") << QByteArray("0x1a") << true << 26;
    QTest::newRow("hex upper prefix") << QByteArray("0X1A") << true << 26;
    QTest::newRow("hex zero") << QByteArray("0x0") << true << 0;
    // Hex may use all 32 bits and is taken as a bit pattern, so this is -1, although the decimal
    // 2147483648 is already out of range.
    QTest::newRow("hex 32 bits") << QByteArray("0xFFFFFFFF") << true << -1;
    QTest::newRow("hex past 32 bits") << QByteArray("0x100000000") << false << 0;
    QTest::newRow("hex prefix only") << QByteArray("0x") << false << 0;
    QTest::newRow("hex junk") << QByteArray("0x1g") << false << 0;
    // A sign is accepted before decimal digits but not before the hex prefix.
    QTest::newRow("signed hex") << QByteArray("-0x5") << false << 0;
    // The whole text must be a number; the leading 12 is not used on its own.
    QTest::newRow("trailing letters") << QByteArray("12abc") << false << 0;
    QTest::newRow("word") << QByteArray("yes") << false << 0;
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("sign only") << QByteArray("-") << false << 0;
    QTest::newRow("inner blank") << QByteArray("1 2") << false << 0;
    QTest::newRow("decimal point") << QByteArray("1.0") << false << 0;
}

void TestIniRead::parseInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    // No row expects 12345, so a parser that reports success without storing a value is caught.
    int result = 12345;
    QCOMPARE(IniFile::parseInteger(text, &result), valid);
    if (valid)
        QCOMPARE(result, value);
    // Through the file the stored text is trimmed first and a failure gives the default.
    const IniFile ini(fileWith("[a]\r\nk= " + text + " \r\n"));
    // No valid row has the value -77, so a default returned in place of a parsed number shows up.
    QCOMPARE(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("k"), -77), valid ? value : -77);
}

// Rows with a valid number use the opposite of the expected result as the default, so falling back
// to the default would fail the test.
void TestIniRead::readBool_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    // The text ends right after the equals sign, so each value appended to it is the last line of
    // the file and has no line end.
    const QByteArray head = gbk("[代码格式设置]\r\n校验和=");
    QTest::newRow("0x0 is false") << QByteArray(head + "0x0") << true << false;
    QTest::newRow("7 is true") << QByteArray(head + "7") << false << true;
    QTest::newRow("-1 is true") << QByteArray(head + "-1") << false << true;
    QTest::newRow("0 is false") << QByteArray(head + "0") << true << false;
    QTest::newRow("yes gives default true") << QByteArray(head + "yes") << true << true;
    QTest::newRow("yes gives default false") << QByteArray(head + "yes") << false << false;
    // Unlike ReadString, which returns the empty value itself, ReadBool uses the default here,
    // since empty text is not a number.
    QTest::newRow("empty gives default") << QByteArray(head) << true << true;
    QTest::newRow("missing gives default") << gbk("[代码格式设置]\r\n") << true << true;
}

void TestIniRead::readBool()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    const IniFile ini(fileWith(content));
    QCOMPARE(ini.ReadBool(QStringLiteral("代码格式设置"), QStringLiteral("校验和"), defaultValue),
             expected);
}

// Each file hides one readable entry, k in section z, among content that is huge or malformed. In
// most rows it comes last, so the reader has to get through all the rest first.
void TestIniRead::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected"); // value of [z] k

    QByteArray junk(1 << 20, Qt::Uninitialized);
    // The fixed seed gives the same junk on every run, so a failure can be repeated.
    QRandomGenerator rng(20261230);
    for (char &c : junk)
        c = char(rng.bounded(256));
    // The line end after the junk puts "[z]" at a line start whatever the last random byte is.
    QTest::newRow("binary junk") << QByteArray(junk + "\r\n[z]\r\nk=end\r\n") << QByteArray("end");
    QTest::newRow("ten megabyte line")
        << QByteArray("[a]\r\nlong=" + QByteArray(10 << 20, 'v') + "\r\n[z]\r\nk=end\r\n")
        << QByteArray("end");
    QByteArray sections;
    // Every section has a key k with its own number, so a lookup that ignores the section name
    // returns a number instead of "end".
    for (int i = 0; i < 10000; ++i)
        sections += "[s" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
    QTest::newRow("ten thousand sections")
        << QByteArray(sections + "[z]\r\nk=end\r\n") << QByteArray("end");
    QByteArray loneCrs;
    for (int i = 0; i < 100000; ++i)
        loneCrs += "k" + QByteArray::number(i) + "=v\r";
    QTest::newRow("a hundred thousand lone CR lines")
        << QByteArray(loneCrs + "[z]\rk=end\r") << QByteArray("end");
    // The long line starts with x, so none of its 100000 brackets is the first thing on a line and
    // none opens a section.
    QTest::newRow("brackets everywhere but at a line start") << QByteArray(
        QByteArray(1 << 20, ' ').replace(0, 1, "x") + QByteArray(100000, '[') + "\n[z]\nk=end\n")
                                                             << QByteArray("end");
    // D0 announces a two-byte character, but the file ends there; the reader must not look past
    // the end for the second byte.
    QTest::newRow("lead byte at the very end")
        << QByteArray("[z]\r\nk=end\r\n\xD0") << QByteArray("end");
    QByteArray odd("\xFF\xFE");
    for (const char c : QByteArray("[z]\nk=end\n"))
        odd += QByteArray(1, c) + '\0';
    // The added x is half of a UTF-16 unit. The complete units before it must still be read.
    QTest::newRow("utf-16 odd length") << QByteArray(odd + 'x') << QByteArray("end");
}

void TestIniRead::hostileFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    IniFile ini(fileWith(content));
    QCOMPARE(ini.ReadString(QStringLiteral("z"), QStringLiteral("k"), "?"), expected);
    // A write into such a file keeps working and reads back.
    ini.WriteString(QStringLiteral("z"), QStringLiteral("k2"), "new");
    QCOMPARE(ini.ReadString(QStringLiteral("z"), QStringLiteral("k2"), "?"), QByteArray("new"));
    // The older key must survive the write beside it.
    QCOMPARE(ini.ReadString(QStringLiteral("z"), QStringLiteral("k"), "?"), expected);
}

// Fills about 1 MiB with numbered sections and asks for a key in the last one, so the search has
// to pass all the others.
void TestIniRead::largeFileReadsQuickly()
{
    QByteArray text;
    // The number makes each section name different, and the loop stops once the text has reached 1
    // MiB.
    for (int i = 0; text.size() < (1 << 20); ++i)
        text += gbk("[输出名称设置") + QByteArray::number(i) + "]\r\nOUTPUT1=" + gbk("电脑")
            + "\r\nOUTPUT2=x\r\n";
    text += "[last]\r\nk=1\r\n";
    const IniFile ini(fileWith(text));
    QElapsedTimer clock;
    // Started after the IniFile is constructed, so the limit covers the lookup and not the making
    // of the file.
    clock.start();
    QCOMPARE(ini.ReadString(QStringLiteral("last"), QStringLiteral("k"), "?"), QByteArray("1"));
    // The aim is well under 100 ms; the bound leaves room for sanitizer and debug builds.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestIniRead)
#include "tst_iniread.moc"
