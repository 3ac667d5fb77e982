#pragma once

#include "HotKeyService.h"

#include <QAbstractNativeEventFilter>

// Global hot keys on Windows: RegisterHotKey on the UI thread's message queue, ids from the
// global atom table, WM_HOTKEY seen by a native event filter.
class WinHotKeyService final : public HotKeyService, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    WinHotKeyService();
    ~WinHotKeyService() override;

    bool available() const override { return true; }
    HotKeyId addAtom(const QByteArray &name) override;
    bool registerHotKey(HotKeyId id, quint32 modifiers, quint32 virtualKey) override;
    void unregisterHotKey(HotKeyId id) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
};
