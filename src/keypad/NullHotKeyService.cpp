/*
 * Answers with failure throughout: id 0 for a name, false for a registration, so releasing has
 * nothing to undo.
 */
#include "NullHotKeyService.h"

HotKeyId NullHotKeyService::addAtom(const QByteArray &)
{
    return 0;
}

bool NullHotKeyService::registerHotKey(HotKeyId, quint32, quint32)
{
    return false;
}

void NullHotKeyService::unregisterHotKey(HotKeyId) { }

QString NullHotKeyService::unavailableText()
{
    return QStringLiteral("此桌面不提供全局快捷键");
}
