/*
 * Builds small settings files from GBK bytes, loads them into a MatrixProfile and checks the
 * resulting fields. Loading takes two separate calls: the tests use LoadModeLetter for ModeLetter
 * and LoadProfile for the other fields. Column, row and interval fields are positions in the lists
 * of ProfileLists, not sizes or times, and the column range depends on the profile's kind. Values
 * that can't be used are corrected in the profile, while the file stays as it was.
 */
#include "FixtureFiles.h"
#include "Gbk.h"
#include "IniFile.h"
#include "MatrixProfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Loading a profile from its file: first-run defaults, the stored values, and the corrections
// of values the grid could not use.
class TestMatrixProfile final : public QObject
{
    Q_OBJECT

private slots:
    void firstRunDefaults_data();
    void firstRunDefaults();
    void storedValuesRead();
    void indexCorrected_data();
    void indexCorrected();
    void inputCount_data();
    void inputCount();
    void modeLetter_data();
    void modeLetter();

private:
    QString fileWith(const QByteArray &bytes) { return m_files.withBytes(bytes); }
    FixtureFiles m_files;
};

void TestMatrixProfile::firstRunDefaults_data()
{
    QTest::addColumn<MatrixProfile::Kind>("kind");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    // The numbers are the sizes shown in the lists, not indexes. For SD, 8 columns is index 7.
    QTest::newRow("SD 8 x 8") << MatrixProfile::Kind::SD << 8 << 8;
    QTest::newRow("HD 2 x 2") << MatrixProfile::Kind::HD << 2 << 2;
}

void TestMatrixProfile::firstRunDefaults()
{
    QFETCH(MatrixProfile::Kind, kind);
    QFETCH(int, columns);
    QFETCH(int, rows);
    const IniFile file(m_files.pathOf(QStringLiteral("missing")));
    MatrixProfile p(kind);
    // Values that differ from the defaults, so the test sees each one being set.
    p.ColumnIndex = p.RowIndex = 9;
    p.InputCount = "8";
    p.IntervalIndex = 0;
    p.InputPos = p.OutputPos = 7;
    p.Conv15 = "3135";
    p.ZeroIsOne = true;
    p.UseChecksum = false;
    p.UseTemplate = true;
    p.ModeLetter = "A";
    // One low and one high slot are filled here; the loops below then require every slot to be
    // empty, so a load that resets only part of an array fails.
    p.StrCodes[0] = p.StrCodes[9] = "FF";
    p.RouteRecord[0] = p.RouteRecord[255] = "3";

    LoadProfile(file, p);
    LoadModeLetter(file, p);

    // Going through the list turns the index back into the size the row names, so the check
    // doesn't depend on where each kind's list starts.
    QCOMPARE(ProfileLists::columnItems(kind).at(p.ColumnIndex).toInt(), columns);
    QCOMPARE(ProfileLists::rowItems(kind).at(p.RowIndex).toInt(), rows);
    QCOMPARE(p.InputCount, QByteArray("24"));
    QCOMPARE(ProfileLists::intervalItems().at(p.IntervalIndex), QStringLiteral("100"));
    QCOMPARE(p.InputPos, 2);
    QCOMPARE(p.OutputPos, 4);
    QCOMPARE(p.Conv15, QByteArray("0F"));
    QCOMPARE(p.ZeroIsOne, false);
    QCOMPARE(p.UseChecksum, true);
    QCOMPARE(p.UseTemplate, false);
    QCOMPARE(p.ModeLetter, QByteArray("V"));
    for (const QByteArray &slot : p.StrCodes)
        QVERIFY(slot.isEmpty());
    for (const QByteArray &route : p.RouteRecord)
        QVERIFY(route.isEmpty());
    // Loading must not create the file, even though all values came from defaults.
    QVERIFY(!QFile::exists(file.path()));
}

