/*
 * Runs a program through QProcess and keeps its output in growing buffers. The ready signals and
 * the accessors both drain the pipes, so output arrives with or without a running event loop.
 * Lines are appended and never removed, so an index into them stays valid and a caller can wait
 * from a remembered position.
 */
#include "ChildProcess.h"

#include <QTest>

#include <csignal>
#include <sys/prctl.h>

ChildProcess::ChildProcess(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] { collect(); });
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { m_stderr += m_process.readAllStandardError(); });
}

ChildProcess::~ChildProcess()
{
    // Must happen in the body: the buffers are declared after m_process and so destroyed before
    // it, while its last output signals still write to them.
    stop();
}

bool ChildProcess::start(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment, const QString &workingDirectory)
{
    m_process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        m_process.setWorkingDirectory(workingDirectory);
    // Killed with the test: a test that ctest ends for its time-out leaves nothing behind.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start(program, arguments);
    return m_process.waitForStarted(10000);
}

bool ChildProcess::running() const
{
    return m_process.state() != QProcess::NotRunning;
}

qint64 ChildProcess::pid() const
{
    return m_process.processId();
}

// A chunk may end inside a line: "ab\ncd" adds the line "ab" and keeps "cd" until its newline
// arrives.
void ChildProcess::collect()
{
    m_partial += m_process.readAllStandardOutput();
    int end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines << m_partial.left(end);
        m_partial.remove(0, end + 1);
    }
}

QList<QByteArray> ChildProcess::lines()
{
    collect();
    return m_lines;
}

QByteArray ChildProcess::standardError()
{
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}

void ChildProcess::write(const QByteArray &bytes)
{
    m_process.write(bytes);
    m_process.waitForBytesWritten(3000);
}

// `next` outlives the polls, so a line is tested once, however often the condition runs.
int ChildProcess::waitForLine(const std::function<bool(const QByteArray &)> &matches, int timeoutMs,
                              int from)
{
    int found = -1;
    int next = from;
    (void)QTest::qWaitFor(
        [&] {
            collect();
            for (; next < m_lines.size(); ++next) {
                if (matches(m_lines.at(next))) {
                    found = next;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool ChildProcess::waitForExit(int timeoutMs)
{
    if (!running())
        return true;
    m_process.waitForFinished(timeoutMs);
    // Picks up what was written just before the exit.
    collect();
    standardError();
    return !running();
}

void ChildProcess::stop(int graceMs)
{
    if (!running())
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(graceMs)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}
