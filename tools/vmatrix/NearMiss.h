#pragma once

#include <QByteArray>

// What an unknown command comes close to: the program can compose texts that no matrix
// accepts (the EDID pad has no key for the "C" of EDIDC, the keypad appends "All" without a
// period, a scene recalls a display name), and the line printed for them says what the
// matrix would have understood instead.
struct NearMiss
{
    QByteArray key; // for the key=value form: "edid-all", "all-without-period", ...
    QByteArray text; // for people
    bool isEmpty() const { return key.isEmpty(); }
};

// `hasTemplate`: the matrix was given a template, so binary frames are not all unknown to it.
NearMiss nearMissOf(const QByteArray &frame, bool hasTemplate);
