#pragma once

#include "MatrixProfile.h"

#include <QByteArrayList>

// Every slot and setting of a profile's command template: the slot texts in order (the slots
// not given are left empty), the slots of the input and the output, the form 15 is converted
// to, whether channel 1 is sent as 0, and whether a checksum ends the command. The profile is
// not locked: for a profile no other thread uses yet.
inline void fillTemplate(MatrixProfile &profile, const QByteArrayList &slotTexts, int inputPos,
                         int outputPos, const QByteArray &conv15 = "0F", bool zeroIsOne = false,
                         bool checksum = false)
{
    for (size_t i = 0; i < profile.StrCodes.size(); ++i)
        profile.StrCodes[i]
            = qsizetype(i) < slotTexts.size() ? slotTexts[qsizetype(i)] : QByteArray();
    profile.InputPos = inputPos;
    profile.OutputPos = outputPos;
    profile.Conv15 = conv15;
    profile.ZeroIsOne = zeroIsOne;
    profile.UseChecksum = checksum;
}
