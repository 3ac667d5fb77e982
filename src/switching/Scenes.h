#pragma once

#include "MatrixProfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct AppContext;
class OperationProgress;

// Saving and recalling the 30 scenes of each profile. A scene is a copy of the profile's
// route record in Save, one section per scene (the section name is the button's hint).
// Everything here runs on the UI thread.
class Scenes final
{
public:
    explicit Scenes(AppContext &ctx);

    // Where a recall shows how far it is and can be stopped; none by default.
    void setProgress(OperationProgress *progress) { m_progress = progress; }
    // Ends a running recall after the command being sent: the outputs restored so far stay,
    // the rest are left as they are, and the log says where the recall stopped.
    void stop();

    // Copies outputs 1..N of the profile's route record from its settings file to `section`.
    void save(MatrixProfile::Kind kind, const QString &section);
    // Restores outputs 1..N from `section` and sends one switch command per output, pausing
    // the profile's interval after each; the HD grid is rebuilt afterwards. Throws AppError on
    // a text that must be a number and is not: the recall stops at that output. A link that
    // fails during the recall ends it (LinkLost) before the next output is restored.
    void recall(MatrixProfile::Kind kind, const QString &section);

    struct Layout
    {
        int columns = 0;
        int rows = 0;
        int outputs = 0; // columns × rows, kept within the 256 outputs there are
    };
    // The numbers shown in the profile's column and row combos. Throws AppError when one is
    // not a whole number.
    Layout layout(MatrixProfile::Kind kind) const;
    // The text a recalled HD entry is sent as: the number of the lowest input whose display
    // name it is, else the entry itself.
    QByteArray hdInputFor(const QByteArray &entry) const;

    // The first routes a scene holds, in output order: output n and its stored entry, from
    // output 1 on, at most `limit` of them. A save writes outputs 1..N, so a scene that holds
    // routes holds output 1, and the routes end at the first output it does not hold.
    struct Route
    {
        int output;
        QByteArray entry;
    };
    QList<Route> storedRoutes(const QString &section, int limit) const;
    bool holdsRoutes(const QString &section) const { return !storedRoutes(section, 1).isEmpty(); }

private:
    MatrixProfile &profile(MatrixProfile::Kind kind) const;
    AppContext &m_ctx;
    OperationProgress *m_progress = nullptr;
    bool m_stopRequested = false;
};
