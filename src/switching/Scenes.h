#pragma once

#include "MatrixProfile.h"

#include <QByteArray>
#include <QString>

struct AppContext;

// Saving and recalling the 30 scenes of each profile. A scene is a copy of the profile's
// route record in Save, one section per scene (the section name is the button's hint).
// Everything here runs on the UI thread.
class Scenes final
{
public:
    explicit Scenes(AppContext &ctx);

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

private:
    MatrixProfile &profile(MatrixProfile::Kind kind) const;
    AppContext &m_ctx;
};
