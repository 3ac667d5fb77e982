#include "PatrolPlan.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "Gbk.h"
#include "MatrixProfile.h"
#include "SwitchCommand.h"

#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>

#include <algorithm>

namespace PatrolPlan {

void saveFile(const QString &path, const PlanText &plan)
{
    if (!AtomicFile::replace(path, plan.fileBytes()))
        throw AppError(Messages::unableToWrite(path));
}

PlanText loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // A plan of every input for every output of the largest matrix is a few hundred KB; a
    // larger file is not a plan.
    if (file.size() > MaxFileBytes)
        throw AppError(QStringLiteral("巡检方案文件过大（%1字节），最大支持%2字节。")
                           .arg(file.size())
                           .arg(MaxFileBytes));
    return PlanText::fromFileBytes(file.readAll());
}

QString problem(const PlanText &plan)
{
    const int lines = plan.planLineCount();
    if (lines == 0)
        return QStringLiteral("巡检方案为空，请先输入方案。");
    qint64 steps = 0;
    qsizetype end = -1;
    for (int i = 0; i < lines; ++i) {
        const qsizetype start = end + 1;
        end = plan.lineEnd(start);
        const QString line = plan.mid(start, end - start);
        steps = std::max<qint64>(steps, 1 + line.count(QLatin1Char(',')));
        if (line.contains(QLatin1Char('>')))
            continue;
        // A loaded file can hold one line of megabytes: the box shows its start only.
        constexpr qsizetype ShownChars = 40;
        QString shown = line.isEmpty() ? QStringLiteral("（空行）") : line;
        if (shown.size() > ShownChars)
            shown = shown.left(ShownChars) + QStringLiteral("…");
        return QStringLiteral("巡检方案第%1行缺少“>”和输出通道：%2").arg(i + 1).arg(shown);
    }
    // The table holds a command for every step of every line: one long line among many short
    // ones (a pasted or loaded file) would ask for more memory than there is.
    if (steps * lines > MaxCommands)
        return QStringLiteral("巡检方案过大：%1步×%2行，超过%3条指令。")
            .arg(steps)
            .arg(lines)
            .arg(MaxCommands);
    return {};
}

int decimal(const QByteArray &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == ' ')
        ++i;
    if (i < text.size() && (text.at(i) == '-' || text.at(i) == '+'))
        ++i;
    const qsizetype digits = i;
    while (i < text.size() && text.at(i) >= '0' && text.at(i) <= '9')
        ++i;
    if (i == digits || i != text.size())
        throw AppError(Messages::notAnInteger(text));
    // Only decimal digits are left, so the builder's conversion reads it the same way and
    // reports a number beyond int with the same message.
    return toInt(text);
}

bool isPlanCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',')
        || c == QLatin1Char('.') || c == QLatin1Char('>') || c == QChar(8) || c == QChar(13);
}

} // namespace PatrolPlan

namespace {

struct Conversion
{
    bool knownForm = false;
    bool inputIsNumber = false;
};

Conversion conversionOf(const MatrixProfile &profile)
{
    QMutexLocker lock(&profile.mutex);
    Conversion c;
    c.knownForm = profile.Conv15 == "0F" || profile.Conv15 == "3135";
    // Only "3135" without ZeroIsOne puts the input text in as written.
    c.inputIsNumber = c.knownForm && !(profile.Conv15 == "3135" && !profile.ZeroIsOne);
    return c;
}

} // namespace

namespace {

// The fields of a plan line as the compiler scans it: each "," closes the text since the
// previous separator into the next input slot, the first ">" closes the last one and ends
// the scan; the output is the text after the last ">".
struct LineFields
{
    int inputCount = 0; // 1 + every "," of the line
    int filled = 0; // slots the line fills itself
    qsizetype output = 0; // start of the output text in the line
    bool hasOutput = false;
};

LineFields fieldsOf(QStringView line)
{
    LineFields f;
    f.inputCount = 1 + int(line.count(QLatin1Char(',')));
    const qsizetype lastArrow = line.lastIndexOf(QLatin1Char('>'));
    f.hasOutput = lastArrow >= 0;
    f.output = lastArrow + 1;
    for (const QChar c : line) {
        if (c == QLatin1Char(',') || c == QLatin1Char('>')) {
            ++f.filled;
            if (c == QLatin1Char('>'))
                break;
        }
    }
    return f;
}

// Slot `slot` (from 1, at most f.filled) of the line.
QStringView slotText(QStringView line, int slot)
{
    qsizetype from = 0;
    for (qsizetype k = 0; k < line.size(); ++k) {
        const QChar c = line.at(k);
        if (c == QLatin1Char(',') || c == QLatin1Char('>')) {
            if (--slot == 0)
                return line.mid(from, k - from);
            from = k + 1;
        }
    }
    return {};
}

} // namespace

