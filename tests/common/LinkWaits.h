#pragma once

#include "Links.h"

#include <QSignalSpy>
#include <QTest>

// The links work through the event loop: a test waits for what it needs before going on.
namespace LinkWaits {

// Connects the TCP link and runs the event loop until it is up; false when it did not come
// up within the time.
inline bool connectTcp(Links &links, const QString &host, quint16 port, int timeoutMs = 5000)
{
    QSignalSpy up(&links, &Links::tcpConnected);
    links.connectTcp(host, port);
    return up.count() > 0 || up.wait(timeoutMs);
}

} // namespace LinkWaits
