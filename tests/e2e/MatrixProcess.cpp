/*
 * Starts the virtual matrix and answers questions about it from the lines it has printed. Nothing
 * but the process and its port is stored: commands and routes are parsed afresh from the collected
 * lines at each call. start() has to come first, since it creates the process that the other calls
 * use.
 */
#include "MatrixProcess.h"

#include <QTest>

namespace {

// Decides what counts in the indexes of commands(): another name here shifts the positions that
// tests pass as `from`.
bool isCommandEvent(const QByteArray &name)
{
    return name == "route" || name == "panel" || name == "unknown" || name == "template"
        || name == "edid" || name == "initsys" || name == "setid";
}

} // namespace

QByteArray MatrixProcess::Event::command() const
{
    // The bytes as received: the program sends its commands without a terminator.
    return QByteArray::fromHex(value("hex"));
}

// "event=route source=pty" gives two fields. A part without a key or "=" is skipped, a repeated
// key keeps its last value, and a value may itself contain "=" but no space.
MatrixProcess::Event MatrixProcess::parse(const QByteArray &line)
{
    Event e;
    for (const QByteArray &part : line.split(' ')) {
        const int eq = part.indexOf('=');
        if (eq > 0)
            e.fields.insert(part.left(eq), part.mid(eq + 1));
    }
    return e;
}

bool MatrixProcess::start(const QString &program, const QString &linkPath,
                          const QProcessEnvironment &environment, QString *error,
                          const QStringList &arguments)
{
    m_process = std::make_unique<ChildProcess>(QStringLiteral("vantrelo-vmatrix"));
    const QStringList format = arguments.isEmpty()
        ? QStringList {QStringLiteral("--format"), QStringLiteral("kv")}
        : arguments;
    if (!m_process->start(program,
                          QStringList {QStringLiteral("--link"), linkPath, QStringLiteral("--tcp"),
                                       QStringLiteral("0")}
                              + format,
                          environment)) {
        *error = QStringLiteral("cannot start %1").arg(program);
        return false;
    }
    // The two spellings belong to the key=value output and to the plain one that other arguments
    // may select.
    const int ready = m_process->waitForLine(
        [](const QByteArray &l) { return l == "event=ready" || l == "ready"; }, 10000);
    if (ready < 0) {
        *error = QStringLiteral("the virtual matrix did not get ready: %1")
                     .arg(QString::fromLocal8Bit(m_process->standardError()));
        return false;
    }
    for (const QByteArray &line : m_process->lines()) {
        const Event e = parse(line);
        if (e.value("event") == "listen")
            m_port = quint16(e.value("port").toUInt());
        else if (line.startsWith("listening on tcp 127.0.0.1:"))
            m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
    }
    if (m_port == 0) {
        *error = QStringLiteral("the virtual matrix printed no TCP port");
        return false;
    }
    return true;
}

QList<MatrixProcess::Event> MatrixProcess::commands()
{
    QList<Event> out;
    for (const QByteArray &line : m_process->lines()) {
        Event e = parse(line);
        if (isCommandEvent(e.value("event")))
            out << e;
    }
    return out;
}

// `from` counts the commands of both links, not those of `source`: with pty, tcp, pty and from =
// 1, asking for "pty" returns just the third.
QList<QByteArray> MatrixProcess::commandsFrom(const QByteArray &source, int from)
{
    QList<QByteArray> out;
    const QList<Event> all = commands();
    for (int i = qMax(0, from); i < all.size(); ++i)
        if (all.at(i).value("source") == source)
            out << all.at(i).command();
    return out;
}

bool MatrixProcess::waitForCommands(const QByteArray &source, int count, int timeoutMs, int from)
{
    return QTest::qWaitFor([&] { return commandsFrom(source, from).size() >= count; }, timeoutMs);
}

// Searches from the first line, so a connection made earlier satisfies it at once.
bool MatrixProcess::waitForConnection(int timeoutMs)
{
    return m_process->waitForLine(
               [](const QByteArray &l) { return l.startsWith("event=connect "); }, timeoutMs)
        >= 0;
}

QMap<int, int> MatrixProcess::videoRoutes()
{
    // Taken before the request, so that the end of an earlier table is not mistaken for this
    // one's.
    const int from = int(m_process->lines().size());
    m_process->write("table\n");
    const int end = m_process->waitForLine(
        [](const QByteArray &l) { return l == "event=table-end"; }, 5000, from);
    QMap<int, int> routes;
    // No answer within five seconds looks the same to the caller as a table without rows.
    if (end < 0)
        return routes;
    const QList<QByteArray> lines = m_process->lines();
    for (int i = from; i < end; ++i) {
        const Event e = parse(lines.at(i));
        if (e.value("event") == "table-row")
            routes.insert(e.value("output").toInt(), e.value("video").toInt());
    }
    return routes;
}
