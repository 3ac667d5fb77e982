#pragma once

#include "NearMiss.h"

#include <QByteArray>
#include <QVector>

#include <optional>

// One input-to-output pair, both counted from 1 (input 0 is what a scene of unrecorded
// outputs sends; it is kept so that it can be reported).
struct RoutePair
{
    int input = 0;
    int output = 0;
    friend bool operator==(const RoutePair &a, const RoutePair &b)
    {
        return a.input == b.input && a.output == b.output;
    }
};

// What one frame of bytes meant to the matrix.
struct MatrixCommand
{
    enum class Kind {
        Route, // default text command: input, "B"/"V"/"A", output
        PanelKey, // "*HK00" .. "*HK25"
        EdidCopy, // "EDID" x1 "R" x2 "." or "EDIDC" x2 "All."
        InitSys, // "INITSYS"
        SetId, // 44 45 56 41 and the ID byte
        Template, // the profile's template command
        Unknown,
    };
    // How far a template command matched.
    enum class Check {
        Ok,
        WrongChecksum, // everything but the last byte fits a route
        MissingChecksum, // the command of a route, but the checksum byte is not there
        Ambiguous, // the bytes fit more than one route
    };

    Kind kind = Kind::Unknown;
    QByteArray bytes; // the frame as it arrived

    int input = 0; // Route, EdidCopy, Template
    int output = 0; // Route, EdidCopy, Template
    bool video = false; // Route, Template
    bool audio = false; // Route, Template
    bool allInputs = false; // EdidCopy of the "EDIDC" form
    int panelCode = -1; // PanelKey
    std::optional<quint8> id; // SetId; empty when the ID byte is missing

    Check check = Check::Ok; // Template
    quint8 expectedChecksum = 0; // Template, WrongChecksum and MissingChecksum
    QVector<RoutePair> candidates; // Template, Ambiguous

    NearMiss near; // Unknown: what the frame comes close to, when anything
};

// What the matrix made of a command it understood.
enum class Verdict {
    Done, // carried out
    NoSuchInput, // a channel number outside the matrix: nothing changes
    NoSuchOutput,
    Ignored, // a template command with a checksum fault or more than one meaning, a set-ID
             // command without its ID byte
};
