#pragma once

#include <QByteArray>

class KeypadDisplay;
class Links;

// What a key of the on-screen keypad does (pressKey without the widgets).
class KeypadLogic final
{
public:
    KeypadLogic(Links &links, KeypadDisplay &display);

    // panelMode: RadioButton1 checked. May throw AppError from the links.
    void press(const QByteArray &caption, const QByteArray &panelCode, bool panelMode);

private:
    Links &m_links;
    KeypadDisplay &m_display;
};
