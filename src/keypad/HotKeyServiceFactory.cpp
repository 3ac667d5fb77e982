#include "HotKeyServiceFactory.h"

#include "NullHotKeyService.h"

#if defined(VANTRELO_HOTKEYS_WIN)
#include "WinHotKeyService.h"
#elif defined(VANTRELO_HOTKEYS_X11)
#include "X11HotKeyService.h"
#endif

std::unique_ptr<HotKeyService> createHotKeyService()
{
#if defined(VANTRELO_HOTKEYS_WIN)
    return std::make_unique<WinHotKeyService>();
#else
#if defined(VANTRELO_HOTKEYS_X11)
    if (auto x11 = X11HotKeyService::forApplication())
        return x11;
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
