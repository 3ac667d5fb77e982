#include "KeypadLogic.h"

#include "KeypadDisplay.h"
#include "Links.h"

KeypadLogic::KeypadLogic(Links &links, KeypadDisplay &display)
    : m_links(links)
    , m_display(display)
{
}

void KeypadLogic::press(const QByteArray &caption, const QByteArray &panelCode, bool panelMode)
{
    if (panelMode) {
        // The matrix acts as if its own key was pressed; the display shows only that key.
        m_links.SendToLinks(panelCode);
        m_display.setText(caption);
        return;
    }
    if (caption == "ENTER") {
        // A failed send leaves the composed text in the display, so it can be sent again.
        m_links.SendToLinks(m_display.text());
        m_display.setText({});
    } else if (caption == "CANCEL") {
        m_display.setText({});
    } else if (caption == "AV") {
        m_display.setText(m_display.text() + 'B');
    } else if (caption == "V/VGA") {
        m_display.setText(m_display.text() + 'V');
    } else if (caption == "AUDIO") {
        m_display.setText(m_display.text() + 'A');
    } else {
        m_display.setText(m_display.text() + caption);
    }
}
