#pragma once

#include <QByteArray>
#include <QString>

struct MatrixProfile;

// The result of one build. `bytes` is what goes on the wire: the text command itself, or
// HexTextToStr of the hex text, converted under the profile's lock as part of the build.
struct SwitchCommand
{
    enum class Form { Text, Hex, None };
    Form form = Form::None;
    QByteArray text;  // text command or hex text (also the log line)
    QByteArray bytes; // empty for Form::None
    QString error;    // Form::None: the message to show (format error, bad slot position)
};

// The text of the format-error message box, shown for a conversion form other than
// "0F" and "3135".
QString FormatErrorMessage();

// Builds the switch command of `profile` for input `inputText` to output `output` (from 1).
// Template form when profile.UseTemplate, else the default text command; `forceTemplate`
// chooses the template regardless of the flag (the patrol's template mode).
// Locks profile.mutex for the whole build. Throws AppError with
// "'%s' is not a valid integer value" where a number is needed and not given.
SwitchCommand BuildSwitchCommand(MatrixProfile &profile, const QByteArray &inputText, int output);
SwitchCommand BuildTemplateCommand(MatrixProfile &profile, const QByteArray &inputText,
                                   int output);

// Recomputes profile.ChecksumText from its StrCodes. Caller holds profile.mutex.
// Throws AppError for a slot that is not one hexadecimal number.
void UpdateChecksum(MatrixProfile &profile);

// Number formats of the builder.
QByteArray hex2(qint64 v); // upper-case hex, at least two digits; negative as 32-bit two's complement
QByteArray dec(qint64 v);
// Strict whole-text integer conversion: blanks, sign, decimal digits or hex after "$", "x",
// "X", "0x", "0X". Throws AppError("'<text>' is not a valid integer value").
int toInt(const QByteArray &text);