void TestMatrixProfile::storedValuesRead()
{
    // Numbers in key names start at 1 and array slots at 0: StrCode10 goes to slot 9 and 输出256 to
    // slot 255. Two flags are stored in unusual forms on purpose: "0x0" is a hexadecimal zero and
    // reads as false, "7" is nonzero and reads as true.
    const QByteArray text = gbk("[行列设置]\r\n行=14\r\n列=0\r\n输入=56\r\n切换间隔时间=12\r\n"
                                "[代码格式设置]\r\n输入位于=3\r\n输出位于=5\r\n"
                                "转换形式-15转为=3135\r\n0为1=1\r\n校验和=0x0\r\n"
                                "是否使用第三方控制协议=7\r\nStrCode1=A5\r\nStrCode10=5A\r\n"
                                "HKV-Code=3\r\n"
                                "[切换过程记录]\r\n输出1=电脑\r\n输出256=12\r\n");
    const IniFile file(fileWith(text));
    MatrixProfile p(MatrixProfile::Kind::HD);
    LoadProfile(file, p);
    LoadModeLetter(file, p);

    // "行" holds the column index and "列" the row index: 16 columns by 2 rows.
    QCOMPARE(p.ColumnIndex, 14);
    // The base for HD is 2, so index 14 stands for 16 columns.
    QCOMPARE(p.ColumnIndex + p.columnBase(), 16);
    QCOMPARE(p.RowIndex, 0);
    QCOMPARE(p.InputCount, QByteArray("56"));
    QCOMPARE(p.IntervalIndex, 12);
    QCOMPARE(p.InputPos, 3);
    QCOMPARE(p.OutputPos, 5);
    QCOMPARE(p.Conv15, QByteArray("3135"));
    QCOMPARE(p.ZeroIsOne, true);
    QCOMPARE(p.UseChecksum, false);
    QCOMPARE(p.UseTemplate, true);
    QCOMPARE(p.StrCodes[0], QByteArray("A5"));
    QCOMPARE(p.StrCodes[1], QByteArray());
    QCOMPARE(p.StrCodes[9], QByteArray("5A"));
    QCOMPARE(p.ModeLetter, QByteArray("A"));
    QCOMPARE(p.RouteRecord[0], gbk("电脑"));
    QCOMPARE(p.RouteRecord[1], QByteArray());
    QCOMPARE(p.RouteRecord[255], QByteArray("12"));
    // The 输出1 line above belongs to the route record and must not end up among the output names.
    for (const QByteArray &name : p.OutputNames)
        QVERIFY(name.isEmpty());
}

void TestMatrixProfile::indexCorrected_data()
{
    QTest::addColumn<MatrixProfile::Kind>("kind");
    // One text goes into both keys, so each row tests two upper limits at once: 14 for HD or 15
    // for SD columns, and 12 for intervals. That is why "14" is kept as a column index but becomes
    // 12 as an interval index.
    QTest::addColumn<QByteArray>("stored"); // the "行" and "切换间隔时间" value
    QTest::addColumn<int>("columnIndex");
    QTest::addColumn<int>("intervalIndex");
    const auto SD = MatrixProfile::Kind::SD;
    const auto HD = MatrixProfile::Kind::HD;
    QTest::newRow("HD last entry") << HD << QByteArray("14") << 14 << 12;
    QTest::newRow("HD one past the end") << HD << QByteArray("15") << 14 << 12;
    QTest::newRow("SD last entry") << SD << QByteArray("15") << 15 << 12;
    QTest::newRow("SD one past the end") << SD << QByteArray("16") << 15 << 12;
    // The largest 32-bit int, written in hexadecimal. Had it not been read as a number, the
    // interval would be the default 2 instead of 12.
    QTest::newRow("far past the end") << HD << QByteArray("0x7FFFFFFF") << 14 << 12;
    QTest::newRow("below zero") << SD << QByteArray("-1") << 0 << 0;
    // Numbers out of range move to the nearest end, but text that is no number gives the default,
    // here 7 (8 columns) and 2 (interval "100").
    QTest::newRow("not a number gives the default") << SD << QByteArray("x") << 7 << 2;
}

