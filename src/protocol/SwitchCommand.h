#pragma once

#include <QByteArray>
#include <QString>

#include "NumberFormats.h"

struct MatrixProfile;

// The result of one build. `bytes` is what goes on the wire: the text command itself, or
// HexTextToStr of the hex text, converted under the profile's lock as part of the build.
struct SwitchCommand
{
    enum class Form { Text, Hex, None };
    Form form = Form::None;
    QByteArray text; // text command or hex text (also the log line)
    QByteArray bytes; // empty for Form::None
    QString error; // Form::None: the message to show (format error, bad slot position)
};

// The text of the format-error message box, shown for a conversion form other than
// "0F" and "3135".
QString FormatErrorMessage();
// The text shown instead of a template command when "输入位于" or "输出位于" names no slot
// 1..10 (a hand-edited settings file); no slot is written then.
QString PositionErrorMessage();

// Builds the switch command of `profile` for input `inputText` to output `output` (from 1):
// the template command when profile.UseTemplate is set, else the default text command.
// BuildTemplateCommand builds the template whatever the flag says (the patrol's template mode).
// Both lock profile.mutex across slots, checksum and hex conversion, and leave the channel
// texts of this command in the two channel slots. They throw AppError with
// "'%s' is not a valid integer value" where a number is needed and not given, or where a
// slot is not one hex number while the checksum is on; nothing is to be sent then.
SwitchCommand BuildSwitchCommand(MatrixProfile &profile, const QByteArray &inputText, int output);
SwitchCommand BuildTemplateCommand(MatrixProfile &profile, const QByteArray &inputText, int output);

// Recomputes profile.ChecksumText from its StrCodes. Caller holds profile.mutex.
// Throws AppError for a slot that is not one hexadecimal number.
void UpdateChecksum(MatrixProfile &profile);
