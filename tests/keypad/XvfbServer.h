#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A private X server for the test: Xvfb on a display number it picks itself, listening on
// no TCP port. Stopped when the object is destroyed.
class XvfbServer final
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // false with the reason in *error when the server does not come up within 15 s.
    bool start(QString *error);
    QByteArray display() const { return m_display; } // ":N"

private:
    pid_t m_pid = -1;
    QByteArray m_display;
};
