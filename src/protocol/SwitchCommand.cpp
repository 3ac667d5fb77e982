#include "SwitchCommand.h"

#include "AppError.h"
#include "HexText.h"
#include "MatrixProfile.h"

#include <QMutexLocker>

namespace {

bool isSlot(int position)
{
    return position >= 1 && position <= 10;
}

SwitchCommand refused(const QString &message)
{
    SwitchCommand command;
    command.form = SwitchCommand::Form::None;
    command.error = message;
    return command;
}

// Caller holds profile.mutex.
SwitchCommand buildTemplateLocked(MatrixProfile &profile, const QByteArray &inputText, int output)
{
    const bool form0F = profile.Conv15 == "0F";
    if (!form0F && profile.Conv15 != "3135")
        return refused(FormatErrorMessage());
    // Checked before anything is written: a position from a hand-edited file must never
    // reach past the ten slots.
    if (!isSlot(profile.InputPos) || !isSlot(profile.OutputPos))
        return refused(PositionErrorMessage());

    // Both channel texts are made before either slot changes, so a bad input text leaves
    // the template as it was.
    const qint64 z = profile.ZeroIsOne ? 1 : 0;
    QByteArray inputSlot;
    QByteArray outputSlot;
    if (form0F) {
        inputSlot = hex2(qint64(toInt(inputText)) - z);
        outputSlot = hex2(qint64(output) - z);
    } else if (profile.ZeroIsOne) {
        inputSlot = StrToHexText(dec(qint64(toInt(inputText)) - 1));
        outputSlot = StrToHexText(dec(qint64(output) - 1));
    } else {
        // The input text goes out as its characters, a display name included.
        inputSlot = StrToHexText(inputText);
        outputSlot = StrToHexText(dec(output));
    }
    profile.StrCodes[size_t(profile.InputPos - 1)] = inputSlot;
    profile.StrCodes[size_t(profile.OutputPos - 1)] = outputSlot; // wins when both share a slot

    QByteArray hexText;
    for (const QByteArray &slot : profile.StrCodes)
        hexText += slot;
    if (profile.UseChecksum) {
        UpdateChecksum(profile);
        hexText += profile.ChecksumText;
    }

    SwitchCommand command;
    command.form = SwitchCommand::Form::Hex;
    command.text = hexText;
    command.bytes = HexTextToStr(hexText);
    return command;
}

} // namespace

QString FormatErrorMessage()
{
    return QStringLiteral("代码格式不正确！请重新设置。\r15只能转换为\"0F\"或\"3135\"两种格式！\r"
                          "请在本程序所在目录下的Config文件设置，可使用记事修改。");
}

QString PositionErrorMessage()
{
    return QStringLiteral("代码格式不正确！输入位于/输出位于必须在1到10之间。");
}

SwitchCommand BuildSwitchCommand(MatrixProfile &profile, const QByteArray &inputText, int output)
{
    QMutexLocker lock(&profile.mutex);
    if (profile.UseTemplate)
        return buildTemplateLocked(profile, inputText, output);

    SwitchCommand command;
    command.form = SwitchCommand::Form::Text;
    command.text = inputText + profile.ModeLetter + dec(output);
    command.bytes = command.text;
    return command;
}

SwitchCommand BuildTemplateCommand(MatrixProfile &profile, const QByteArray &inputText, int output)
{
    QMutexLocker lock(&profile.mutex);
    return buildTemplateLocked(profile, inputText, output);
}

void UpdateChecksum(MatrixProfile &profile)
{
    qint64 sum = 0;
    for (const QByteArray &slot : profile.StrCodes) {
        if (!slot.isEmpty())
            sum += toInt('$' + slot);
    }
    // A slot of FFFFFFFF counts as -1; the remainder is kept in 0..255 so the text stays two
    // digits.
    int remainder = int(sum % 256);
    if (remainder < 0)
        remainder += 256;
    profile.ChecksumText = hex2(remainder);
}
