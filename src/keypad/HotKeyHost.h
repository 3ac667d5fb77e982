#pragma once

#include <QString>

// What the hot keys need of the window side besides the display: the check box chk3 and the
// main window.
class HotKeyHost
{
public:
    virtual ~HotKeyHost() = default;
    virtual bool isHotKeyBoxChecked() const = 0;
    // Setting the box by code has the effect of a click: the window side calls hotKeyBoxToggled
    // when the state changes.
    virtual void setHotKeyBoxChecked(bool checked) = 0;
    virtual void closeMainWindow() = 0;
    // A line beside chk3 that names the keys the desktop keeps for itself; empty removes it.
    virtual void setHotKeyNotice(const QString &text) = 0;
    // The desktop's hot keys went away for good: chk3 is greyed, with the reason as its tip.
    virtual void disableHotKeyBox(const QString &reason) = 0;
};
