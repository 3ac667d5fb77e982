// The settings folder refuses a save: it became read-only, or its disk is full (or nearly, so
// that a new copy of the file is cut short). The program must say "Unable to write to ...",
// go on, and leave every file whole, each value the old or the new one.
#include "AppError.h"
#include "CommandSettingsDialog.h"
#include "DisplayNamesDialog.h"
#include "FileBytes.h"
#include "Gbk.h"
#include "LinkFaultKit.h"
#include "MainWindowFixture.h"
#include "MatrixProfile.h"
#include "MountNamespace.h"
#include "Pty.h"
#include "TestSkip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

enum class Refusal { ReadOnly, DiskFull, AlmostFull };
enum class Operation { Names, Scene, CommandSettings };

QString key(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Expected
{
    QString section;
    QString key;
    QByteArray oldValue;
    QByteArray newValue;
};

constexpr int NameCount = 24; // the HD input count of a first run
constexpr int SceneOutputs = 16;
constexpr int PaddingKeys = 600; // makes the file larger than the room left on a nearly full disk
const QString Padding = QStringLiteral("保留");

QString targetFile(Operation op)
{
    return op == Operation::Scene ? QStringLiteral("Save") : QStringLiteral("ConfigVGA");
}

QList<Expected> expectations(Operation op)
{
    QList<Expected> out;
    switch (op) {
    case Operation::Names:
        for (int n = 1; n <= NameCount; ++n)
            out << Expected {key(Keys::InputNames), Keys::inputName(n),
                             Gbk::encode(QStringLiteral("旧名%1").arg(n)),
                             Gbk::encode(QStringLiteral("新名%1").arg(n))};
        break;
    case Operation::Scene:
        for (int n = 1; n <= SceneOutputs; ++n)
            out << Expected {QStringLiteral("高清场景1"), Keys::routeKey(n),
                             "old" + QByteArray::number(n), "new" + QByteArray::number(n)};
        break;
    case Operation::CommandSettings: {
        const QString code = key(Keys::Code);
        for (int n = 1; n <= 10; ++n)
            out << Expected {code, Keys::strCode(n),
                             QByteArray::number(n, 16).rightJustified(2, '0'),
                             "A" + QByteArray::number(n, 16).toUpper()};
        out << Expected {code, key(Keys::Conv15), "0F", "3135"}
            << Expected {code, key(Keys::InputPos), "2", "5"}
            << Expected {code, key(Keys::OutputPos), "4", "7"}
            << Expected {code, key(Keys::ZeroIsOne), "0", "1"}
            << Expected {code, key(Keys::Checksum), "1", "0"}
            << Expected {code, key(Keys::UseTemplate), "0", "1"};
        break;
    }
    }
    return out;
}

QByteArray paddingValue(int n)
{
    return Gbk::encode(QStringLiteral("一段不会改变的值%1").arg(n));
}

// Everything still reads, in the order of the file, with no value torn or lost.
QString brokenValues(const IniFile &file, const QList<Expected> &expected, bool wantNew)
{
    for (const Expected &e : expected) {
        const QByteArray v = file.ReadString(e.section, e.key, "<missing>");
        if (v != e.newValue && (wantNew || v != e.oldValue))
            return QStringLiteral("%1/%2 = %3").arg(e.section, e.key, Gbk::decode(v));
    }
    for (int n = 1; n <= PaddingKeys; ++n) {
        const QByteArray v = file.ReadString(Padding, QStringLiteral("键%1").arg(n), {});
        if (v != paddingValue(n))
            return QStringLiteral("padding key %1 = %2").arg(n).arg(Gbk::decode(v));
    }
    return {};
}

// A folder of its own in a temporary one, for a mount of the test to cover; gone with the
// object.
class MountTarget final
{
public:
    explicit MountTarget(const QString &name)
        : m_path(m_base.filePath(name))
    {
        m_made = QDir().mkpath(m_path);
    }
    bool isValid() const { return m_made; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }

private:
    QTemporaryDir m_base;
    QString m_path;
    bool m_made = false;
};

// Fills the disk of `filler` to the last page, or leaves one page free: a new copy of a file
// then starts and meets the end of the disk.
bool fillDisk(const QString &filler, bool leaveAPage)
{
    const int fd = ::open(filler.toLocal8Bit().constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    qint64 size = 0;
    while (::write(fd, block.constData(), size_t(block.size())) == block.size())
        size += block.size();
    const bool done = !leaveAPage || ::ftruncate(fd, size - 4096) == 0;
    ::close(fd);
    return done;
}

} // namespace

Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(Operation)

class TestRefusedWrite final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void saveIsRefused_data();
    void saveIsRefused();
    void planSaveIsRefused_data();
    void planSaveIsRefused();
    void stepwiseOperationEnds_data();
    void stepwiseOperationEnds();

private:
    void prepare(MainWindowFixture &app, Operation op);
    void typeNewValues(MainWindowFixture &app, Operation op);
    void perform(MainWindowFixture &app, Operation op);
    QString memoryDisagrees(MainWindowFixture &app, Operation op);
};

