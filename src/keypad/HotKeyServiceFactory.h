#pragma once

#include "HotKeyService.h"

#include <QString>

#include <memory>

// The hot-key service of this desktop: Windows' on Windows, X11's where the application runs
// on an X display, otherwise one that offers none (available() false).
std::unique_ptr<HotKeyService> createHotKeyService();

// The one line the program writes to standard error when the desktop offers no global hot
// keys (no newline at the end).
QString hotKeysUnavailableNotice();
