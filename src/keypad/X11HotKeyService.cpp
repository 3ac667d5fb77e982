#include "X11HotKeyService.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

namespace {
struct KeySyms
{
    QVector<xcb_keysym_t> syms;
    bool needsNumLock = false;
};

// The X keys that stand for a Windows virtual key. Windows knows the keypad digits and the
// decimal point only with NumLock on (otherwise they are the cursor keys); both Enter keys
// are VK_RETURN.
KeySyms keySymsFor(quint32 vk)
{
    if (vk >= '0' && vk <= '9')
        return {{xcb_keysym_t(XK_0 + (vk - '0'))}};
    if (vk >= 'A' && vk <= 'Z')
        return {{xcb_keysym_t(XK_a + (vk - 'A'))}};
    if (vk >= VirtualKey::Numpad0 && vk <= VirtualKey::Numpad0 + 9)
        return {{xcb_keysym_t(XK_KP_0 + (vk - VirtualKey::Numpad0))}, true};
    switch (vk) {
    case VirtualKey::Back:
        return {{XK_BackSpace}};
    case VirtualKey::Return:
        return {{XK_Return, XK_KP_Enter}};
    case VirtualKey::Capital:
        return {{XK_Caps_Lock}};
    case VirtualKey::Space:
        return {{XK_space}};
    case VirtualKey::Multiply:
        return {{XK_KP_Multiply}};
    case VirtualKey::Add:
        return {{XK_KP_Add}};
    case VirtualKey::Subtract:
        return {{XK_KP_Subtract}};
    case VirtualKey::Decimal:
        return {{XK_KP_Decimal}, true};
    case VirtualKey::Divide:
        return {{XK_KP_Divide}};
    case VirtualKey::F4:
        return {{XK_F4}};
    case VirtualKey::NumLock:
        return {{XK_Num_Lock}};
    default:
        return {};
    }
}

// The name of the X display an Xlib connection was opened on (defined last in the file).
QByteArray displayNameOf(void *xlibDisplay);

int screenNumberOfDisplay(const QByteArray &display)
{
    int screen = 0;
    char *host = nullptr;
    int number = 0;
    if (!display.isEmpty() && xcb_parse_display(display.constData(), &host, &number, &screen))
        std::free(host);
    return screen;
}

xcb_window_t rootOf(xcb_connection_t *c, int screen)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    xcb_window_t first = it.rem ? it.data->root : 0;
    for (int i = 0; it.rem; xcb_screen_next(&it), ++i)
        if (i == screen)
            return it.data->root;
    return first;
}
} // namespace

std::unique_ptr<X11HotKeyService> X11HotKeyService::forApplication()
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui)
        return nullptr;
    auto *x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    // Qt reads its connection on a thread of its own and hands each event to the UI thread
    // later; a press read here is handled as soon as the UI thread wakes. The display is the
    // application's own, also when it was named by -display rather than DISPLAY.
    QByteArray display = displayNameOf(x11->display());
    if (display.isEmpty())
        display = qgetenv("DISPLAY");
    if (auto own = connect(display.isEmpty() ? nullptr : display.constData()))
        return own;
    const int screen = screenNumberOfDisplay(display);
    return std::unique_ptr<X11HotKeyService>(
        new X11HotKeyService(x11->connection(), screen, false));
}

