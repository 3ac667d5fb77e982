/*
 * Picks the hot-key service in two steps: a decision made from its arguments alone, then
 * construction limited to the services compiled in. A Windows build skips the decision. Elsewhere
 * the platform name and two environment variables feed it, and a choice that cannot be built ends
 * in the null service, so the caller still gets an object.
 */
#include "HotKeyServiceFactory.h"

#include "NullHotKeyService.h"

#if defined(VANTRELO_HOTKEYS_WIN)
#include "WinHotKeyService.h"
#else
#include <QGuiApplication>
#if defined(VANTRELO_HOTKEYS_X11)
#include "X11HotKeyService.h"
#endif
#if defined(VANTRELO_HOTKEYS_PORTAL)
#include "PortalHotKeyService.h"
#endif
#endif

HotKeyBackend chooseHotKeyBackend(const QString &platformName, const QByteArray &sessionType,
                                  const QByteArray &waylandDisplay,
                                  const std::function<bool()> &portalOffered)
{
    if (platformName == QLatin1String("windows"))
        return HotKeyBackend::Windows;
    const QByteArray type = sessionType.toLower();
    // A session type that is set wins: "x11" with a Wayland display present still counts as X11.
    // The display decides only when the type is empty.
    const bool waylandSession = type == "wayland" || (type.isEmpty() && !waylandDisplay.isEmpty());
    if (!waylandSession)
        return platformName == QLatin1String("xcb") ? HotKeyBackend::X11 : HotKeyBackend::None;
    // An empty function counts as no portal; calling it would throw.
    return portalOffered && portalOffered() ? HotKeyBackend::Portal : HotKeyBackend::None;
}

std::unique_ptr<HotKeyService> createHotKeyService()
{
#if defined(VANTRELO_HOTKEYS_WIN)
    return std::make_unique<WinHotKeyService>();
#else
    const HotKeyBackend backend = chooseHotKeyBackend(
        QGuiApplication::platformName(), qgetenv("XDG_SESSION_TYPE"), qgetenv("WAYLAND_DISPLAY"),
        [] {
#if defined(VANTRELO_HOTKEYS_PORTAL)
            return PortalHotKeyService::offeredOn(QDBusConnection::sessionBus());
#else
            return false;
#endif
        });
#if defined(VANTRELO_HOTKEYS_X11)
    // A null result here falls through to the null service, since the portal branch needs a
    // different backend value.
    if (backend == HotKeyBackend::X11)
        if (auto x11 = X11HotKeyService::forApplication())
            return x11;
#endif
#if defined(VANTRELO_HOTKEYS_PORTAL)
    if (backend == HotKeyBackend::Portal)
        return std::make_unique<PortalHotKeyService>(QDBusConnection::sessionBus());
#endif
    return std::make_unique<NullHotKeyService>();
#endif
}

QString hotKeysUnavailableNotice()
{
    return QStringLiteral("Vantrelo: this desktop offers no global hot keys (%1); the keyboard "
                          "hot keys are off.")
        .arg(NullHotKeyService::unavailableText());
}
