/*
 * Sets up a display, the virtual matrix and the program, then drives the program with pointer and
 * keys. Settings are gathered in memory first; prepare() starts the matrix, whose TCP port goes
 * into them, and startProgram() writes them out and launches a copy of the executable. A separate
 * mapper process supplies the controls' rectangles relative to the window, and the window's origin
 * on the display turns them into screen points.
 */
#include "ProgramRig.h"

#include "Gbk.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

// A variable that is set wins even when it is empty; prepare() then refuses to go on, as it does
// for a name that is not in the table.
QString e2eExecutable(const char *variable)
{
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    const struct
    {
        const char *name;
        const char *path;
    } built[] = {{"VANTRELO_E2E_PROGRAM", VANTRELO_E2E_PROGRAM},
                 {"VANTRELO_E2E_VMATRIX", VANTRELO_E2E_VMATRIX},
                 {"VANTRELO_E2E_WIDGETMAP", VANTRELO_E2E_WIDGETMAP},
                 {"VANTRELO_E2E_OTHER", VANTRELO_E2E_OTHER}};
    for (const auto &b : built)
        if (qstrcmp(b.name, variable) == 0)
            return QString::fromLocal8Bit(b.path);
    return {};
}

ProgramRig::ProgramRig()
    : m_programPath(e2eExecutable("VANTRELO_E2E_PROGRAM"))
    , m_mapperPath(e2eExecutable("VANTRELO_E2E_WIDGETMAP"))
{
    m_linkPath = m_folder.filePath(QStringLiteral("ttyMatrix"));
    // Defaults only: a later setSetting() with the same file, section and key replaces the value.
    setSetting(QStringLiteral("Config"), QStringLiteral("控制界面"), QStringLiteral("活动界面"),
               QStringLiteral("0"));
    setSetting(QStringLiteral("Config"), QStringLiteral("网络设置"), QStringLiteral("IP"),
               QStringLiteral("127.0.0.1"));
    // "行" holds the index of the column list, "列" that of the row list: 2 is four of each.
    setSetting(QStringLiteral("ConfigVGA"), QStringLiteral("行列设置"), QStringLiteral("行"),
               QStringLiteral("2"));
    setSetting(QStringLiteral("ConfigVGA"), QStringLiteral("行列设置"), QStringLiteral("列"),
               QStringLiteral("2"));
    setSetting(QStringLiteral("ConfigVGA"), QStringLiteral("行列设置"),
               QStringLiteral("切换间隔时间"), QStringLiteral("0"));
}

ProgramRig::~ProgramRig()
{
    // The program first: it holds the matrix's pseudo-terminal and the display.
    if (m_program)
        m_program->stop();
}

