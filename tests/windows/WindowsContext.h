#pragma once

#include "AppRig.h"

#include <QWidget>

// The application context of the windows' tests; `mainWindow` stands in as the windows' parent.
struct WindowsContext : AppRig
{
    QWidget mainWindow;
};
