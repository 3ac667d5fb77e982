// Every sender of the program against the virtual matrix: the real main window (in this
// process) on the matrix's pseudo-terminal, and the line the matrix prints for each command.
// A command a matrix accepts is printed as what it does; one the program can compose but a
// matrix would not take stays unknown and says what it comes close to.

#include "CommandSettingsDialog.h"
#include "EdidPadDialog.h"
#include "Gbk.h"
#include "MainWindowFixture.h"
#include "RecordingHotKeyService.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The virtual matrix's text lines as they come, read while the event loop runs (the program
// under test lives in this process and sends from it).
class MatrixLines final
{
public:
    bool start(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(VMATRIX_EXE));
        m_process.setArguments(arguments);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            m_partial += m_process.readAllStandardOutput();
            qsizetype end;
            while ((end = m_partial.indexOf('\n')) >= 0) {
                m_lines << m_partial.left(end);
                m_partial.remove(0, end + 1);
            }
        });
        m_process.start();
        return QTest::qWaitFor([this] { return m_lines.contains("ready"); }, 10000);
    }
    ~MatrixLines()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The command lines (those from the serial port) from the mark on, once `count` have come.
    QByteArrayList commands(int count, int timeoutMs = 10000)
    {
        // Fewer lines than expected show in the caller's comparison.
        (void)QTest::qWaitFor([&] { return commandLines().size() >= count; }, timeoutMs);
        QTest::qWait(150); // nothing more may follow
        return commandLines();
    }
    void mark() { m_mark = int(m_lines.size()); }
    QByteArray all() const { return m_lines.join('\n'); }

private:
    QByteArrayList commandLines() const
    {
        QByteArrayList out;
        for (int i = m_mark; i < m_lines.size(); ++i)
            if (m_lines.at(i).startsWith("[pty] "))
                out << m_lines.at(i);
        return out;
    }
    QProcess m_process;
    QByteArrayList m_lines;
    QByteArray m_partial;
    int m_mark = 0;
};

struct TemplateSettings
{
    QByteArray conv15; // empty: the default text command
    bool checksum = false;
};

} // namespace

class TestVmatrixProducers final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void grid_data();
    void grid();
    void sceneRecall();
    void patrol();
    void keypad_data();
    void keypad();
    void hotKeys_data();
    void hotKeys();
    void edidPad_data();
    void edidPad();
    void setId_data();
    void setId();

private:
    // Settings first (the matrix reads the template from them), then the matrix, then the
    // main window on the matrix's port.
    void start(const TemplateSettings &templ = {});
    void click(const char *name);

    std::unique_ptr<MainWindowFixture> m_fixture;
    std::unique_ptr<MatrixLines> m_matrix;
    // A window holds its hot keys until the end; each test has a service of its own.
    std::unique_ptr<RecordingHotKeyService> m_hotKeys;
};

void TestVmatrixProducers::init()
{
    m_hotKeys = std::make_unique<RecordingHotKeyService>();
    m_fixture = std::make_unique<MainWindowFixture>();
    m_fixture->hotKeyService = m_hotKeys.get();
    m_matrix = std::make_unique<MatrixLines>();
}

void TestVmatrixProducers::cleanup()
{
    if (QTest::currentTestFailed())
        qInfo("matrix printed:\n%s", m_matrix->all().constData());
    m_fixture.reset();
    m_matrix.reset();
    m_hotKeys.reset();
}

void TestVmatrixProducers::start(const TemplateSettings &templ)
{
    const QString link = m_fixture->folder() + QStringLiteral("/matrix");
    IniFile configVGA = m_fixture->configVGA();
    // An interval of 50 ms between the commands of a block or a scene.
    configVGA.WriteString(u("行列设置"), u("切换间隔时间"), "0");
    QStringList arguments {QStringLiteral("--no-tcp"), QStringLiteral("--link"), link};
    if (!templ.conv15.isEmpty()) {
        // The command-settings dialog's example: F2 00 <input> 22 <output> 00 01.
        const QString section = u("代码格式设置");
        const QList<QByteArray> codes = {"F2", "00", "", "22", "", "00", "01"};
        for (int n = 0; n < codes.size(); ++n)
            configVGA.WriteString(section, QStringLiteral("StrCode%1").arg(n + 1), codes.at(n));
        configVGA.WriteString(section, u("输入位于"), "3");
        configVGA.WriteString(section, u("输出位于"), "5");
        configVGA.WriteString(section, u("转换形式-15转为"), templ.conv15);
        configVGA.WriteBool(section, u("校验和"), templ.checksum);
        configVGA.WriteBool(section, u("是否使用第三方控制协议"), true);
        arguments << QStringLiteral("--template")
                  << m_fixture->folder() + QStringLiteral("/ConfigVGA");
    }
    QVERIFY2(m_matrix->start(arguments), m_matrix->all().constData());
    m_fixture->config().WriteString(u("串口设置"), u("串口"), link.toUtf8());
    m_fixture->start();
    QVERIFY2(m_fixture->prompts.errors().isEmpty(),
             qPrintable(m_fixture->prompts.errors().join(QLatin1Char('\n'))));
    QVERIFY(m_fixture->form().context().links.isSerialOpen());
    m_matrix->mark();
}