void TestRefusedWrite::initTestCase()
{
    if (!MountNamespace::isPrivate())
        VANTRELO_SKIP_ALL("needs a private mount namespace (root, CAP_SYS_ADMIN)");
}

void TestRefusedWrite::prepare(MainWindowFixture &app, Operation op)
{
    IniFile target = app.file(targetFile(op));
    for (const Expected &e : expectations(op))
        target.WriteString(e.section, e.key, e.oldValue);
    QByteArray padding = "[" + Gbk::encode(Padding) + "]\r\n";
    for (int n = 1; n <= PaddingKeys; ++n)
        padding += Gbk::encode(QStringLiteral("键%1=").arg(n)) + paddingValue(n) + "\r\n";
    QFile f(app.path(targetFile(op)));
    QVERIFY(f.open(QIODevice::Append));
    f.write(padding);
    f.close();

    IniFile vga = app.file(QStringLiteral("ConfigVGA"));
    vga.WriteInteger(key(Keys::Layout), key(Keys::Columns), 2); // 4 x 4 cells
    vga.WriteInteger(key(Keys::Layout), key(Keys::Rows), 2);
    if (op == Operation::Scene) {
        for (int n = 1; n <= SceneOutputs; ++n)
            vga.WriteString(key(Keys::RouteRecord), Keys::routeKey(n),
                            "new" + QByteArray::number(n));
    }
}

void TestRefusedWrite::typeNewValues(MainWindowFixture &app, Operation op)
{
    switch (op) {
    case Operation::Names: {
        QDialog *form2 = &app.form().displayNamesDialog();
        form2->show(); // shown without its modal loop, which would hold the test
        form2->findChild<QRadioButton *>(QStringLiteral("RadioButton3"))->click();
        for (int n = 1; n <= NameCount; ++n)
            form2->findChild<QLineEdit *>(QStringLiteral("IE%1").arg(n))
                ->setText(QStringLiteral("新名%1").arg(n));
        break;
    }
    case Operation::Scene:
        app.showTab(3);
        break;
    case Operation::CommandSettings: {
        CommandSettingsDialog *form3 = &app.form().commandSettingsDialog();
        form3->loadFor(MatrixProfile::Kind::HD);
        form3->show();
        for (int n = 1; n <= 10; ++n)
            form3->findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(n))
                ->setText(QStringLiteral("A%1").arg(n, 0, 16).toUpper());
        form3->findChild<QLineEdit *>(QStringLiteral("Edit11"))->setText(QStringLiteral("3135"));
        form3->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentIndex(4);
        form3->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->setCurrentIndex(6);
        form3->findChild<QCheckBox *>(QStringLiteral("ZeroToOne"))->setChecked(true);
        form3->findChild<QCheckBox *>(QStringLiteral("Check"))->setChecked(false);
        form3->findChild<QCheckBox *>(QStringLiteral("CheckCode"))->setChecked(true);
        break;
    }
    }
}

void TestRefusedWrite::perform(MainWindowFixture &app, Operation op)
{
    switch (op) {
    case Operation::Names:
        app.find<QDialog>(QStringLiteral("Form2"))
            ->findChild<QPushButton *>(QStringLiteral("Button1"))
            ->click();
        break;
    case Operation::Scene:
        app.click(QStringLiteral("SaveV1"));
        break;
    case Operation::CommandSettings:
        app.find<QDialog>(QStringLiteral("Form3"))
            ->findChild<QPushButton *>(QStringLiteral("Button1"))
            ->click();
        break;
    }
}

// What the program holds in memory must be what the file holds, whichever value won.
QString TestRefusedWrite::memoryDisagrees(MainWindowFixture &app, Operation op)
{
    const IniFile vga = app.file(QStringLiteral("ConfigVGA"));
    const MatrixProfile &hd = app.form().context().hd;
    if (op == Operation::Names) {
        for (int n = 1; n <= NameCount; ++n) {
            const QByteArray inFile = vga.ReadString(key(Keys::InputNames), Keys::inputName(n), {});
            if (app.form().inputMenuCaption(n) != inFile)
                return QStringLiteral("menu item %1").arg(n);
        }
    }
    if (op == Operation::CommandSettings) {
        const QString code = key(Keys::Code);
        QMutexLocker lock(&hd.mutex);
        for (int n = 1; n <= 10; ++n)
            if (hd.StrCodes[size_t(n - 1)] != vga.ReadString(code, Keys::strCode(n), {}))
                return QStringLiteral("StrCode%1").arg(n);
        if (hd.Conv15 != vga.ReadString(code, key(Keys::Conv15), {})
            || hd.InputPos != vga.ReadInteger(code, key(Keys::InputPos), -1)
            || hd.OutputPos != vga.ReadInteger(code, key(Keys::OutputPos), -1)
            || hd.ZeroIsOne != vga.ReadBool(code, key(Keys::ZeroIsOne), !hd.ZeroIsOne)
            || hd.UseChecksum != vga.ReadBool(code, key(Keys::Checksum), !hd.UseChecksum)
            || hd.UseTemplate != vga.ReadBool(code, key(Keys::UseTemplate), !hd.UseTemplate))
            return QStringLiteral("template fields");
    }
    return {};
}

