#pragma once

#include <QByteArray>

class KeypadDisplay;
class Links;

// What a key of the on-screen keypad does (pressKey without the widgets).
class KeypadLogic final
{
public:
    KeypadLogic(Links &links, KeypadDisplay &display);

    // panelMode ("面板按键", RadioButton1): each key sends its own panel code at once, as
    // the matrix's front-panel key would; otherwise the keys compose a command in the display
    // that ENTER sends. May throw AppError from the links.
    void press(const QByteArray &caption, const QByteArray &panelCode, bool panelMode);

private:
    Links &m_links;
    KeypadDisplay &m_display;
};
