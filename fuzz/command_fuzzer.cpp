// Random profiles (slot positions outside 1..10 included), random input texts and outputs.
// A build never crashes, never writes outside the ten slots nor into any other field, leaves
// the profile unlocked, and each result agrees with its form. AppError is an allowed ending.

#include "AppError.h"
#include "HexText.h"
#include "MatrixProfile.h"
#include "SwitchCommand.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Aborting, rather than throwing or returning, makes libFuzzer report the run as a crash and keep
// its input.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "command_fuzzer: %s\n", what);
        std::abort();
    }
}

// The size is passed along because the random string may hold zero bytes, at which a plain C
// string would end.
QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

bool isSlot(int position)
{
    return position >= 1 && position <= 10;
}

// Half the draws come from -2..12, where 10 of the 15 values are real slots and the rest lie just
// outside; a draw over all ints would hardly ever hit a slot.
int randomPosition(FuzzedDataProvider &in)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-2, 12) : in.ConsumeIntegral<int>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Draws consume the input in sequence, so adding or reordering one changes what saved inputs
    // mean.
    FuzzedDataProvider in(data, size);

    MatrixProfile profile(in.ConsumeBool() ? MatrixProfile::Kind::SD : MatrixProfile::Kind::HD);
    profile.UseTemplate = in.ConsumeBool();
    profile.ZeroIsOne = in.ConsumeBool();
    profile.UseChecksum = in.ConsumeBool();
    const bool templateMode = in.ConsumeBool(); // the patrol's "H" mode
    // Only the first two count as valid below; "0f" differs from a valid form by case alone.
    static const char *const forms[] = {"0F", "3135", "0f", ""};
    // Values below 240 pick each listed form equally often (5 gives 5 % 4 = 1, "3135"); 240 to 255
    // take up to six random bytes instead.
    const auto formPick = in.ConsumeIntegral<uint8_t>();
    profile.Conv15 = formPick < 240 ? QByteArray(forms[formPick % 4])
                                    : bytesOf(in.ConsumeRandomLengthString(6));
    profile.InputPos = randomPosition(in);
    profile.OutputPos = randomPosition(in);
    for (QByteArray &slot : profile.StrCodes)
        slot = bytesOf(in.ConsumeRandomLengthString(10));
    profile.ModeLetter = bytesOf(in.ConsumeRandomLengthString(2));
    profile.ChecksumText = "??";
    // Marks at both ends of the neighbouring arrays reveal a write that strays into either end.
    profile.OutputNames.front() = "first name";
    profile.OutputNames.back() = "last name";
    profile.RouteRecord.front() = "first route";
    profile.RouteRecord.back() = "last route";
    const int output
        = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(1, 256) : in.ConsumeIntegral<int>();
    // Takes all that is left, so it has to stay the last draw.
    const QByteArray input = bytesOf(in.ConsumeRemainingBytesAsString());

    // Copied before the build, which may write channel codes into the profile's slots.
    const auto slotsBefore = profile.StrCodes;
    const int inputPos = profile.InputPos;
    const int outputPos = profile.OutputPos;
    const QByteArray conv15 = profile.Conv15;
    const QByteArray modeLetter = profile.ModeLetter;
    const auto namesBefore = profile.OutputNames;
    const auto routesBefore = profile.RouteRecord;
    const bool usesTemplate = templateMode || profile.UseTemplate;
    const bool validForm = conv15 == "0F" || conv15 == "3135";
    const bool validPositions = isSlot(inputPos) && isSlot(outputPos);

    bool threw = false;
    SwitchCommand built;
    // Any other exception type escapes and ends the run as a failure.
    try {
        built = templateMode ? BuildTemplateCommand(profile, input, output)
                             : BuildSwitchCommand(profile, input, output);
    } catch (const AppError &) {
        threw = true;
    }

    // Checked after a throw too; the unlock releases what a successful tryLock took.
    check(profile.mutex.tryLock(), "profile left locked");
    profile.mutex.unlock();
    check(profile.InputPos == inputPos && profile.OutputPos == outputPos, "positions changed");
    check(profile.Conv15 == conv15 && profile.ModeLetter == modeLetter, "template field changed");
    check(profile.OutputNames == namesBefore && profile.RouteRecord == routesBefore,
          "write outside the slots");
    // Positions count from 1 and the array from 0, so InputPos 3 is StrCodes[2]. Outside a valid
    // template build no slot at all may differ.
    for (size_t i = 0; i < profile.StrCodes.size(); ++i) {
        const int slot = int(i) + 1;
        if (!usesTemplate || !validForm || !validPositions
            || (slot != inputPos && slot != outputPos)) {
            check(profile.StrCodes[i] == slotsBefore[i], "slot changed that is no channel slot");
        }
    }

    // After a throw there is no result to compare, only whether throwing was permitted.
    if (threw) {
        check(usesTemplate && validForm && validPositions, "error outside a template build");
        return 0;
    }
    switch (built.form) {
    case SwitchCommand::Form::Text:
        check(!usesTemplate, "text command in template mode");
        check(built.text == input + modeLetter + dec(output), "text command");
        check(built.bytes == built.text, "text command bytes");
        break;
    case SwitchCommand::Form::Hex: {
        check(usesTemplate && validForm && validPositions, "template built from a bad profile");
        // Joined from the profile as the build left it, channel codes included, with the checksum
        // last.
        QByteArray joined;
        for (const QByteArray &slot : profile.StrCodes)
            joined += slot;
        if (profile.UseChecksum) {
            check(profile.ChecksumText.size() == 2, "checksum is not two digits");
            joined += profile.ChecksumText;
        }
        check(built.text == joined, "hex text is not the slots");
        check(built.bytes == HexTextToStr(built.text), "bytes are not the hex text");
        break;
    }
    // Bad positions or forms justify a refusal only in template mode; a text build must succeed
    // despite them.
    case SwitchCommand::Form::None:
        check(usesTemplate && (!validForm || !validPositions), "refused a sound template");
        check(!built.error.isEmpty() && built.bytes.isEmpty(), "refusal without message");
        break;
    }
    return 0;
}
