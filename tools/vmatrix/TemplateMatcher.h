#pragma once

#include "MatrixCommand.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

struct MatrixProfile;

// Recognises the template command of one profile. Rather than take the bytes apart (the
// "3135" form gives channel fields of varying length), it asks the program's own builder
// for the command of every input 0..inputs to every output 1..outputs and looks frames up
// among those.
class TemplateMatcher final
{
public:
    struct Summary
    {
        QString file;
        QByteArray layout; // the slots in order, "<input>" and "<output>" in their places
        QByteArray conv15;
        bool zeroIsOne = false;
        bool checksum = false;
        bool selected = false; // the file switches the template on for its profile
        int routesTried = 0; // input 0..inputs to output 1..outputs
        int routesWithCommand = 0;
    };
    struct Match
    {
        MatrixCommand::Check check = MatrixCommand::Check::Ok;
        QVector<RoutePair> routes; // one, or several when Ambiguous
        quint8 expectedChecksum = 0;
    };

    // Throws AppError when the profile builds no template command (a conversion form other
    // than "0F"/"3135", a slot position outside 1..10, nothing at all to send, or a failure
    // for every route, such as a checksum over a slot that is not a hexadecimal number).
    TemplateMatcher(MatrixProfile &profile, int inputs, int outputs);
    // The template of a Config or ConfigVGA file, read the way the program reads it at
    // start. Throws AppError for a file that cannot be read.
    static TemplateMatcher fromFile(const QString &path, int inputs, int outputs);

    // The frame is the command of a route (several when Ambiguous).
    std::optional<Match> exact(const QByteArray &frame) const;
    // The frame is a route's command with a wrong checksum byte or without one.
    std::optional<Match> nearMiss(const QByteArray &frame) const;

    const Summary &summary() const { return m_summary; }

private:
    struct Candidate
    {
        RoutePair route;
        quint8 checksum = 0;
    };

    Summary m_summary;
    QHash<QByteArray, QVector<RoutePair>> m_commands;
    // With a checksum: each command without its last byte.
    QHash<QByteArray, QVector<Candidate>> m_bodies;
};