bool ProgramRig::prepare(QString *error)
{
    if (m_programPath.isEmpty() || m_mapperPath.isEmpty()
        || e2eExecutable("VANTRELO_E2E_VMATRIX").isEmpty()) {
        *error = QStringLiteral("the build passes no paths of the executables under test");
        return false;
    }
    if (!m_folder.isValid() || !m_mapFolder.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // The display comes first because the matrix is started with its environment.
    if (!m_x.start(error))
        return false;
    return m_matrix.start(e2eExecutable("VANTRELO_E2E_VMATRIX"), m_linkPath, m_x.environment(),
                          error, m_matrixArguments);
}

void ProgramRig::setSetting(const QString &file, const QString &section, const QString &key,
                            const QString &value)
{
    m_settings[file][section][key] = value;
}

// Needs a started matrix, whose port is 0 until then. Files are written whole, so entries that are
// not in m_settings do not survive in them.
void ProgramRig::writeSettings(const QString &folder, const QString &portPath) const
{
    // Works on a copy, so the port of the mapper's folder does not stick to the settings the
    // program gets later.
    auto settings = m_settings;
    settings[QStringLiteral("Config")][QStringLiteral("串口设置")][QStringLiteral("串口")]
        = portPath;
    auto &network = settings[QStringLiteral("Config")][QStringLiteral("网络设置")];
    if (!network.contains(QStringLiteral("Port")))
        network[QStringLiteral("Port")] = QString::number(m_matrix.tcpPort());
    for (auto file = settings.cbegin(); file != settings.cend(); ++file) {
        QString text;
        for (auto section = file->cbegin(); section != file->cend(); ++section) {
            text += QLatin1Char('[') + section.key() + QStringLiteral("]\r\n");
            for (auto entry = section->cbegin(); entry != section->cend(); ++entry)
                text += entry.key() + QLatin1Char('=') + entry.value() + QStringLiteral("\r\n");
        }
        QFile f(QDir(folder).filePath(file.key()));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(Gbk::encode(text));
    }
}

// An empty size leaves the choice to the mapper; otherwise it gets text such as "1024x768".
bool ProgramRig::mapControls(const QString &size, QString *error)
{
    // The map is built from a copy whose port does not exist: the real port stays the
    // program's alone, and nothing the copy writes reaches the program's settings.
    writeSettings(m_mapFolder.path(), m_mapFolder.filePath(QStringLiteral("no-such-port")));
    QProcess mapper;
    mapper.setProcessEnvironment(m_x.environment());
    QStringList args {m_mapFolder.path()};
    if (!size.isEmpty())
        args << size;
    mapper.start(m_mapperPath, args);
    // Also false when the mapper could not be started, so one branch covers a failed start, a
    // time-out, a crash and an error code.
    if (!mapper.waitForFinished(30000) || mapper.exitStatus() != QProcess::NormalExit
        || mapper.exitCode() != 0) {
        mapper.kill();
        mapper.waitForFinished();
        *error = QStringLiteral("the widget map failed: %1")
                     .arg(QString::fromLocal8Bit(mapper.readAllStandardError()));
        return false;
    }
    // Cleared only after a successful run, so a failed second mapping leaves the first one in
    // place.
    m_controls.clear();
    for (const QByteArray &line : mapper.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // "BtnGoon 10 20 80 30" is a name, left, top, width and height. The empty piece after the
        // last newline has one field and drops out here.
        if (f.size() == 5)
            m_controls.insert(
                QString::fromLatin1(f.at(0)),
                QRect(f.at(1).toInt(), f.at(2).toInt(), f.at(3).toInt(), f.at(4).toInt()));
    }
    // startProgram() compares this entry's size with the real window, so a map without it is of no
    // use.
    return m_controls.contains(QStringLiteral("window"));
}

bool ProgramRig::startProgram(QString *error)
{
    if (!mapControls(QString(), error))
        return false;
    const QString copy = m_folder.filePath(QStringLiteral("vantrelo"));
    // An existing copy is reused, as QFile::copy does not overwrite.
    if (!QFile::exists(copy) && !QFile::copy(m_programPath, copy)) {
        *error = QStringLiteral("cannot copy %1").arg(m_programPath);
        return false;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Has to precede the start, and goes to the folder of the copy, not to the one the mapper
    // used.
    writeSettings(m_folder.path(), m_linkPath);

    m_program = std::make_unique<ChildProcess>(QStringLiteral("vantrelo"));
    // The program reads no command line; it finds its settings beside its executable.
    if (!m_program->start(copy, {}, m_x.environment(), m_folder.path())) {
        *error = QStringLiteral("cannot start %1").arg(copy);
        return false;
    }
    const QList<quint32> windows = m_x.waitForWindows(m_program->pid(), 1, 20000);
    if (windows.isEmpty()) {
        *error = QStringLiteral("the program showed no window: %1")
                     .arg(QString::fromLocal8Bit(m_program->standardError()));
        return false;
    }
    m_window = windows.first();
    // Let the first layout settle before the size is compared with the map.
    QTest::qWait(300);
    const QRect geometry = m_x.geometry(m_window);
    // Read once: clicks land correctly as long as the window stays where it is.
    m_origin = geometry.topLeft();
    // If the map was made for 1000x700 and the window came up as 1024x768, the controls may lie
    // elsewhere, so they are mapped again at the real size.
    if (geometry.size() != m_controls.value(QStringLiteral("window")).size()) {
        const QString size = QStringLiteral("%1x%2").arg(geometry.width()).arg(geometry.height());
        if (!mapControls(size, error))
            return false;
    }
    return true;
}

// Relies on startProgram() having put the executable into the folder. The caller owns the process,
// and destroying the object ends it.
std::unique_ptr<ChildProcess> ProgramRig::startAnotherCopy()
{
    auto copy = std::make_unique<ChildProcess>(QStringLiteral("vantrelo (second copy)"));
    if (!copy->start(m_folder.filePath(QStringLiteral("vantrelo")), {}, m_x.environment(),
                     m_folder.path()))
        return nullptr;
    return copy;
}

QString ProgramRig::storedValue(const QString &file, const QString &section, const QString &key,
                                const QString &fallback) const
{
    // A new store for each call, so the value comes from the file as it is now. The fallback is
    // encoded because the store deals in raw GBK bytes, and is decoded again with the result.
    const IniFile ini(m_folder.filePath(file));
    return Gbk::decode(ini.ReadString(section, key, Gbk::encode(fallback)));
}

// A file that is missing and one that is empty both give an empty array.
QByteArray ProgramRig::fileBytes(const QString &file) const
{
    QFile f(m_folder.filePath(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With the origin at 100,50 and a control at 10,20 of size 80x30, the centre inside the window is
// 49,34 and the screen point 149,84. An unknown name gives an empty rectangle and so the window's
// origin; hasControl() tells the difference.
QPoint ProgramRig::centre(const QString &control) const
{
    return m_origin + m_controls.value(control).center();
}

void ProgramRig::click(const QString &control)
{
    m_x.click(centre(control));
    // A click is a user's: the next one comes after the program has seen it.
    QTest::qWait(250);
}

void ProgramRig::dragCells(int fromColumn, int fromRow, int toColumn, int toRow)
{
    // Cell names hold the column before the row: column 1, row 3 is "cell1_3". The menu is not
    // awaited here; chooseInput() does that.
    m_x.drag(centre(QStringLiteral("cell%1_%2").arg(fromColumn).arg(fromRow)),
             centre(QStringLiteral("cell%1_%2").arg(toColumn).arg(toRow)));
}

bool ProgramRig::chooseInput(int n)
{
    // The menu is a window of its own; keys go to it once it is up and holds the keyboard.
    if (m_x.waitForWindows(m_program->pid(), 2, 10000).isEmpty())
        return false;
    QTest::qWait(200);
    // The first Down selects the first visible item, input 1.
    QStringList keys;
    // Input 3 is Down, Down, Down, Return.
    for (int i = 0; i < n; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    m_x.keys(keys);
    // The choice is done when the main window alone is left, so another window of the program that
    // stays open makes this false.
    return QTest::qWaitFor([&] { return m_x.visibleWindowsOf(m_program->pid()).size() == 1; },
                           5000);
}

bool ProgramRig::connectNetwork()
{
    click(QStringLiteral("BtnNetSwitch"));
    // Depends on the matrix's key=value output, because it waits for an event line.
    return m_matrix.waitForConnection(10000);
}
