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

void saveFile(const QString &path, const QList<QByteArray> &lines)
{
    if (!AtomicFile::replace(path, joinLines(lines)))
        throw AppError(Messages::unableToWrite(path));
}

QList<QByteArray> loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // A plan of every input for every output of the largest matrix is a few hundred KB; a
    // larger file is not a plan, and laying out megabytes in Memo1 takes seconds and hundreds
    // of MB.
    if (file.size() > MaxFileBytes)
        throw AppError(QStringLiteral("巡检方案文件过大（%1字节），最大支持%2字节。")
                           .arg(file.size())
                           .arg(MaxFileBytes));
    return splitLines(file.readAll());
}

QList<QByteArray> splitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            lines << text.mid(start, i - start);
            i += (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QByteArray joinLines(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

QString problem(const QList<QByteArray> &lines)
{
    if (lines.isEmpty())
        return QStringLiteral("巡检方案为空，请先输入方案。");
    qint64 steps = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        steps = std::max<qint64>(steps, 1 + line.count(','));
        if (line.contains('>'))
            continue;
        // A loaded file can hold one line of megabytes: the box shows its start only.
        constexpr qsizetype ShownChars = 40;
        QString shown = line.isEmpty() ? QStringLiteral("（空行）") : Gbk::decode(line);
        if (shown.size() > ShownChars)
            shown = shown.left(ShownChars) + QStringLiteral("…");
        return QStringLiteral("巡检方案第%1行缺少“>”和输出通道：%2").arg(i + 1).arg(shown);
    }
    // The table holds a command for every step of every line: one long line among many short
    // ones (a pasted or loaded file) would ask for more memory than there is.
    if (steps * lines.size() > MaxCommands)
        return QStringLiteral("巡检方案过大：%1步×%2行，超过%3条指令。")
            .arg(steps)
            .arg(lines.size())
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

PatrolTable CompilePatrolPlan(const PatrolCompileInput &input, MatrixProfile &hd, MatrixProfile &sd,
                              const std::function<void(const QString &)> &formatError)
{
    const QList<QByteArray> &lines = input.lines;
    const int lineCount = int(lines.size());

    QVector<int> inputCounts(lineCount + 1, 0);
    int steps = 0;
    for (int i = 1; i <= lineCount; ++i) {
        inputCounts[i] = 1 + int(lines.at(i - 1).count(','));
        steps = std::max(steps, inputCounts[i]);
    }

    PatrolTable table;
    table.PatrolStepCount = steps;
    table.PatrolLineCount = lineCount;
    table.entries = TArr(steps + 1, QVector<QByteArray>(lineCount + 1));

    // Made once for the whole plan: a line that fills fewer slots than an earlier one (commas
    // after its ">") keeps the earlier line's texts in the rest.
    QVector<QByteArray> buffer(steps + 1);

    for (int i = 1; i <= lineCount; ++i) {
        const QByteArray &line = lines.at(i - 1);
        const int count = inputCounts[i];

        const qsizetype lastArrow = line.lastIndexOf('>');
        const QByteArray outputText = lastArrow < 0 ? QByteArray() : line.mid(lastArrow + 1);

        int slot = 1;
        qsizetype from = 0;
        for (qsizetype k = 0; k < line.size(); ++k) {
            const char c = line.at(k);
            if (c == ',' || c == '>') {
                buffer[slot++] = line.mid(from, k - from);
                from = k + 1;
                if (c == '>')
                    break;
            }
        }

        MatrixProfile &profile = count == steps ? hd : sd;
        Conversion conversion;
        int output = 0;
        if (input.templateMode) {
            conversion = conversionOf(profile);
            output = PatrolPlan::decimal(outputText);
        }

        for (int l = 1; l <= steps; ++l) {
            const QByteArray &inputText = buffer[(l - 1) % count + 1];
            if (!input.templateMode) {
                table.entries[l][i] = inputText + input.mode + outputText;
                continue;
            }
            if (conversion.inputIsNumber)
                PatrolPlan::decimal(inputText);
            const SwitchCommand cmd = BuildTemplateCommand(profile, inputText, output);
            if (cmd.form == SwitchCommand::Form::None) {
                if (formatError)
                    formatError(cmd.error);
                continue;
            }
            table.entries[l][i] = cmd.text;
        }
    }
    return table;
}