std::unique_ptr<X11HotKeyService> X11HotKeyService::connect(const char *displayName)
{
    int screen = 0;
    xcb_connection_t *c = xcb_connect(displayName, &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<X11HotKeyService>(new X11HotKeyService(c, screen, true));
}

X11HotKeyService::X11HotKeyService(xcb_connection_t *connection, int screen, bool ownConnection)
    : m_connection(connection)
    , m_root(rootOf(connection, screen))
    , m_ownConnection(ownConnection)
    , m_symbols(xcb_key_symbols_alloc(connection))
{
    readModifierMapping();
    if (m_ownConnection) {
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                       QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this,
                         &X11HotKeyService::readOwnEvents);
    } else {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

X11HotKeyService::~X11HotKeyService()
{
    if (!m_ownConnection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    m_notifier.reset();
    for (const auto &grabs : std::as_const(m_grabs))
        ungrab(grabs);
    // The keys are free when this returns, for a program (or a second copy) that asks next.
    if (!m_grabs.isEmpty())
        waitForServer();
    xcb_flush(m_connection);
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    if (m_ownConnection)
        xcb_disconnect(m_connection);
}

void X11HotKeyService::readModifierMapping()
{
    xcb_get_modifier_mapping_reply_t *reply = xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (!reply)
        return;
    const int perModifier = reply->keycodes_per_modifier;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
    auto maskOf = [&](xcb_keysym_t sym) -> quint16 {
        xcb_keycode_t *wanted = xcb_key_symbols_get_keycode(m_symbols, sym);
        quint16 mask = 0;
        for (int mod = 0; wanted && mod < 8; ++mod)
            for (int k = 0; k < perModifier; ++k)
                for (xcb_keycode_t *w = wanted; *w != XCB_NO_SYMBOL; ++w)
                    if (codes[mod * perModifier + k] == *w)
                        mask |= quint16(1u << mod);
        std::free(wanted);
        return mask;
    };
    m_numLockMask = maskOf(XK_Num_Lock);
    const quint16 alt = maskOf(XK_Alt_L) | maskOf(XK_Alt_R);
    m_altMask = alt ? alt : quint16(XCB_MOD_MASK_1);
    std::free(reply);
}

HotKeyId X11HotKeyService::addAtom(const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData()),
        nullptr);
    if (!reply)
        return 0;
    const HotKeyId atom = reply->atom;
    std::free(reply);
    return atom;
}

QVector<X11HotKeyService::Grab> X11HotKeyService::grabsFor(quint32 modifiers,
                                                           quint32 virtualKey) const
{
    quint16 mods = 0;
    if (modifiers & HotKeyMod::Alt)
        mods |= m_altMask;
    if (modifiers & HotKeyMod::Control)
        mods |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyMod::Shift)
        mods |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKeyMod::Win)
        mods |= XCB_MOD_MASK_4;

    QVector<Grab> grabs;
    const KeySyms keys = keySymsFor(virtualKey);
    for (xcb_keysym_t sym : keys.syms) {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        for (xcb_keycode_t *k = codes; k && *k != XCB_NO_SYMBOL; ++k) {
            const bool seen = std::any_of(grabs.cbegin(), grabs.cend(),
                                          [&](const Grab &g) { return g.keycode == *k; });
            if (!seen)
                grabs.append({*k, mods, keys.needsNumLock});
        }
        std::free(codes);
    }
    return grabs;
}

QVector<quint16> X11HotKeyService::lockVariants(const Grab &grab) const
{
    const quint16 lock = XCB_MOD_MASK_LOCK;
    const quint16 num = m_numLockMask;
    if (grab.needsNumLock && num)
        return {quint16(grab.modifiers | num), quint16(grab.modifiers | num | lock)};
    if (!num)
        return {grab.modifiers, quint16(grab.modifiers | lock)};
    return {grab.modifiers, quint16(grab.modifiers | lock), quint16(grab.modifiers | num),
            quint16(grab.modifiers | lock | num)};
}

