/*
 * Runs a private X server for a test and acts on it by two routes. Input, window searches and
 * focus go through short xdotool runs, while geometry, properties, close requests and key grabs go
 * over one xcb connection owned by the session. start() has to succeed first, because it sets the
 * display name and the connection that the other calls rely on; startWindowManager() is an
 * optional second step. Queries report failure as 0, an empty list or an empty rectangle, and the
 * input methods drop xdotool's result, so a test notices a lost click or key by its missing
 * effect.
 */
#include "XSession.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>

XSession::XSession(const QSize &screen)
    : m_screen(screen)
{
}

// Takes things down in the reverse order of their start, so the clients are gone before the server
// they talk to. The members may still be null, since start() can fail at an early step and the
// window manager is optional.
XSession::~XSession()
{
    if (m_windowManager)
        m_windowManager->stop();
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_server)
        m_server->stop();
}

bool XSession::start(QString *error)
{
    if (!m_runtimeDir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // This folder becomes XDG_RUNTIME_DIR, which has to be accessible to its owner alone (mode
    // 0700).
    QFile::setPermissions(m_runtimeDir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_server = std::make_unique<ChildProcess>(QStringLiteral("Xvfb"));
    // -displayfd 1: the server picks a free display and writes its number to our pipe once it
    // accepts connections, so parallel tests never race for a display number.
    if (!m_server->start(QStringLiteral("Xvfb"),
                         {QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                          QStringLiteral("-noreset"), QStringLiteral("-screen"),
                          QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height())},
                         QProcessEnvironment::systemEnvironment())) {
        *error = QStringLiteral("cannot start Xvfb (is the xvfb package installed?)");
        return false;
    }
    // The result is an index into lines(), negative if no line with text came within 15 s.
    const int at
        = m_server->waitForLine([](const QByteArray &l) { return !l.trimmed().isEmpty(); }, 15000);
    if (at < 0) {
        *error = QStringLiteral("Xvfb reported no display (is the xvfb package installed?) %1")
                     .arg(QString::fromLocal8Bit(m_server->standardError()));
        return false;
    }
    // The server writes the bare number, so the line "99" becomes the display name ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(m_server->lines().at(at).trimmed());
    m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    // xcb_connect() returns an object even when connecting failed, so the error check is what
    // decides. The failed object stays in m_connection, and the destructor releases it.
    if (!m_connection || xcb_connection_has_error(m_connection)) {
        *error = QStringLiteral("cannot connect to the display %1").arg(m_display);
        return false;
    }
    // A trial run that needs m_display to be set already. A missing xdotool is reported here, not
    // later as clicks that do nothing.
    if (!xdotool({QStringLiteral("getdisplaygeometry")})) {
        *error = QStringLiteral("xdotool does not work (is the xdotool package installed?)");
        return false;
    }
    return true;
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // The sanitizer build's leak report would only describe the end of the process.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Later entries win in this colon-separated list, so the setting is appended:
    // "abort_on_error=1" becomes "abort_on_error=1:detect_leaks=0".
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan.isEmpty() ? QStringLiteral("detect_leaks=0")
                              : asan + QStringLiteral(":detect_leaks=0"));
    // An X11 session, whatever the session the tests are run from.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    return env;
}

// Blocks until xdotool ends, for 10 s at the longest before it is killed. *output is filled even
// when the exit code is not 0, and left as it was when xdotool did not finish.
bool XSession::xdotool(const QStringList &arguments, QByteArray *output)
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("xdotool"), arguments);
    // This is false for a program that could not be started as well as for a timeout. The second
    // wait collects the killed process before p is destroyed.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (output)
        *output = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QList<quint32> XSession::visibleWindowsOf(qint64 pid)
{
    QByteArray out;
    // Finding nothing is exit code 1: an answer, not a failure.
    xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(pid)},
            &out);
    QList<quint32> windows;
    // The output ends in a line break, so "4194311\n" splits into the id and an empty piece. The
    // empty piece fails to parse and is dropped, as is the single empty piece of an empty output.
    for (const QByteArray &line : out.split('\n')) {
        bool ok = false;
        const quint32 id = line.trimmed().toUInt(&ok);
        if (ok)
            windows << id;
    }
    return windows;
}

// Polls by running xdotool again and again while events are processed. Fewer windows than asked
// for give an empty list, not a partial one, so callers can test for isEmpty().
QList<quint32> XSession::waitForWindows(qint64 pid, int count, int timeoutMs)
{
    QList<quint32> windows;
    (void)QTest::qWaitFor(
        [&] {
            windows = visibleWindowsOf(pid);
            return windows.size() >= count;
        },
        timeoutMs);
    return windows.size() >= count ? windows : QList<quint32>();
}

