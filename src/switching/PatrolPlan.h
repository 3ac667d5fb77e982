#pragma once

#include "PlanText.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

struct MatrixProfile;
struct PatrolCompileInput;

// The compiled plan: entry(step, line), steps 1..PatrolStepCount, lines 1..PatrolLineCount.
// An entry is the text command, or in template mode the template command as hex text; a
// refused build leaves it empty.
//
// A default-mode table holds no command: it keeps the plan text (shared, not copied) and
// builds entry (l, i) from line i when asked, which gives the bytes compiling it up front
// would. Only the input slots that a line takes over from an earlier one (commas after its
// ">") are stored. A template-mode table holds its commands in one block of bytes.
class PatrolTable final
{
public:
    int PatrolStepCount = 0;
    int PatrolLineCount = 0;

    QByteArray entry(int step, int line) const;
    // The plan line `line` (from 1) that the table was compiled from (empty for fromEntries).
    QString planLine(int line) const;

    // A table of the given commands: `steps[l - 1][i - 1]` is entry (l, i); every step has
    // the same number of lines.
    static PatrolTable fromEntries(const QList<QList<QByteArray>> &steps);

private:
    friend PatrolTable CompilePatrolPlan(const PatrolCompileInput &, MatrixProfile &,
                                         MatrixProfile &,
                                         const std::function<void(const QString &)> &);
    struct Slice
    {
        qint32 start = 0;
        qint32 length = 0;
    };
    void append(const QByteArray &command);

    // Default mode.
    PlanText m_plan;
    QByteArray m_mode;
    QHash<int, QVector<Slice>> m_carried; // line -> its slots from the end of its own
    // Template mode (and fromEntries): entry (l, i) is m_bytes[m_ends[k - 1], m_ends[k]) with
    // k = (i - 1) × steps + l.
    bool m_built = false;
    QByteArray m_bytes;
    QVector<quint32> m_ends;
};

struct PatrolCompileInput
{
    PlanText lines; // the plan text
    QByteArray mode; // PatrolMode: "B", "V", "A" (unused in template mode)
    bool templateMode = false; // the own template's commands, not a built-in mode (RadioButton6)
};

namespace PatrolPlan {
// The most commands (steps × lines) a plan may compile to; a matrix of 256 outputs that
// patrols all 256 inputs on each needs 65 536.
inline constexpr qint64 MaxCommands = 1000000;
// The largest plan file that is loaded (every input of a 256-input matrix for each of 256
// outputs is about 250 KB).
inline constexpr qint64 MaxFileBytes = 1 << 20;

// A plan file: written whole and atomically (a failure throws "Unable to write to <path>" and
// leaves the old file), read back as the text it shows (a file that cannot be opened or is
// larger than MaxFileBytes throws AppError).
void saveFile(const QString &path, const PlanText &plan);
PlanText loadFile(const QString &path);

// Why the plan cannot run, or empty when it can: a plan needs at least one line, every line
// needs a ">" before its output, and the table must stay within MaxCommands.
QString problem(const PlanText &plan);

// A decimal whole number (leading blanks, an optional sign, digits, within int); throws
// AppError("'<text>' is not a valid integer value") for anything else, hex prefixes included.
int decimal(const QByteArray &text);

// True for a character that may be typed into the plan text: the digits , . > and the
// editing characters Backspace and carriage return.
bool isPlanCharacter(QChar c);
} // namespace PatrolPlan

// Compiles the plan lines (off the UI thread as well: it reads only its input and the profiles). In
// template mode the lines with the most inputs are built with `hd` and the others with `sd`; a
// format error is handed to `formatError` once per entry and leaves that entry empty. Throws
// AppError when a text that must be a number is not one.
PatrolTable CompilePatrolPlan(const PatrolCompileInput &input, MatrixProfile &hd, MatrixProfile &sd,
                              const std::function<void(const QString &)> &formatError);