QByteArray PatrolTable::entry(int step, int line) const
{
    if (step < 1 || step > PatrolStepCount || line < 1 || line > PatrolLineCount)
        return {};
    if (m_built) {
        const qsizetype k = qsizetype(line - 1) * PatrolStepCount + step;
        const quint32 from = m_ends.at(k - 1);
        return m_bytes.mid(from, m_ends.at(k) - from);
    }
    const QString text = m_plan.line(line - 1);
    const LineFields f = fieldsOf(text);
    const int slot = (step - 1) % f.inputCount + 1;
    QStringView input;
    QString carried;
    if (slot <= f.filled) {
        input = slotText(text, slot);
    } else {
        const Slice s = m_carried.value(line).value(slot - f.filled - 1);
        carried = m_plan.mid(s.start, s.length);
        input = carried;
    }
    const QStringView output = f.hasOutput ? QStringView(text).mid(f.output) : QStringView();
    return Gbk::encode(input) + m_mode + Gbk::encode(output);
}

QString PatrolTable::planLine(int line) const
{
    if (line < 1 || line > m_plan.planLineCount())
        return {};
    return m_plan.line(line - 1);
}

void PatrolTable::append(const QByteArray &command)
{
    m_bytes += command;
    m_ends.append(quint32(m_bytes.size()));
}

PatrolTable PatrolTable::fromEntries(const QList<QList<QByteArray>> &steps)
{
    PatrolTable table;
    table.m_built = true;
    table.PatrolStepCount = int(steps.size());
    table.PatrolLineCount = steps.isEmpty() ? 0 : int(steps.first().size());
    table.m_ends.append(0);
    for (int i = 0; i < table.PatrolLineCount; ++i)
        for (const QList<QByteArray> &step : steps)
            table.append(step.at(i));
    return table;
}

PatrolTable CompilePatrolPlan(const PatrolCompileInput &input, MatrixProfile &hd, MatrixProfile &sd,
                              const std::function<void(const QString &)> &formatError)
{
    const PlanText &plan = input.lines;
    const int lineCount = plan.planLineCount();

    int steps = 0;
    qsizetype end = -1;
    for (int i = 0; i < lineCount; ++i) {
        const qsizetype start = end + 1;
        end = plan.lineEnd(start);
        steps = std::max(steps, 1 + int(plan.mid(start, end - start).count(QLatin1Char(','))));
    }

    PatrolTable table;
    table.PatrolStepCount = steps;
    table.PatrolLineCount = lineCount;
    table.m_plan = plan;
    table.m_mode = input.mode;
    table.m_built = input.templateMode;
    if (input.templateMode) {
        table.m_ends.reserve(qsizetype(steps) * lineCount + 1);
        table.m_ends.append(0);
    }

    // Made once for the whole plan: a line that fills fewer slots than an earlier one (commas
    // after its ">") keeps the earlier line's texts in the rest.
    QVector<PatrolTable::Slice> buffer(steps + 1);
    end = -1;
    for (int i = 1; i <= lineCount; ++i) {
        const qsizetype lineStart = end + 1;
        end = plan.lineEnd(lineStart);
        const QString line = plan.mid(lineStart, end - lineStart);
        const LineFields f = fieldsOf(line);
        const int count = f.inputCount;

        int slot = 1;
        qsizetype from = 0;
        for (qsizetype k = 0; k < line.size(); ++k) {
            const QChar c = line.at(k);
            if (c == QLatin1Char(',') || c == QLatin1Char('>')) {
                buffer[slot++] = {qint32(lineStart + from), qint32(k - from)};
                from = k + 1;
                if (c == QLatin1Char('>'))
                    break;
            }
        }
        if (f.filled < count)
            table.m_carried.insert(i, buffer.mid(f.filled + 1, count - f.filled));

        if (!input.templateMode)
            continue;

        MatrixProfile &profile = count == steps ? hd : sd;
        const Conversion conversion = conversionOf(profile);
        const QByteArray outputText = f.hasOutput ? Gbk::encode(line.mid(f.output)) : QByteArray();
        const int output = PatrolPlan::decimal(outputText);
        for (int l = 1; l <= steps; ++l) {
            const PatrolTable::Slice s = buffer[(l - 1) % count + 1];
            const QByteArray inputText = Gbk::encode(plan.mid(s.start, s.length));
            if (conversion.inputIsNumber)
                PatrolPlan::decimal(inputText);
            const SwitchCommand cmd = BuildTemplateCommand(profile, inputText, output);
            if (cmd.form == SwitchCommand::Form::None) {
                if (formatError)
                    formatError(cmd.error);
                table.append(QByteArray());
                continue;
            }
            table.append(cmd.text);
        }
    }
    if (input.templateMode)
        table.m_carried.clear();
    return table;
}