void TestMatrixProfile::indexCorrected()
{
    QFETCH(MatrixProfile::Kind, kind);
    QFETCH(QByteArray, stored);
    QFETCH(int, columnIndex);
    QFETCH(int, intervalIndex);
    // Only the section and key names need GBK encoding. The stored value is added as raw bytes, so
    // the file holds exactly what the row gives.
    const QByteArray text
        = gbk("[行列设置]\r\n行=") + stored + gbk("\r\n切换间隔时间=") + stored + "\r\n";
    const IniFile file(fileWith(text));
    MatrixProfile p(kind);
    LoadProfile(file, p);
    QCOMPARE(p.ColumnIndex, columnIndex);
    QCOMPARE(p.IntervalIndex, intervalIndex);
    // The correction is made in memory only.
    QFile f(file.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), text);
}

void TestMatrixProfile::inputCount_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("loaded");
    // What parseInputCount returns: the number from 1 to 256, or 0 for refused text. Wherever it
    // is 0, the loaded profile must hold "24".
    QTest::addColumn<int>("number");
    QTest::newRow("list entry") << QByteArray("8") << QByteArray("8") << 8;
    QTest::newRow("typed, not in the list") << QByteArray("100") << QByteArray("100") << 100;
    QTest::newRow("lowest") << QByteArray("1") << QByteArray("1") << 1;
    QTest::newRow("highest") << QByteArray("256") << QByteArray("256") << 256;
    QTest::newRow("zero") << QByteArray("0") << QByteArray("24") << 0;
    QTest::newRow("past 256") << QByteArray("257") << QByteArray("24") << 0;
    QTest::newRow("huge") << QByteArray("99999999999") << QByteArray("24") << 0;
    QTest::newRow("empty") << QByteArray("") << QByteArray("24") << 0;
    // The whole text has to be digits: "1a" is not read as 1, nor "8." as 8.
    QTest::newRow("letters") << QByteArray("1a") << QByteArray("24") << 0;
    QTest::newRow("decimal point") << QByteArray("8.") << QByteArray("24") << 0;
    QTest::newRow("negative") << QByteArray("-8") << QByteArray("24") << 0;
}

void TestMatrixProfile::inputCount()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, loaded);
    QFETCH(int, number);
    // Checks the parser by itself first, so a failure here is told apart from one in reading the
    // file.
    QCOMPARE(parseInputCount(stored), number);
    const IniFile file(fileWith(gbk("[行列设置]\r\n输入=") + stored + "\r\n"));
    MatrixProfile p(MatrixProfile::Kind::SD);
    LoadProfile(file, p);
    QCOMPARE(p.InputCount, loaded);
}

void TestMatrixProfile::modeLetter_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("letter");
    QTest::newRow("1") << QByteArray("HKV-Code=1") << QByteArray("B");
    QTest::newRow("2") << QByteArray("HKV-Code=2") << QByteArray("V");
    QTest::newRow("3") << QByteArray("HKV-Code=3") << QByteArray("A");
    // A readable number other than 1, 2 or 3 gives an empty letter, unlike a missing or unreadable
    // value, which counts as 2 and gives "V".
    QTest::newRow("4 leaves it empty") << QByteArray("HKV-Code=4") << QByteArray();
    QTest::newRow("0 leaves it empty") << QByteArray("HKV-Code=0") << QByteArray();
    QTest::newRow("missing reads 2") << QByteArray() << QByteArray("V");
    // The file stores a number, not the letter, so "B" is unreadable and gives "V", not "B".
    QTest::newRow("unreadable reads 2") << QByteArray("HKV-Code=B") << QByteArray("V");
}

void TestMatrixProfile::modeLetter()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, letter);
    const IniFile file(fileWith(gbk("[代码格式设置]\r\n") + line + "\r\n"));
    MatrixProfile p(MatrixProfile::Kind::HD);
    // No row expects "?", so the rows with an empty letter prove that the load clears the field
    // and doesn't just skip it.
    p.ModeLetter = "?";
    LoadModeLetter(file, p);
    QCOMPARE(p.ModeLetter, letter);
}

QTEST_GUILESS_MAIN(TestMatrixProfile)
#include "tst_matrixprofile.moc"
