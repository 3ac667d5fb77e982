#pragma once

#include "Links.h"
#include "Pty.h"
#include "TcpPeer.h"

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

// Opens the serial link on the slave side of the pair; false when the pair or the port did
// not open.
inline bool openSerial(Links &links, const Pty &pty)
{
    if (!pty.isValid())
        return false;
    links.setPortName(pty.slavePath());
    links.openSerial();
    return links.isSerialOpen();
}

} // namespace LinkWaits

// Links on both wires: serial on a pseudo-terminal pair, TCP to a local peer. Nothing is
// opened until the test asks.
struct WiredLinks
{
    Pty pty;
    TcpPeer peer;
    Links links;

    bool openSerial() { return LinkWaits::openSerial(links, pty); }
    bool connectTcp()
    {
        return LinkWaits::connectTcp(links, QStringLiteral("127.0.0.1"), peer.port());
    }
    bool openBoth() { return openSerial() && connectTcp(); }
};