void TestVmatrixProducers::click(const char *name)
{
    auto *button = m_fixture->find<QAbstractButton>(QString::fromLatin1(name));
    if (!button)
        qFatal("no button %s", name);
    button->click();
}

void TestVmatrixProducers::grid_data()
{
    QTest::addColumn<QByteArray>("conv15");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<int>("input");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("text command") << QByteArray() << false << 15
                                  << QByteArrayList {"[pty] route 15 -> 1 (video)",
                                                     "[pty] route 15 -> 2 (video)"};
    for (const char *conv : {"0F", "3135"}) {
        for (bool checksum : {false, true}) {
            const QByteArray name = QByteArray("template, 15 as ") + conv
                + (checksum ? ", checksum" : ", no checksum");
            // The checksum adds each slot as one number; in the "3135" form a channel of two
            // digits fills its slot with two bytes ("31 35"), which no command can then be
            // built from, so that row switches a one-digit input.
            const int input = QByteArray(conv) == "3135" && checksum ? 5 : 15;
            const QByteArray route = "[pty] template route " + QByteArray::number(input) + " -> ";
            QTest::newRow(name.constData()) << QByteArray(conv) << checksum << input
                                            << QByteArrayList {route + "1", route + "2"};
        }
    }
}

void TestVmatrixProducers::grid()
{
    QFETCH(QByteArray, conv15);
    QFETCH(bool, checksum);
    QFETCH(int, input);
    QFETCH(QByteArrayList, expected);
    start({conv15, checksum});
    if (QTest::currentTestFailed())
        return;
    m_fixture->dragCells(0, 0, 1, 0);
    m_fixture->chooseInput(input);
    QCOMPARE(m_matrix->commands(int(expected.size())), expected);
}

void TestVmatrixProducers::sceneRecall()
{
    start();
    if (QTest::currentTestFailed())
        return;
    m_fixture->dragCells(0, 0, 0, 0);
    m_fixture->chooseInput(3);
    QCOMPARE(m_matrix->commands(1), QByteArrayList {"[pty] route 3 -> 1 (video)"});
    m_fixture->showTab(3);
    click("SaveV1");
    m_matrix->mark();
    click("LoadV1");
    // The first-run grid has four outputs; those never switched are recorded as input 0.
    const QByteArray none = ", rejected: no input 0 (inputs 1..24)";
    QCOMPARE(m_matrix->commands(4),
             (QByteArrayList {"[pty] route 3 -> 1 (video)", "[pty] route 0 -> 2 (video)" + none,
                              "[pty] route 0 -> 3 (video)" + none,
                              "[pty] route 0 -> 4 (video)" + none}));
}

void TestVmatrixProducers::patrol()
{
    start();
    if (QTest::currentTestFailed())
        return;
    click("BtnGoon");
    // The default plan's first step: 1V1 3V2 .. 15V8.
    QByteArrayList expected;
    for (int line = 1; line <= 8; ++line)
        expected << "[pty] route " + QByteArray::number(2 * line - 1) + " -> "
                + QByteArray::number(line) + " (video)";
    const QByteArrayList seen = m_matrix->commands(8, 20000);
    click("BtnGoon");
    QCOMPARE(seen.mid(0, 8), expected);
}

void TestVmatrixProducers::keypad_data()
{
    QTest::addColumn<bool>("panelMode");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("panel key 5") << true << QStringList {"BitBtn5"}
                                 << QByteArrayList {"[pty] panel key *HK05 (5)"};
    QTest::newRow("panel keys ENTER and 30+")
        << true << QStringList {"BitBtn21", "BitBtn12"}
        << QByteArrayList {"[pty] panel key *HK15 (ENTER)", "[pty] panel key *HK25 (30+)"};
    QTest::newRow("composed route")
        << false << QStringList {"BitBtn1", "BitBtn2", "BitBtn14", "BitBtn4", "BitBtn21"}
        << QByteArrayList {"[pty] route 12 -> 4 (video)"};
    QTest::newRow("composed audio route")
        << false << QStringList {"BitBtn3", "BitBtn15", "BitBtn5", "BitBtn21"}
        << QByteArrayList {"[pty] route 3 -> 5 (audio)"};
    QTest::newRow("composed text ending in All")
        << false << QStringList {"BitBtn3", "BitBtn13", "BitBtn18", "BitBtn21"}
        << QByteArrayList {"[pty] unknown: 33 42 41 6C 6C (3BAll); ends in \"All\" without a "
                           "period; \"All\" is understood only in EDIDC<output>All."};
}

