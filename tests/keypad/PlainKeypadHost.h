#pragma once

#include "HotKeyHost.h"
#include "HotKeys.h"
#include "KeypadDisplay.h"

// The display and check box of a second copy that has no window: plain values, with the
// check box's effect of a click kept.
class PlainKeypadHost final : public KeypadDisplay, public HotKeyHost
{
public:
    QByteArray shown;
    bool checked = false;
    int closes = 0;
    QString notice;
    QString disabledReason;
    HotKeys *hotKeys = nullptr;

    QByteArray text() const override { return shown; }
    void setText(const QByteArray &text) override { shown = text; }
    bool isHotKeyBoxChecked() const override { return checked; }
    void setHotKeyBoxChecked(bool on) override
    {
        if (on == checked)
            return;
        checked = on;
        if (hotKeys)
            hotKeys->hotKeyBoxToggled(on);
    }
    void closeMainWindow() override { ++closes; }
    void setHotKeyNotice(const QString &text) override { notice = text; }
    void disableHotKeyBox(const QString &reason) override { disabledReason = reason; }
};
