#pragma once

#include <QtGlobal>

// How long a step may take before a test calls it too slow: the aim on a plain build, or the
// room a sanitizer build needs, which checks every memory access and runs several times slower.
constexpr qint64 timeLimitMs(qint64 plainMs, qint64 sanitizedMs)
{
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(plainMs);
    return sanitizedMs;
#else
    Q_UNUSED(sanitizedMs);
    return plainMs;
#endif
}
