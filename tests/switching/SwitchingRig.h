#pragma once

#include "AppRig.h"
#include "ProfileTemplates.h"
#include "PtyLinks.h"

// The pseudo-terminal of a SwitchingRig: a base of its own, so that it is built before the
// links and outlives them, and they never see the device vanish under them.
struct RigPty
{
    Pty pty;
};

// The scene, patrol and pace tests' context: the main view shows its inputs by number, both
// intervals are 1 ms so that a test waits only where it means to, and the serial link goes to
// `pty`, whose master the test reads and writes.
struct SwitchingRig : RigPty, AppRig
{
    SwitchingRig()
    {
        view.numberCaptions();
        view.sd.interval = view.hd.interval = QStringLiteral("1");
    }

    bool openSerial() { return LinkWaits::openSerial(links, pty); }
};
