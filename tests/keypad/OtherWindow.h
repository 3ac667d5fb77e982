#pragma once

#include <QVector>

#include <xcb/xcb.h>

// Another program's window on its own X connection, holding the keyboard focus: it records
// every key press that reaches it. Also grabs keys on the root window as another program
// (a window manager, a second copy) would.
class OtherWindow final
{
public:
    OtherWindow();
    ~OtherWindow();
    OtherWindow(const OtherWindow &) = delete;
    OtherWindow &operator=(const OtherWindow &) = delete;

    bool isValid() const { return m_window != 0; }
    // Maps the window and gives it the focus; false if it does not appear in time.
    bool showAndFocus();
    // Reads what has arrived so far.
    void pump();
    QVector<xcb_keycode_t> pressed() const { return m_pressed; }
    void clearPressed() { m_pressed.clear(); }

    xcb_keycode_t keycodeOf(xcb_keysym_t sym) const;
    // The lock modifiers currently on (Lock, NumLock's modifier).
    quint16 pointerState();
    // A root-window grab as another program would take it; true when granted.
    bool grab(xcb_keycode_t keycode, quint16 modifiers);
    void ungrab(xcb_keycode_t keycode, quint16 modifiers);

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    bool m_mapped = false;
    QVector<xcb_keycode_t> m_pressed;
};
