#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

struct MatrixProfile;

// The compiled plan: entry [step][line], steps 1..PatrolStepCount, lines 1..PatrolLineCount;
// index 0 of each dimension exists and stays empty. An entry is the text command, or in
// template mode the template command as hex text; a refused build leaves it empty.
using TArr = QVector<QVector<QByteArray>>;

struct PatrolTable
{
    TArr entries;
    int PatrolStepCount = 0;
    int PatrolLineCount = 0;
};

struct PatrolCompileInput
{
    QList<QByteArray> lines; // the plan lines (GBK)
    QByteArray mode; // PatrolMode: "B", "V", "A" (unused in template mode)
    bool templateMode = false; // the own template's commands, not a built-in mode (RadioButton6)
};

namespace PatrolPlan {
// The lines of a plan text, as a line list reads them: a line ends at CR LF, CR or LF, and a
// final line break does not start another, empty line.
QList<QByteArray> splitLines(const QByteArray &text);
// The lines joined with CR LF after each, as a plan file is written.
QByteArray joinLines(const QList<QByteArray> &lines);

// The most commands (steps × lines) a plan may compile to; a matrix of 256 outputs that
// patrols all 256 inputs on each needs 65 536.
inline constexpr qint64 MaxCommands = 1000000;
// The largest plan file that is loaded (every input of a 256-input matrix for each of 256
// outputs is about 250 KB).
inline constexpr qint64 MaxFileBytes = 1 << 20;

// A plan file: written whole and atomically (a failure throws "Unable to write to <path>" and
// leaves the old file), read back as lines (a file that cannot be opened or is larger than
// MaxFileBytes throws AppError).
void saveFile(const QString &path, const QList<QByteArray> &lines);
QList<QByteArray> loadFile(const QString &path);

// Why the plan cannot run, or empty when it can: a plan needs at least one line, every line
// needs a ">" before its output, and the table must stay within MaxCommands.
QString problem(const QList<QByteArray> &lines);

// A decimal whole number (leading blanks, an optional sign, digits, within int); throws
// AppError("'<text>' is not a valid integer value") for anything else, hex prefixes included.
int decimal(const QByteArray &text);

// True for a character that may be typed into the plan text: the digits , . > and the
// editing characters Backspace and carriage return.
bool isPlanCharacter(QChar c);
} // namespace PatrolPlan

// Compiles the plan lines. In template mode the lines with the most inputs are built with
// `hd` and the others with `sd`; a format error is handed to `formatError` once per entry and
// leaves that entry empty. Throws AppError when a text that must be a number is not one.
PatrolTable CompilePatrolPlan(const PatrolCompileInput &input, MatrixProfile &hd, MatrixProfile &sd,
                              const std::function<void(const QString &)> &formatError);
