/*
 * Runs IniFile against real files in temporary folders and compares the bytes left on disk with
 * the expected ones. Raw bytes are compared because line ends, byte order marks and blanks are
 * part of what a write must keep; ReadString serves as a second check. Each slot with a `_data`
 * partner runs once per row of that table. Most tests share one temporary folder, so each uses its
 * own file names and first puts its file, or the absence of it, in a known state. The refused
 * writes get a fresh folder per row, because they check its whole listing.
 */
#include "AppError.h"
#include "FileBytes.h"
#include "Gbk.h"
#include "IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Writing and deleting: where lines go, which bytes stay, and that a refused write changes
// nothing and says so.
class TestIniWrite final : public QObject
{
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void sameValueLeavesFileAlone_data();
    void sameValueLeavesFileAlone();
    void lineBreakInValueIsCut();
    void numbersAndBooleansWritten();
    void deleteInMissingFileCreatesNothing();
    void refusedWrite_data();
    void refusedWrite();

private:
    // Lives as long as the test object, so a file written by one row or test is still there for
    // the next.
    QTemporaryDir m_dir;
};

void TestIniWrite::golden_data()
{
    QTest::addColumn<QString>("name"); // golden/<name>.before (if any) and <name>.after
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");

    // Values stay raw bytes while names become QString, matching the types of the columns above.
    // The order of the stream must match the order of the addColumn calls.
    const auto row = [](const char *title, const char *name, bool remove, const char *section,
                        const char *key, const QByteArray &value) {
        QTest::newRow(title) << QString::fromUtf8(name) << remove << QString::fromUtf8(section)
                             << QString::fromUtf8(key) << value;
    };
    row("existing key replaced in place, LF kept", "replace_lf", false, "a", "K", "new");
    row("names written without blanks, value keeps trailing blanks", "replace_trims_names", false,
        "a", "k", "  new ");
    row("lone CR and LF CR ends kept", "replace_mixed_ends", false, "a", "j", "3");
    row("new key after the section's last line", "append_key", false, "a", "z", "3");
    row("new key goes to the first of two same-named sections", "append_key_first_section", false,
        "a", "m", "5");
    row("new section at the end of a file without a final line end", "new_section_no_final_end",
        false, "b", "k", "v");
    // Delete rows pass an empty value; golden() doesn't use it when remove is true.
    row("delete removes the line", "delete_key", true, "a", "X", {});
    row("delete of the last key keeps the header", "delete_last_key", true, "a", "x", {});
    row("missing file created CRLF without BOM", "created", false, "行列设置", "行", "7");
    row("UTF-8 BOM file keeps its encoding", "utf8_bom_append", false, "行列设置", "列", "5");
    row("UTF-8 BOM file: a line that is not UTF-8 keeps its bytes", "utf8_bom_invalid_line_kept",
        false, "a", "k", "2");
    // The value goes in as GBK bytes although the file is UTF-16, and golden() expects the same
    // GBK bytes back from ReadString. The row therefore covers the conversion in both directions.
    row("UTF-16 LE BOM file keeps its encoding", "utf16le_bom_replace", false, "行列设置", "行",
        Gbk::encode(QStringLiteral("电脑")));
    row("UTF-16 line ending in a lone surrogate does not hide the next key",
        "utf16le_lone_surrogate", false, "a", "k", "2");
    row("UTF-16 BE BOM file keeps its encoding", "utf16be_bom_new_section", false, "输出名称设置",
        "OUTPUT1", Gbk::encode(QStringLiteral("电脑")));
}

void TestIniWrite::golden()
{
    QFETCH(QString, name);
    QFETCH(bool, remove);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, value);

    // GOLDEN_DIR has to be a string literal set by the build, since QStringLiteral takes nothing
    // else.
    const QDir golden(QStringLiteral(GOLDEN_DIR));
    const QString path = m_dir.filePath(name);
    // A row without a .before file, such as "created", must start with no file at all, so
    // leftovers under this name go first.
    QFile::remove(path);
    if (QFile::exists(golden.filePath(name + ".before")))
        QVERIFY(writeFileBytes(path, readFileBytes(golden.filePath(name + ".before"))));

    IniFile ini(path);
    if (remove)
        ini.DeleteKey(section, key);
    else
        ini.WriteString(section, key, value);
    QCOMPARE(readFileBytes(path), readFileBytes(golden.filePath(name + ".after")));
    // Reading drops the outer blanks even where the file keeps some: "  new " is written with its
    // trailing blank and read back as "new".
    if (!remove)
        QCOMPARE(ini.ReadString(section, key, "?"), value.trimmed());
}

void TestIniWrite::sameValueLeavesFileAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("same bytes") << QByteArray("[a]\r\nk=v\r\n") << QByteArray("v");
    // The blanks around the stored "v" don't count as a difference. Writing "v" must not tidy the
    // line to "k=v".
    QTest::newRow("stored with blanks") << QByteArray("[a]\nk = v \n") << QByteArray("v");
    QTest::newRow("key in other case") << QByteArray("[A]\r\nK=v\r\n") << QByteArray("v");
}