void TestRefusedWrite::saveIsRefused_data()
{
    QTest::addColumn<Operation>("op");
    QTest::addColumn<Refusal>("refusal");
    const std::pair<const char *, Operation> ops[]
        = {{"names", Operation::Names},
           {"scene", Operation::Scene},
           {"command settings", Operation::CommandSettings}};
    const std::pair<const char *, Refusal> refusals[] = {{"read-only folder", Refusal::ReadOnly},
                                                         {"disk full", Refusal::DiskFull},
                                                         {"disk nearly full", Refusal::AlmostFull}};
    for (const auto &[opName, op] : ops)
        for (const auto &[refusalName, refusal] : refusals)
            QTest::addRow("%s, %s", opName, refusalName) << op << refusal;
}

void TestRefusedWrite::saveIsRefused()
{
    QFETCH(Operation, op);
    QFETCH(Refusal, refusal);

    const MountTarget settings(QStringLiteral("settings"));
    QVERIFY(settings.isValid());
    const QString folder = settings.path();
    MountNamespace::Mount disk;
    MountNamespace::Mount readOnly;
    if (refusal != Refusal::ReadOnly)
        QVERIFY(disk.smallDisk(folder, 1024 * 1024));
    const QString filler = settings.filePath(QStringLiteral("filler"));

    MainWindowFixture app(folder);
    prepare(app, op);
    app.start();
    app.prompts.shown.clear(); // no serial port here
    typeNewValues(app, op);
    if (QTest::currentTestFailed())
        return;

    const QStringList names {QStringLiteral("Config"), QStringLiteral("ConfigVGA"),
                             QStringLiteral("Save")};
    QMap<QString, QByteArray> before;
    QStringList existing;
    for (const QString &n : names) {
        before[n] = app.fileBytes(n);
        if (QFile::exists(app.path(n)))
            existing << n;
    }

    if (refusal == Refusal::ReadOnly) {
        QVERIFY(readOnly.readOnly(folder));
    } else {
        QVERIFY(fillDisk(filler, refusal == Refusal::AlmostFull));
    }

    perform(app, op);
    // The save is committed behind the window: its failure is reported once, when the commit
    // meets the refusal.
    const QString target = QFileInfo(app.path(targetFile(op))).absoluteFilePath();
    QTRY_VERIFY_WITH_TIMEOUT(!app.prompts.errors().isEmpty(), 10000);
    QTest::qWait(200);
    QCOMPARE(app.prompts.errors(), QStringList {Messages::unableToWrite(target)});

    // Whole files, each value old or new, and nothing left behind in the folder.
    for (const QString &n : names)
        if (n != targetFile(op))
            QCOMPARE(app.fileBytes(n), before[n]);
    QString broken = brokenValues(app.file(targetFile(op)), expectations(op), false);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
    // What the window holds went back to the file with it: nothing shows as saved.
    QString disagrees = memoryDisagrees(app, op);
    QVERIFY2(disagrees.isEmpty(), qPrintable(disagrees));
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("filler"));
    QCOMPARE(left, existing);

    // The program goes on: once the folder takes writes again, the same save goes through.
    readOnly.release();
    QFile::remove(filler);
    app.prompts.shown.clear();
    typeNewValues(app, op);
    perform(app, op);
    app.form().flushSettings();
    QCoreApplication::processEvents();
    QVERIFY2(app.prompts.errors().isEmpty(), qPrintable(app.prompts.errors().join('\n')));
    broken = brokenValues(app.file(targetFile(op)), expectations(op), true);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
    disagrees = memoryDisagrees(app, op);
    QVERIFY2(disagrees.isEmpty(), qPrintable(disagrees));
    app.stop();
}

void TestRefusedWrite::planSaveIsRefused_data()
{
    QTest::addColumn<int>("newLines"); // 0: the plan the window starts with
    QTest::addColumn<bool>("leaveAPage");
    QTest::newRow("small plan, disk full") << 0 << false;
    QTest::newRow("large plan, disk full") << 3000 << false;
    QTest::newRow("large plan, disk nearly full") << 3000 << true;
}

