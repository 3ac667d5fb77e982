#include "WinHotKeyService.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

WinHotKeyService::WinHotKeyService()
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WinHotKeyService::~WinHotKeyService()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

HotKeyId WinHotKeyService::addAtom(const QByteArray &name)
{
    return GlobalAddAtomA(name.constData());
}

bool WinHotKeyService::registerHotKey(HotKeyId id, quint32 modifiers, quint32 virtualKey)
{
    // No window: WM_HOTKEY is posted to the thread's queue, where Qt's event dispatcher
    // offers it to the native event filters.
    return RegisterHotKey(nullptr, int(id), UINT(modifiers), UINT(virtualKey));
}

void WinHotKeyService::unregisterHotKey(HotKeyId id)
{
    UnregisterHotKey(nullptr, int(id));
}

bool WinHotKeyService::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // WM_HOTKEY for RegisterHotKey(nullptr, ...) is a thread message. Qt's event dispatcher
    // takes it off the queue itself and offers it as "windows_generic_MSG", the type every
    // message of the queue gets; "windows_dispatcher_MSG" is what the dispatcher's own hidden
    // window receives. Both are taken, so the hot key fires whichever way the message comes.
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message != WM_HOTKEY)
        return false;
    const HotKeyId id = HotKeyId(msg->wParam);
    QMetaObject::invokeMethod(
        this, [this, id] { Q_EMIT hotKeyPressed(id); }, Qt::QueuedConnection);
    return true;
}
