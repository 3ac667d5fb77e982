#pragma once

#include "ChildProcess.h"

#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <QTemporaryDir>

#include <memory>

struct xcb_connection_t;

// An Xvfb of the test's own on a free display, and the user's hands on it: pointer and keys
// through xdotool (XTEST), windows found by the process that owns them, and a window closed
// as a window manager's close box does (WM_DELETE_WINDOW).
class XSession final
{
public:
    // A screen of this size (width x height, 24 bits).
    explicit XSession(const QSize &screen = QSize(1280, 1024));
    ~XSession();

    // Starts the server; false with the reason in *error.
    bool start(QString *error);
    // Starts openbox with its default configuration (which binds Alt+F4 to closing the
    // window in front) and waits until it manages the screen; false with the reason.
    bool startWindowManager(QString *error);
    QString display() const { return m_display; }
    // The environment for a program on this display (Qt on xcb).
    QProcessEnvironment environment() const;

    // Runs xdotool with these arguments; false when it fails.
    bool xdotool(const QStringList &arguments, QByteArray *output = nullptr);
    // Visible top-level windows of a process.
    QList<quint32> visibleWindowsOf(qint64 pid);
    // Waits until the process shows at least `count` visible windows; the windows or empty.
    QList<quint32> waitForWindows(qint64 pid, int count, int timeoutMs);
    QRect geometry(quint32 window);
    quint32 focusedWindow();

    void click(const QPoint &at);
    void drag(const QPoint &from, const QPoint &to);
    void keys(const QStringList &keys);
    void focus(quint32 window);
    // Asks the window to close, as the close box of a window manager would.
    bool requestClose(quint32 window);

    // The window manager's idea of the active window (_NET_ACTIVE_WINDOW), 0 if none.
    quint32 activeWindow();
    // The window a dialog belongs to (WM_TRANSIENT_FOR), 0 if none.
    quint32 transientFor(quint32 window);
    // A key (an X keysym) grabbed on the root window as another program would (modifiers as
    // X masks; every lock state); false when another client holds it already.
    bool grabKey(quint32 keysym, quint16 modifiers);
    // The visible window of a process whose title starts with `title`, 0 if none.
    quint32 windowNamed(qint64 pid, const QString &title);

private:
    quint32 windowProperty(quint32 window, const char *name, quint32 type);

    QSize m_screen;
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_windowManager;
    QTemporaryDir m_home;
    QString m_display;
    QTemporaryDir m_runtimeDir;
    xcb_connection_t *m_connection = nullptr;
};
