#pragma once

#include "MatrixProfile.h"

#include <QMutexLocker>

// A template of three one-byte slots: a marker, the input, the output; no checksum.
inline void setTemplate(MatrixProfile &p, const QByteArray &marker, const QByteArray &conv,
                        bool zeroIsOne = false)
{
    QMutexLocker lock(&p.mutex);
    p.StrCodes = {};
    p.StrCodes[0] = marker;
    p.InputPos = 2;
    p.OutputPos = 3;
    p.Conv15 = conv;
    p.ZeroIsOne = zeroIsOne;
    p.UseChecksum = false;
}
