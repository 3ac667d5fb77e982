/*
 * Fills two hash tables in the constructor and afterwards only reads them. One maps a whole
 * command to the routes that produce it; the other, filled when the profile uses a checksum, maps
 * a command without its last byte to route and checksum. exact() searches the first and nearMiss()
 * the second. Ask exact() first: nearMiss() does not compare the last byte, so it would report a
 * correct frame as a near miss too.
 */
#include "TemplateMatcher.h"

#include "AppError.h"
#include "IniFile.h"
#include "MatrixProfile.h"
#include "SwitchCommand.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace {

// Slots count from 1 but StrCodes from 0, hence the slot - 1. Empty slots leave no gap: "AA" in
// slot 1, the output in 3 and the input in 4 give "AA <output> <input>".
QByteArray layoutOf(const MatrixProfile &profile)
{
    QByteArrayList parts;
    for (int slot = 1; slot <= 10; ++slot) {
        if (slot == profile.OutputPos)
            parts << "<output>";
        else if (slot == profile.InputPos)
            parts << "<input>";
        else if (!profile.StrCodes[slot - 1].isEmpty())
            parts << profile.StrCodes[slot - 1];
    }
    return parts.join(' ');
}

// Several routes outrank the single result: two routes sharing a body give Ambiguous, not
// WrongChecksum.
MatrixCommand::Check checkOf(int routes, MatrixCommand::Check single)
{
    return routes > 1 ? MatrixCommand::Check::Ambiguous : single;
}

} // namespace

TemplateMatcher::TemplateMatcher(MatrixProfile &profile, int inputs, int outputs)
{
    {
        // The lock ends with this block, so it is not held while BuildTemplateCommand works on the
        // same profile.
        QMutexLocker lock(&profile.mutex);
        m_summary.layout = layoutOf(profile);
        m_summary.conv15 = profile.Conv15;
        m_summary.zeroIsOne = profile.ZeroIsOne;
        m_summary.checksum = profile.UseChecksum;
        m_summary.selected = profile.UseTemplate;
    }
    QString firstFailure;
    // Inputs start at 0 and outputs at 1, so 24 inputs and 16 outputs make 25 * 16 = 400 tries.
    for (int input = 0; input <= inputs; ++input) {
        for (int output = 1; output <= outputs; ++output) {
            ++m_summary.routesTried;
            SwitchCommand command;
            try {
                command = BuildTemplateCommand(profile, QByteArray::number(input), output);
            } catch (const AppError &e) {
                // The program cannot send this route either (it shows the error instead),
                // e.g. a "3135" channel of two digits under a checksum: the checksum reads
                // "31 32" as one number and fails.
                if (firstFailure.isEmpty())
                    firstFailure = e.message();
                continue;
            }
            // A conversion form or a slot position the builder refuses holds for every route.
            if (command.form != SwitchCommand::Form::Hex)
                throw AppError(command.error.isEmpty()
                                   ? QStringLiteral("the template builds no command")
                                   : command.error);
            if (command.bytes.isEmpty())
                throw AppError(QStringLiteral("the template is empty: no StrCode slot is set"));
            ++m_summary.routesWithCommand;
            // A list, because different routes can give equal bytes.
            m_commands[command.bytes].append({input, output});
            // A one-byte command has no body left once its last byte is taken off, so it is not
            // entered.
            if (m_summary.checksum && command.bytes.size() > 1) {
                m_bodies[command.bytes.chopped(1)].append(
                    {{input, output}, quint8(command.bytes.back())});
            }
        }
    }
    if (m_summary.routesWithCommand == 0)
        throw AppError(QStringLiteral("the template builds no command: %1").arg(firstFailure));
}

TemplateMatcher TemplateMatcher::fromFile(const QString &path, int inputs, int outputs)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw AppError(QStringLiteral("cannot read the template file %1").arg(path));
    const IniFile file(info.absoluteFilePath());
    MatrixProfile profile(MatrixProfile::Kind::HD);
    LoadProfile(file, profile);
    TemplateMatcher matcher(profile, inputs, outputs);
    matcher.m_summary.file = path;
    return matcher;
}

std::optional<TemplateMatcher::Match> TemplateMatcher::exact(const QByteArray &frame) const
{
    const auto it = m_commands.constFind(frame);
    if (it == m_commands.cend())
        return std::nullopt;
    return Match {checkOf(it->size(), MatrixCommand::Check::Ok), *it, 0};
}

std::optional<TemplateMatcher::Match> TemplateMatcher::nearMiss(const QByteArray &frame) const
{
    if (m_bodies.isEmpty())
        return std::nullopt;
    // first() needs a filled list, which holds here because a list enters m_bodies only together
    // with its first candidate.
    auto found = [](const QVector<Candidate> &candidates, MatrixCommand::Check single) {
        Match match {checkOf(candidates.size(), single), {}, candidates.first().checksum};
        for (const Candidate &c : candidates)
            match.routes.append(c.route);
        return match;
    };
    // The whole frame is a body: the checksum byte was left off.
    if (const auto it = m_bodies.constFind(frame); it != m_bodies.cend())
        return found(*it, MatrixCommand::Check::MissingChecksum);
    // If AA 03 05 is a body with checksum B2, the frame AA 03 05 was caught above as
    // MissingChecksum, while AA 03 05 00 loses its 00 here and gives WrongChecksum with B2
    // expected.
    if (frame.size() > 1) {
        if (const auto it = m_bodies.constFind(frame.chopped(1)); it != m_bodies.cend())
            return found(*it, MatrixCommand::Check::WrongChecksum);
    }
    return std::nullopt;
}
