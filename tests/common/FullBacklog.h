#pragma once

#include <QVector>

#include <cstdint>

// A listening socket on 127.0.0.1 that never accepts, with its accept queue filled. Linux
// then drops further connection requests, so a connect to port() hangs until its time-out
// without any traffic leaving the machine.
class FullBacklog final
{
public:
    FullBacklog();
    ~FullBacklog();
    FullBacklog(const FullBacklog &) = delete;
    FullBacklog &operator=(const FullBacklog &) = delete;

    // False when the queue could not be filled (the connect would not hang).
    bool isValid() const { return m_valid; }
    std::uint16_t port() const { return m_port; }

private:
    int m_listener = -1;
    QVector<int> m_fillers;
    std::uint16_t m_port = 0;
    bool m_valid = false;
};
