#include "CommandParser.h"

#include "HexText.h"

#include <QRegularExpression>

#include <utility>

namespace {

// The program sends the set-ID command as the hex text "44 45 56 41 " and the ID, so the
// wire carries these four bytes and then the ID byte.
QByteArray setIdPrefix()
{
    return HexTextToStr("44 45 56 41");
}

MatrixCommand make(MatrixCommand::Kind kind, const QByteArray &frame)
{
    MatrixCommand command;
    command.kind = kind;
    command.bytes = frame;
    return command;
}

std::optional<MatrixCommand> parseText(const QByteArray &frame)
{
    // Channel numbers are at most 256; nine digits still fit an int, so a long number is
    // reported as out of range instead of overflowing.
    static const QRegularExpression routePattern(
        QStringLiteral("^([0-9]{1,9})([BVA])([0-9]{1,9})$"));
    static const QRegularExpression edidPattern(
        QStringLiteral("^EDID([0-9]{1,9})R([0-9]{1,9})\\.$"));
    static const QRegularExpression edidAllPattern(QStringLiteral("^EDIDC([0-9]{1,9})All\\.$"));
    static const QRegularExpression panelPattern(QStringLiteral("^\\*HK([0-9]{2})$"));

    // Latin-1 keeps every byte one character, so a byte above 0x7F can never pass for a
    // digit or a letter.
    const QString text = QString::fromLatin1(frame);
    if (text == QLatin1String("INITSYS"))
        return make(MatrixCommand::Kind::InitSys, frame);
    if (const auto m = panelPattern.match(text); m.hasMatch()) {
        // The front panel has keys with the codes 00..15 and 20..25 only.
        const int code = m.captured(1).toInt();
        if (code > 25 || (code > 15 && code < 20))
            return std::nullopt;
        MatrixCommand command = make(MatrixCommand::Kind::PanelKey, frame);
        command.panelCode = code;
        return command;
    }
    if (const auto m = edidAllPattern.match(text); m.hasMatch()) {
        MatrixCommand command = make(MatrixCommand::Kind::EdidCopy, frame);
        command.output = m.captured(1).toInt();
        command.allInputs = true;
        return command;
    }
    if (const auto m = edidPattern.match(text); m.hasMatch()) {
        MatrixCommand command = make(MatrixCommand::Kind::EdidCopy, frame);
        command.input = m.captured(1).toInt();
        command.output = m.captured(2).toInt();
        return command;
    }
    if (const auto m = routePattern.match(text); m.hasMatch()) {
        MatrixCommand command = make(MatrixCommand::Kind::Route, frame);
        command.input = m.captured(1).toInt();
        command.output = m.captured(3).toInt();
        const QChar mode = m.captured(2).at(0);
        command.video = mode != QLatin1Char('A');
        command.audio = mode != QLatin1Char('V');
        return command;
    }
    return std::nullopt;
}

MatrixCommand templateCommand(const QByteArray &frame, const TemplateMatcher::Match &match)
{
    MatrixCommand command = make(MatrixCommand::Kind::Template, frame);
    command.check = match.check;
    command.candidates = match.routes;
    command.expectedChecksum = match.expectedChecksum;
    if (match.check != MatrixCommand::Check::Ambiguous) {
        command.input = match.routes.first().input;
        command.output = match.routes.first().output;
    }
    // The template has no mode letter: it switches the whole channel.
    command.video = command.audio = true;
    return command;
}

} // namespace

CommandParser::CommandParser(std::optional<TemplateMatcher> matcher)
    : m_matcher(std::move(matcher))
{
}

MatrixCommand CommandParser::parse(const QByteArray &frame) const
{
    // The template goes first: the operator defined it for this matrix, and a template
    // that happens to spell a text command means the template.
    if (m_matcher) {
        if (auto match = m_matcher->exact(frame))
            return templateCommand(frame, *match);
    }
    if (auto command = parseText(frame))
        return *command;
    const QByteArray idPrefix = setIdPrefix();
    if (frame.startsWith(idPrefix) && frame.size() <= idPrefix.size() + 1) {
        MatrixCommand command = make(MatrixCommand::Kind::SetId, frame);
        if (frame.size() > idPrefix.size())
            command.id = quint8(frame.back());
        return command;
    }
    if (m_matcher) {
        if (auto match = m_matcher->nearMiss(frame))
            return templateCommand(frame, *match);
    }
    MatrixCommand unknown = make(MatrixCommand::Kind::Unknown, frame);
    unknown.near = nearMissOf(frame, m_matcher.has_value());
    return unknown;
}
