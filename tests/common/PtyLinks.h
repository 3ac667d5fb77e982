#pragma once

#include "LinkWaits.h"
#include "Links.h"
#include "Pty.h"
#include "TcpPeer.h"

// Links on a pseudo-terminal pair (POSIX only) and, where a test wants both wires, a local
// TCP peer.
namespace LinkWaits {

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