// "保存方案" over an existing plan file on a disk that is full: the old plan stays whole.
void TestRefusedWrite::planSaveIsRefused()
{
    QFETCH(int, newLines);
    QFETCH(bool, leaveAPage);
    const MountTarget disk(QStringLiteral("plans"));
    QVERIFY(disk.isValid());
    MountNamespace::Mount small;
    QVERIFY(small.smallDisk(disk.path(), 1024 * 1024));
    const QString planPath = disk.filePath(QStringLiteral("巡检方案.TXT"));
    QByteArray oldPlan;
    for (int n = 1; n <= 2000; ++n)
        oldPlan += QByteArray::number(n) + ",1>" + QByteArray::number(n % 256 + 1) + "\r\n";
    QVERIFY(writeFileBytes(planPath, oldPlan));

    MainWindowFixture app;
    app.start();
    app.prompts.shown.clear();
    app.showTab(2);
    // A large new plan does not fit in the page left free on a nearly full disk.
    QString newPlan;
    for (int n = 1; n <= newLines; ++n)
        newPlan += QStringLiteral("%1,2,3>%2\n").arg(n).arg(n % 256 + 1);
    if (newLines > 0)
        app.find<QPlainTextEdit>(QStringLiteral("Memo1"))->setPlainText(newPlan);
    QVERIFY(fillDisk(disk.filePath(QStringLiteral("filler")), leaveAPage));
    app.prompts.fileAnswer = planPath;
    app.click(QStringLiteral("Button2"));

    QVERIFY(QFile::exists(planPath));
    const QByteArray now = readFileBytes(planPath);
    QVERIFY2(now == oldPlan,
             qPrintable(QStringLiteral("the plan file now holds %1 bytes of %2")
                            .arg(now.size())
                            .arg(oldPlan.size())));
    QCOMPARE(app.prompts.errors(), QStringList {Messages::unableToWrite(planPath)});
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // plan and filler
}

void TestRefusedWrite::stepwiseOperationEnds_data()
{
    QTest::addColumn<bool>("recall"); // else a block switch over the whole grid
    QTest::newRow("block switch") << false;
    QTest::newRow("scene recall") << true;
}

// The route record of a block switch or a recall is committed behind the window. When the
// folder turns read-only in the middle, the failure is reported once, the operation ends at its
// next step, and memory, file and grid agree on the route record the disk holds.
void TestRefusedWrite::stepwiseOperationEnds()
{
    QFETCH(bool, recall);
    using namespace LinkFaultKit;
    Pty pty;
    QVERIFY(pty.isValid());
    const MountTarget settings(QStringLiteral("settings"));
    QVERIFY(settings.isValid());
    const QString folder = settings.path();
    MainWindowFixture app(folder);
    prepareFolder(app, pty.slavePath());
    IniFile save(app.path(QStringLiteral("Save")));
    for (int n = 1; n <= Outputs; ++n)
        save.WriteString(QStringLiteral("高清场景1"), Keys::routeKey(n), "7");
    app.start();
    pty.releaseSlave();
    app.prompts.shown.clear();
    const QByteArray input = recall ? "7" : "5";
    QList<QByteArray> commands;
    for (int output = 1; output <= Outputs; ++output)
        commands << input + 'V' + QByteArray::number(output);

    MountNamespace::Mount readOnly;
    QByteArray received;
    // Two commands out (100 ms apart), then the folder refuses every commit.
    const auto refuseSoon = [&] {
        received = pty.readAtLeast(6, 5000);
        QVERIFY(readOnly.readOnly(folder));
    };
    if (recall) {
        app.showTab(3);
        QTimer::singleShot(0, &app.form(), refuseSoon);
        app.click(QStringLiteral("LoadV1"));
    } else {
        app.switchBlock(0, 0, 3, 3, 5);
        refuseSoon();
    }
    const QString target = QFileInfo(app.path(QStringLiteral("ConfigVGA"))).absoluteFilePath();
    QTRY_VERIFY_WITH_TIMEOUT(!app.prompts.errors().isEmpty(), 10000);
    QTest::qWait(Outputs * 100 + 500); // the rest of the operation, had it gone on
    received += pty.readAvailable();
    QCOMPARE(app.prompts.errors(), QStringList {Messages::unableToWrite(target)});
    const int sent = completeCommands(received, commands);
    QVERIFY2(sent >= 2 && sent < Outputs, received.constData());
    readOnly.release();
    const QString disagreement = routeDisagreement(app);
    QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
}

int main(int argc, char **argv)
{
    // Before any thread exists: the mounts of this test stay inside this process.
    MountNamespace::enter();
    QApplication app(argc, argv);
    TestRefusedWrite test;
    return TestSkip::exitCode(QTest::qExec(&test, argc, argv));
}

#include "tst_refusedwrite.moc"
