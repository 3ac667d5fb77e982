#pragma once

#include "HotKeyService.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

enum class HotKeyBackend { Windows, X11, Portal, None };

// Which service gives global hot keys here. X11's grabs on an X11 session (Qt on xcb there;
// under XWayland on a Wayland session they would see only the keys typed into X programs);
// the desktop's GlobalShortcuts portal on a Wayland session that offers it (asked only
// there); else none. sessionType and waylandDisplay are XDG_SESSION_TYPE and WAYLAND_DISPLAY.
HotKeyBackend chooseHotKeyBackend(const QString &platformName, const QByteArray &sessionType,
                                  const QByteArray &waylandDisplay,
                                  const std::function<bool()> &portalOffered);

// The hot-key service of this desktop: Windows' on Windows, else as chooseHotKeyBackend
// decides for this session; one that offers none has available() false.
std::unique_ptr<HotKeyService> createHotKeyService();

// The one line the program writes to standard error when the desktop offers no global hot
// keys (no newline at the end).
QString hotKeysUnavailableNotice();