void TestIniWrite::sameValueLeavesFileAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, value);
    const QString path = m_dir.filePath(QStringLiteral("same"));
    QVERIFY(writeFileBytes(path, content));
    // A time far in the past exposes a rewrite even when it puts back identical bytes, which the
    // content check alone would miss. Whole seconds also survive file systems that store coarse
    // times.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(946684800); // 2000-01-01
    {
        // setFileTime needs an open file. The inner block closes it again before WriteString runs,
        // so the test's own handle can't disturb the time or the write.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    IniFile(path).WriteString(QStringLiteral("a"), QStringLiteral("k"), value);
    QCOMPARE(readFileBytes(path), content);
    QCOMPARE(QFileInfo(path).lastModified(), old);
}

void TestIniWrite::lineBreakInValueIsCut()
{
    const QString path = m_dir.filePath(QStringLiteral("breaks"));
    QVERIFY(writeFileBytes(path, "[a]\r\nk=old\r\nnext=1\r\n"));
    IniFile ini(path);
    // The value ends at its first CR or LF, so only "one" is stored. Uncut, the rest would become
    // a line of its own and add a second "next" key to the section.
    ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), "one\r\nnext=hijacked");
    // A lone CR cuts as well: "two\rthree" is stored as "two". The key is new, so this covers the
    // append path, while the write above covers replacement.
    ini.WriteString(QStringLiteral("a"), QStringLiteral("m"), "two\rthree");
    QCOMPARE(readFileBytes(path), QByteArray("[a]\r\nk=one\r\nnext=1\r\nm=two\r\n"));
    QCOMPARE(ini.ReadString(QStringLiteral("a"), QStringLiteral("next"), "?"), QByteArray("1"));
}

void TestIniWrite::numbersAndBooleansWritten()
{
    const QString path = m_dir.filePath(QStringLiteral("numbers"));
    // Starting without a file makes the first write create the section header too, which the byte
    // comparison below includes.
    QFile::remove(path);
    IniFile ini(path);
    ini.WriteInteger(QStringLiteral("n"), QStringLiteral("i"), -12);
    ini.WriteBool(QStringLiteral("n"), QStringLiteral("t"), true);
    ini.WriteBool(QStringLiteral("n"), QStringLiteral("f"), false);
    QCOMPARE(readFileBytes(path), QByteArray("[n]\r\ni=-12\r\nt=1\r\nf=0\r\n"));
    // Each default differs from the stored value (0 against -12, false against true, true against
    // false), so a read that fell back to its default would fail here.
    QCOMPARE(ini.ReadInteger(QStringLiteral("n"), QStringLiteral("i"), 0), -12);
    QCOMPARE(ini.ReadBool(QStringLiteral("n"), QStringLiteral("t"), false), true);
    QCOMPARE(ini.ReadBool(QStringLiteral("n"), QStringLiteral("f"), true), false);
}

void TestIniWrite::deleteInMissingFileCreatesNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("never"));
    IniFile(path).DeleteKey(QStringLiteral("a"), QStringLiteral("k"));
    QVERIFY(!QFile::exists(path));
    // Deleting what is not there leaves an existing file alone too.
    QVERIFY(writeFileBytes(path, "[a]\nx=1"));
    IniFile(path).DeleteKey(QStringLiteral("a"), QStringLiteral("k"));
    // The content has no final line end on purpose: a rewrite that completed the last line would
    // show up as an extra byte.
    QCOMPARE(readFileBytes(path), QByteArray("[a]\nx=1"));
}

void TestIniWrite::refusedWrite_data()
{
    // Tests run as root, so permissions refuse nothing; these paths refuse for everyone.
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("remove");
    QTest::newRow("folder missing") << QStringLiteral("no-such-folder/Config") << false;
    QTest::newRow("a path part is a file") << QStringLiteral("plain-file/Config") << false;
    QTest::newRow("a path part is a file, delete") << QStringLiteral("plain-file/Config") << true;
    QTest::newRow("the path is a folder") << QStringLiteral("a-folder") << false;
}

void TestIniWrite::refusedWrite()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, remove);
    // A folder of its own, not m_dir, because the last check lists everything in it and files of
    // other tests would show up there.
    QTemporaryDir dir;
    // Serves two purposes: it blocks the paths that run through it, and it holds a real key "k",
    // so a write or delete that landed in the wrong file would change its bytes.
    const QString plain = dir.filePath(QStringLiteral("plain-file"));
    QVERIFY(writeFileBytes(plain, "[a]\r\nk=1\r\n"));
    QDir(dir.path()).mkpath(QStringLiteral("a-folder"));

    const QString path = dir.filePath(relativePath);
    IniFile ini(path);
    // Stays empty when nothing is thrown, so a write that wrongly succeeds fails the message
    // comparison below.
    QString message;
    try {
        if (remove)
            ini.DeleteKey(QStringLiteral("a"), QStringLiteral("k"));
        else
            ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), "2");
    } catch (const AppError &e) {
        message = e.message();
    }
    if (remove) {
        // Nothing to delete in a file that cannot exist: no error, no change.
        QVERIFY(message.isEmpty());
    } else {
        QCOMPARE(message,
                 QStringLiteral("Unable to write to ")
                     + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    }
    QCOMPARE(readFileBytes(plain), QByteArray("[a]\r\nk=1\r\n"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a-folder"))).isDir());
    // Hidden entries are included so that a temporary file left by a failed write is noticed. The
    // list also shows that the missing folder was not created on the way. entryList sorts by name,
    // hence this order.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("a-folder"), QStringLiteral("plain-file")}));
}

QTEST_GUILESS_MAIN(TestIniWrite)
#include "tst_iniwrite.moc"
