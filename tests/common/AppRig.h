#pragma once

#include "AppContext.h"
#include "FakeView.h"
#include "IniFile.h"
#include "Links.h"
#include "LiveControls.h"
#include "MatrixProfile.h"
#include "RecordingPrompts.h"

#include <QTemporaryDir>

// What the main window hands to the rest of the program, built in a temporary folder: real
// settings files, both profiles, real links (opened by the test on a pty or a local peer),
// recording dialogs and a recording main view.
struct AppRig
{
    QTemporaryDir dir;
    IniFile save {dir.filePath(QStringLiteral("Save"))};
    IniFile config {dir.filePath(QStringLiteral("Config"))};
    IniFile configVga {dir.filePath(QStringLiteral("ConfigVGA"))};
    MatrixProfile sd {MatrixProfile::Kind::SD};
    MatrixProfile hd {MatrixProfile::Kind::HD};
    Links links;
    RecordingPrompts prompts;
    FakeView view;
    LiveControls live;
    AppContext ctx {save, config, configVga, sd, hd, links, prompts, view, live};

    IniFile &fileOf(MatrixProfile::Kind k)
    {
        return k == MatrixProfile::Kind::SD ? config : configVga;
    }
    MatrixProfile &profileOf(MatrixProfile::Kind k)
    {
        return k == MatrixProfile::Kind::SD ? sd : hd;
    }
};