QRect XSession::geometry(quint32 window)
{
    // The position on the screen, also when a window manager has put the window into a frame.
    xcb_get_geometry_reply_t *size
        = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    if (!size)
        return {};
    const xcb_window_t root = size->root;
    // The x and y in the geometry reply are relative to the parent, which is the frame once there
    // is one. Translating the window's own origin to the root gives the screen position: a window
    // at 4,24 in a frame at 100,50 is at 104,74.
    xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, root, 0, 0), nullptr);
    const QRect rect = at ? QRect(at->dst_x, at->dst_y, size->width, size->height) : QRect();
    std::free(at);
    std::free(size);
    return rect;
}

quint32 XSession::focusedWindow()
{
    QByteArray out;
    if (!xdotool({QStringLiteral("getwindowfocus")}, &out))
        return 0;
    return out.trimmed().toUInt();
}

void XSession::click(const QPoint &at)
{
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

void XSession::drag(const QPoint &from, const QPoint &to)
{
    // A move on the way, as a hand makes one; the grid extends its selection on motion.
    const QPoint middle = (from + to) / 2;
    // One xdotool run does the whole chain, so the button stays down from the first point to the
    // last. From 100,100 to 200,160 the stop on the way is 150,130; with equal points it is a
    // press and release in place.
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
             QStringLiteral("0.1"), QStringLiteral("mousemove"), QString::number(middle.x()),
             QString::number(middle.y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
             QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
             QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mouseup"),
             QStringLiteral("1")});
}

// Entries are xdotool key names or chords such as "ctrl+a". No window is named, so the keys take
// the server's normal input path, where key grabs come before the focused window.
void XSession::keys(const QStringList &keys)
{
    xdotool(QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")}
            + keys);
}

void XSession::focus(quint32 window)
{
    // With --sync xdotool returns once the focus has moved, so keys sent next reach this window.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

// True means that the message went out, not that the window has closed; the program may still ask
// or refuse.
bool XSession::requestClose(quint32 window)
{
    auto atom = [this](const char *name) -> xcb_atom_t {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t event;
    // The server is sent the full 32 bytes of the event, so the fields not set below must be zero.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    // xcb buffers requests; without the flush the message could wait here until some later call.
    return xcb_flush(m_connection) > 0;
}

bool XSession::startWindowManager(QString *error)
{
    if (!m_home.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // An empty home: openbox falls back to the configuration the package installs.
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_windowManager = std::make_unique<ChildProcess>(QStringLiteral("openbox"));
    if (!m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, env)) {
        *error = QStringLiteral("cannot start openbox (is the openbox package installed?)");
        return false;
    }
    const bool managing = QTest::qWaitFor(
        [this] {
            // Also ends the wait when openbox exits, so an early death does not cost the full 15
            // s. The check below then tells the two outcomes apart.
            return windowProperty(0, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW) != 0
                || !m_windowManager->running();
        },
        15000);
    if (!managing || !m_windowManager->running()) {
        *error = QStringLiteral("openbox did not take the screen: %1")
                     .arg(QString::fromLocal8Bit(m_windowManager->standardError()));
        return false;
    }
    return true;
}

// Reads the first 32-bit value of a property; window 0 stands for the root window. A property that
// is absent, has another type or cannot be read gives 0.
quint32 XSession::windowProperty(quint32 window, const char *name, quint32 type)
{
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom)
        return 0;
    if (window == 0)
        window = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Offset and length count in units of 4 bytes, so 0 and 1 fetch exactly one value.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom->atom, type, 0, 1), nullptr);
    std::free(atom);
    quint32 value = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

quint32 XSession::activeWindow()
{
    return windowProperty(0, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
}

quint32 XSession::transientFor(quint32 window)
{
    return windowProperty(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
}

// The grabs belong to m_connection and last until it is closed, as nothing here releases them.
bool XSession::grabKey(quint32 keysym, quint16 modifiers)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(keysym));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Without a key code for the keysym no grab is tried, and the result is false.
    bool granted = codes && *codes != XCB_NO_SYMBOL;
    // Mod2 is NumLock on Xvfb.
    const quint16 lock = XCB_MOD_MASK_LOCK, num = XCB_MOD_MASK_2;
    // A grab matches the modifier state exactly, so CapsLock or NumLock would defeat a single one.
    // For Mod1 (8) the four masks are 8, 10, 24 and 26.
    for (quint16 locks : {quint16(0), lock, num, quint16(lock | num)}) {
        if (!granted)
            break;
        // The checked request waits for the server's verdict: no error means granted, and a key
        // held by another client comes back as an error.
        xcb_generic_error_t *e = xcb_request_check(
            m_connection,
            xcb_grab_key_checked(m_connection, 0, root, quint16(modifiers | locks), *codes,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        granted = e == nullptr;
        std::free(e);
    }
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return granted;
}

quint32 XSession::windowNamed(qint64 pid, const QString &title)
{
    for (quint32 window : visibleWindowsOf(pid)) {
        QByteArray name;
        // A window that disappeared after the search makes xdotool fail and is passed over. The
        // first match wins, and there is no waiting for a window still to come.
        if (xdotool({QStringLiteral("getwindowname"), QString::number(window)}, &name)
            && QString::fromUtf8(name.trimmed()).startsWith(title))
            return window;
    }
    return 0;
}
