#pragma once

#include "HotKeyService.h"

#include <QString>

// The desktop offers no global hot keys: nothing can be registered and no key is reported.
class NullHotKeyService final : public HotKeyService
{
    Q_OBJECT
public:
    using HotKeyService::HotKeyService;

    bool available() const override { return false; }
    HotKeyId addAtom(const QByteArray &name) override;
    bool registerHotKey(HotKeyId id, quint32 modifiers, quint32 virtualKey) override;
    void unregisterHotKey(HotKeyId id) override;

    // Tool tip of chk3 while it is disabled: "此桌面不提供全局快捷键".
    static QString unavailableText();
};
