/*
 * Opens its own X connection with a small window, so that a test can see which key presses reach a
 * client outside the program. The constructor only creates the window; showAndFocus() maps it, and
 * pump() drains queued events into the mapped flag and the list of keycodes. Nothing reads events
 * in the background, so a caller pumps before looking at the recorded presses. grab() and ungrab()
 * act on the root window over the same connection.
 */
#include "OtherWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>

#include <xcb/xcb_keysyms.h>

OtherWindow::OtherWindow()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the destructor still has one to
    // disconnect. Returning here leaves m_window at 0, which isValid() reports.
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_window = xcb_generate_id(m_connection);
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 10, 10, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, it.data->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    xcb_flush(m_connection);
}

OtherWindow::~OtherWindow()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool OtherWindow::showAndFocus()
{
    xcb_map_window(m_connection, m_window);
    xcb_flush(m_connection);
    const QDeadlineTimer deadline(5000);
    while (!m_mapped && !deadline.hasExpired()) {
        pump();
        QThread::msleep(5);
    }
    if (!m_mapped)
        return false;
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
    xcb_get_input_focus_reply_t *focus
        = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    // The focus is read back because setting it reports nothing by itself. Requests on one
    // connection are handled in order, so the reply already reflects the change.
    const bool ok = focus && focus->focus == m_window;
    std::free(focus);
    return ok;
}

void OtherWindow::pump()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client; masking it lets both kinds match the
        // same cases.
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            m_mapped = true;
            break;
        case XCB_KEY_PRESS:
            m_pressed << reinterpret_cast<xcb_key_press_event_t *>(event)->detail;
            break;
        default:
            break;
        }
        std::free(event);
    }
}

xcb_keycode_t OtherWindow::keycodeOf(xcb_keysym_t sym) const
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, sym);
    // 0 stands for a symbol that no key produces.
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

quint16 OtherWindow::pointerState()
{
    xcb_query_pointer_reply_t *reply
        = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    const quint16 mask = reply ? reply->mask : 0;
    std::free(reply);
    return mask;
}

bool OtherWindow::grab(xcb_keycode_t keycode, quint16 modifiers)
{
    xcb_generic_error_t *error
        = xcb_request_check(m_connection,
                            xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode,
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool granted = error == nullptr;
    std::free(error);
    return granted;
}

void OtherWindow::ungrab(xcb_keycode_t keycode, quint16 modifiers)
{
    xcb_ungrab_key(m_connection, keycode, m_root, modifiers);
    xcb_flush(m_connection);
}
