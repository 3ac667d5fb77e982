#include "Gbk.h"

#include <QCryptographicHash>
#include <QTest>

// The GBK codec. Windows builds convert with the system's code page 936, the others with
// ICU; the settings files must come out byte for byte the same either way.
class TestGbk final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bothWays_data();
    void bothWays();
    void unencodable_data();
    void unencodable();
    void notGbk_data();
    void notGbk();
    void wholeTable();
};

void TestGbk::initTestCase()
{
    QVERIFY(Gbk::available());
}

void TestGbk::bothWays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ASCII") << QStringLiteral("Config=1\r\n") << QByteArray("Config=1\r\n");
    QTest::newRow("section name") << QStringLiteral("网络设置")
                                  << QByteArray("\xCD\xF8\xC2\xE7\xC9\xE8\xD6\xC3");
    QTest::newRow("mixed") << QStringLiteral("1>电脑") << QByteArray("1>\xB5\xE7\xC4\xD4");
    QTest::newRow("Latin letter GBK holds") << QStringLiteral("é") << QByteArray("\xA8\xA6");
    QTest::newRow("euro, one byte") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("user-defined area") << QString(QChar(0xE4C6)) << QByteArray("\xA1\x40");
    QByteArray ascii;
    QString asciiText;
    for (int c = 0; c < 0x80; ++c) {
        ascii.append(char(c));
        asciiText.append(QChar(c));
    }
    QTest::newRow("every ASCII character") << asciiText << ascii;
    QTest::newRow("ASCII, then a byte above it")
        << (asciiText + QStringLiteral("€")) << (ascii + '\x80');
    QTest::newRow("NUL inside") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("中"))
                                << QByteArray("a\0\xD6\xD0", 4);
}

void TestGbk::bothWays()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Gbk::encode(text), bytes);
    QCOMPARE(Gbk::decode(bytes), text);
}

void TestGbk::unencodable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("bullet") << QStringLiteral("a•b") << QByteArray("a?b");
    QTest::newRow("emoji, one mark for the pair")
        << QStringLiteral("😀中") << QByteArray("?\xD6\xD0");
    // At the end, where a converter that waits for the second half would drop it.
    QTest::newRow("high surrogate at the end")
        << QString(QStringLiteral("ab") + QChar(0xD800)) << QByteArray("ab?");
    QTest::newRow("low surrogate alone")
        << QString(QChar(0xDC00) + QStringLiteral("a")) << QByteArray("?a");
}

// A character GBK cannot hold is a question mark, never dropped, never a look-alike.
void TestGbk::unencodable()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Gbk::encode(text), bytes);
}

void TestGbk::notGbk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QChar bad = QChar::ReplacementCharacter;
    QTest::newRow("lead byte at the end") << QByteArray("ab\x81") << (QStringLiteral("ab") + bad);
    QTest::newRow("lead byte before a space")
        << QByteArray("\x81 x") << (bad + QStringLiteral(" x"));
    QTest::newRow("lead byte before DEL") << QByteArray("\x81\x7F") << (QString(bad) + QChar(0x7F));
    QTest::newRow("lead byte before a line end")
        << QByteArray("\xD6\r\n") << (bad + QStringLiteral("\r\n"));
}

// Bytes that are not GBK read as U+FFFD, and the bytes after them are read as they are.
void TestGbk::notGbk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Gbk::decode(bytes), text);
}

// Every two-byte code: each one that maps reads as one character and writes back as the same
// two bytes, and the table as a whole is the one the settings files have always been written
// with (the Windows code page 936, user-defined areas included), on every build.
void TestGbk::wholeTable()
{
    int mapped = 0;
    QStringList wrong;
    QCryptographicHash table(QCryptographicHash::Sha256);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char pair[2] = {char(lead), char(trail)};
            const QByteArray bytes(pair, 2);
            const QString text = Gbk::decode(bytes);
            if (text.size() != 1) {
                wrong << QStringLiteral("%1 reads as %2 characters")
                             .arg(QString::fromLatin1(bytes.toHex()))
                             .arg(text.size());
                continue;
            }
            if (text[0] == QChar::ReplacementCharacter)
                continue;
            ++mapped;
            if (Gbk::encode(text) != bytes)
                wrong << QStringLiteral("%1 writes back as %2")
                             .arg(QString::fromLatin1(bytes.toHex()),
                                  QString::fromLatin1(Gbk::encode(text).toHex()));
            const char16_t unit = text[0].unicode();
            table.addData(bytes);
            table.addData(QByteArrayView(reinterpret_cast<const char *>(&unit), 2));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(u'\n')));
    QCOMPARE(mapped, 23940);
    QCOMPARE(table.result().toHex(),
             QByteArray("413f16790af1ff196f0c3a48e09a49c4aeb4f776d19ca9dbe7f8267a9e201be8"));
}

QTEST_GUILESS_MAIN(TestGbk)
#include "tst_gbk.moc"
