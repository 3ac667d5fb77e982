#pragma once

#include "AppRig.h"
#include "ProfileTemplates.h"

// The scene, patrol and pace tests' context: the main view shows its inputs by number, and
// both intervals are 1 ms so that a test waits only where it means to.
struct Rig : AppRig
{
    Rig()
    {
        view.numberCaptions();
        view.sd.interval = view.hd.interval = QStringLiteral("1");
    }
};
