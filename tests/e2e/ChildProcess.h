#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

// A program the test starts: its standard output collected line by line, its standard error
// kept whole. It dies with the test (also when the test itself is killed), and the destructor
// ends it if it still runs, so no Xvfb or program outlives a failed check.
class ChildProcess final : public QObject
{
    Q_OBJECT
public:
    explicit ChildProcess(const QString &name, QObject *parent = nullptr);
    ~ChildProcess() override;

    // false when the program could not be started at all.
    bool start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, const QString &workingDirectory = QString());
    bool running() const;
    qint64 pid() const;
    QString name() const { return m_name; }

    // Lines of standard output so far (without their line ends).
    QList<QByteArray> lines();
    QByteArray standardError();
    void write(const QByteArray &bytes);

    // Waits, carrying out events, until a line from index `from` on matches; its index or -1.
    int waitForLine(const std::function<bool(const QByteArray &)> &matches, int timeoutMs,
                    int from = 0);
    // Waits for the process to end; false when it still runs after timeoutMs.
    bool waitForExit(int timeoutMs);
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }

    // SIGTERM, a grace period, then SIGKILL.
    void stop(int graceMs = 3000);

private:
    void collect();

    QString m_name;
    QProcess m_process;
    QByteArray m_partial;
    QList<QByteArray> m_lines;
    QByteArray m_stderr;
};