X11HotKeyService::PendingGrabs X11HotKeyService::sendGrabs(HotKeyId id, quint32 modifiers,
                                                           quint32 virtualKey)
{
    releaseGrabs(id);
    PendingGrabs pending {id, grabsFor(modifiers, virtualKey), {}};
    for (const Grab &g : std::as_const(pending.grabs))
        for (quint16 mods : lockVariants(g))
            pending.cookies.append(xcb_grab_key_checked(m_connection, 0, m_root, mods, g.keycode,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    return pending;
}

bool X11HotKeyService::settleGrabs(const PendingGrabs &pending)
{
    // Every cookie is checked, so no error is left to surface later as a stray event.
    // BadAccess means another client holds the combination.
    bool refused = false;
    for (const xcb_void_cookie_t &cookie : pending.cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    if (refused)
        ungrab(pending.grabs); // half a hot key is no hot key
    else
        m_grabs.insert(pending.id, pending.grabs);
    return !refused;
}

bool X11HotKeyService::registerHotKey(HotKeyId id, quint32 modifiers, quint32 virtualKey)
{
    const bool granted = settleGrabs(sendGrabs(id, modifiers, virtualKey));
    finishRequests(!granted);
    return granted;
}

void X11HotKeyService::waitForServer()
{
    // The answer comes after the server has carried out every request sent before it.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void X11HotKeyService::finishRequests(bool releasedRefused)
{
    if (releasedRefused)
        waitForServer();
    xcb_flush(m_connection);
    if (m_ownConnection) // replies read while registering may have queued events behind them
        QTimer::singleShot(0, this, &X11HotKeyService::readOwnEvents);
}

QList<HotKeyId> X11HotKeyService::registerHotKeys(const QList<HotKeyRequest> &requests)
{
    Q_ASSERT(std::all_of(requests.cbegin(), requests.cend(), [&](const HotKeyRequest &r) {
        return std::count_if(requests.cbegin(), requests.cend(),
                             [&](const HotKeyRequest &o) { return o.name == r.name; })
            == 1;
    }));
    QVector<xcb_intern_atom_cookie_t> atomCookies;
    atomCookies.reserve(requests.size());
    for (const HotKeyRequest &r : requests)
        atomCookies << xcb_intern_atom(m_connection, 0, quint16(r.name.size()), r.name.constData());
    QList<HotKeyId> ids;
    ids.reserve(requests.size());
    for (const xcb_intern_atom_cookie_t &cookie : std::as_const(atomCookies)) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        ids << (reply ? reply->atom : 0);
        std::free(reply);
    }
    QVector<PendingGrabs> pending;
    QVector<int> slotOf; // the index in `ids` of each pending key
    for (int i = 0; i < requests.size(); ++i) {
        if (ids[i] == 0)
            continue;
        pending << sendGrabs(ids[i], requests[i].modifiers, requests[i].virtualKey);
        slotOf << i;
    }
    bool refused = false;
    for (int j = 0; j < pending.size(); ++j) {
        if (!settleGrabs(pending[j])) {
            ids[slotOf[j]] = 0;
            refused = true;
        }
    }
    finishRequests(refused);
    return ids;
}

void X11HotKeyService::ungrab(const QVector<Grab> &grabs)
{
    for (const Grab &g : grabs)
        for (quint16 mods : lockVariants(g))
            xcb_ungrab_key(m_connection, g.keycode, m_root, mods);
}

void X11HotKeyService::releaseGrabs(HotKeyId id)
{
    const auto it = m_grabs.find(id);
    if (it == m_grabs.end())
        return;
    ungrab(*it);
    m_grabs.erase(it);
}

void X11HotKeyService::unregisterHotKey(HotKeyId id)
{
    releaseGrabs(id);
    xcb_flush(m_connection);
}

bool X11HotKeyService::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    return handleEvent(static_cast<const xcb_generic_event_t *>(message), false);
}

bool X11HotKeyService::handleEvent(const xcb_generic_event_t *event, bool reportAtOnce)
{
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        xcb_refresh_keyboard_mapping(m_symbols,
                                     reinterpret_cast<xcb_mapping_notify_event_t *>(
                                         const_cast<xcb_generic_event_t *>(event)));
        readModifierMapping();
        return false;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (key->event != m_root)
        return false;
    if (type == XCB_KEY_PRESS) {
        const quint16 state = key->state & 0xff & ~(XCB_MOD_MASK_LOCK | m_numLockMask);
        const bool numLockOn = m_numLockMask && (key->state & m_numLockMask);
        for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
            for (const Grab &g : it.value()) {
                if (g.keycode == key->detail && g.modifiers == state
                    && (!g.needsNumLock || numLockOn || !m_numLockMask)) {
                    const HotKeyId id = it.key();
                    if (reportAtOnce) {
                        Q_EMIT hotKeyPressed(id);
                        return true;
                    }
                    // Reported from the event loop, not from inside Qt's event reading: the
                    // handler may open a message box or close the main window.
                    QMetaObject::invokeMethod(
                        this, [this, id] { Q_EMIT hotKeyPressed(id); }, Qt::QueuedConnection);
                    return true;
                }
            }
        }
    }
    // Ours or not, a key event on the root window means nothing to Qt.
    return true;
}

void X11HotKeyService::readOwnEvents()
{
    // Called by the event loop, so a press is reported at once; the handler may open a
    // message box, whose loop calls this again for the events that come meanwhile.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handleEvent(event, true);
        std::free(event);
    }
    // A connection the server has closed stays readable: it is no longer watched.
    if (m_notifier && m_notifier->isEnabled() && xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        m_grabs.clear();
        Q_EMIT serviceLost();
    }
}

// Last in the file: Xlib's macros (None, Bool, Status, ...) would clash with the names above.
#include <X11/Xlib.h>

namespace {
QByteArray displayNameOf(void *xlibDisplay)
{
    return xlibDisplay ? QByteArray(XDisplayString(static_cast<Display *>(xlibDisplay)))
                       : QByteArray();
}
} // namespace
