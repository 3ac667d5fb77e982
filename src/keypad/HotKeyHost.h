#pragma once

// What the hot keys need of the window side besides the display: the check box chk3 and the
// main window.
class HotKeyHost
{
public:
    virtual ~HotKeyHost() = default;
    virtual bool isChk3Checked() const = 0;
    // Setting the box by code has the effect of a click: the window side calls chk3Click
    // when the state changes.
    virtual void setChk3Checked(bool checked) = 0;
    virtual void closeMainWindow() = 0;
};
