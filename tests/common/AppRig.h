#pragma once

#include "AppContext.h"
#include "FakeView.h"
#include "IniFile.h"
#include "LinkWaits.h"
#include "Links.h"
#include "LiveControls.h"
#include "MatrixProfile.h"
#include "Pty.h"
#include "RecordingPrompts.h"

#include <QTemporaryDir>

// What the main window hands to the rest of the program, built in a temporary folder: real
// settings files, both profiles, real links (opened by the test on `pty` or a local peer),
// recording dialogs and a recording main view.
struct AppRig
{
    QTemporaryDir dir;
    IniFile save {dir.filePath(QStringLiteral("Save"))};
    IniFile config {dir.filePath(QStringLiteral("Config"))};
    IniFile configVga {dir.filePath(QStringLiteral("ConfigVGA"))};
    MatrixProfile sd {MatrixProfile::Kind::SD};
    MatrixProfile hd {MatrixProfile::Kind::HD};
    Pty pty; // outlives the links, so they never see the device vanish under them
    Links links;
    RecordingPrompts prompts;
    FakeView view;
    LiveControls live;
    AppContext ctx {save, config, configVga, sd, hd, links, prompts, view, live};

    // The serial link on the slave side of `pty`; the test reads and writes the master.
    bool openSerial() { return LinkWaits::openSerial(links, pty); }

    IniFile &fileOf(MatrixProfile::Kind k)
    {
        return k == MatrixProfile::Kind::SD ? config : configVga;
    }
    MatrixProfile &profileOf(MatrixProfile::Kind k)
    {
        return k == MatrixProfile::Kind::SD ? sd : hd;
    }
};