void TestVmatrixProducers::keypad()
{
    QFETCH(bool, panelMode);
    QFETCH(QStringList, keys);
    QFETCH(QByteArrayList, expected);
    start();
    if (QTest::currentTestFailed())
        return;
    if (!panelMode)
        click("RadioButton2");
    for (const QString &key : keys) {
        click(key.toLatin1().constData());
        QTest::qWait(60); // each key a command of its own on the line
    }
    QCOMPARE(m_matrix->commands(int(expected.size())), expected);
}

void TestVmatrixProducers::hotKeys_data()
{
    QTest::addColumn<QByteArrayList>("keys");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("main keys and keypad Enter")
        << QByteArrayList {"HOTKEY_1", "HOTKEY_2", "HOTKEY_AV", "HOTKEY_5", "HOTKEY_NunEnter"}
        << QByteArray("[pty] route 12 -> 5 (audio+video)");
    QTest::newRow("numeric keypad")
        << QByteArrayList {"HOTKEY_Nun7", "HOTKEY_NunVGA", "HOTKEY_Nun2", "HOTKEY_NunEnter"}
        << QByteArray("[pty] route 7 -> 2 (video)");
    QTest::newRow("space appends All")
        << QByteArrayList {"HOTKEY_2", "HOTKEY_Audio", "HOTKEY_All", "HOTKEY_NunEnter"}
        << QByteArray("[pty] unknown: 32 41 41 6C 6C (2AAll); ends in \"All\" without a period; "
                      "\"All\" is understood only in EDIDC<output>All.");
}

void TestVmatrixProducers::hotKeys()
{
    QFETCH(QByteArrayList, keys);
    QFETCH(QByteArray, expected);
    start();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_hotKeys->press("HOTKEY_CapsLock"));
    for (const QByteArray &key : keys)
        QVERIFY2(m_hotKeys->press(key), key.constData());
    QCOMPARE(m_matrix->commands(1), QByteArrayList {expected});
}

void TestVmatrixProducers::edidPad_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("expected");

    // EDID 0 1 R 0 2 . and the send button.
    QTest::newRow("copy to one input")
        << QStringList {"btn11", "btn10", "btn1", "btn12", "btn10", "btn2", "btn13", "btn16"}
        << QByteArray("[pty] edid copy output 2 -> input 1");
    // The pad has no key for the C of EDIDC01All.: what it can compose is not that command.
    QTest::newRow("ALL form of the pad")
        << QStringList {"btn11", "btn10", "btn1", "btn14", "btn13", "btn16"}
        << QByteArray("[pty] unknown: 45 44 49 44 30 31 41 4C 4C 2E (EDID01ALL.); the copy to "
                      "every input is EDIDC<output>All., e.g. EDIDC01All.");
    QTest::newRow("INITSYS, confirmed") << QStringList {"btn17"} << QByteArray("[pty] initsys");
}

void TestVmatrixProducers::edidPad()
{
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, expected);
    start();
    if (QTest::currentTestFailed())
        return;
    QWidget *pad = &m_fixture->form().edidPadDialog();
    for (const QString &key : keys)
        pad->findChild<QPushButton *>(key)->click();
    QCOMPARE(m_matrix->commands(1), QByteArrayList {expected});
}

void TestVmatrixProducers::setId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("0A") << "0A" << QByteArray("[pty] set id 0A");
    QTest::newRow("empty") << "" << QByteArray("[pty] set id without an id byte, ignored");
    QTest::newRow("two bytes")
        << "0A0B"
        << QByteArray("[pty] unknown: 44 45 56 41 0A 0B (DEVA..); the set-ID command is 44 45 56 "
                      "41 and one ID byte, this has 2");
}

void TestVmatrixProducers::setId()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, expected);
    start();
    if (QTest::currentTestFailed())
        return;
    CommandSettingsDialog *dialog = &m_fixture->form().commandSettingsDialog();
    // As opened with "..." for the HD matrix: the default command, so the set-ID group is usable.
    dialog->loadFor(MatrixProfile::Kind::HD);
    dialog->findChild<QComboBox *>(QStringLiteral("ComboID"))->setEditText(id);
    dialog->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    QCOMPARE(m_matrix->commands(1), QByteArrayList {expected});
}

QTEST_MAIN(TestVmatrixProducers)
#include "tst_vmatrix_producers.moc"
