#pragma once

#include "AppError.h"
#include "Links.h"

// Watches the links for the length of one operation that sends many commands (a block
// switch, a scene recall, a patrol). A failed write ends such an operation at once; a link
// that fails between two of its sends (the device vanished while the operation paused) must
// end it too, or it would go on recording routes that went nowhere. While another link is
// still open the operation goes on there.
class LinkWatch final
{
public:
    explicit LinkWatch(const Links &links)
        : m_links(links)
        , m_start(links.failureCount())
    {
    }

    // Throws LinkLost when a link failed since the watch began and none is left open.
    void check() const
    {
        if (m_links.failureCount() != m_start && !m_links.anyOpen())
            throw LinkLost(QStringLiteral("The link to the matrix was lost"));
    }

private:
    const Links &m_links;
    const quint64 m_start;
};
