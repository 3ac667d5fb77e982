#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// A matrix that answers, on its own thread: every command that arrives is answered with
// "OK\r\n", and every tenth one with a 4 KiB burst besides, as a chatty device does. Commands
// carry no terminator, so the peer is told how long each expected command is and counts them
// off the bytes that arrived.
//
// Serves either an open file descriptor (the master side of a pseudo-terminal) or one TCP
// connection that it accepts on 127.0.0.1.
class ReplyingPeer final
{
public:
    // Answers on fd (not owned).
    explicit ReplyingPeer(int fd);
    // Listens on 127.0.0.1 and answers the first connection.
    ReplyingPeer();
    ~ReplyingPeer();
    ReplyingPeer(const ReplyingPeer &) = delete;
    ReplyingPeer &operator=(const ReplyingPeer &) = delete;

    std::uint16_t port() const { return m_port; }
    // Adds commands of these lengths to what is expected, in order.
    void expect(const QList<int> &lengths);
    int answered() const { return m_answered.load(); }
    QByteArray received() const;

private:
    void run();

    int m_fd = -1;
    int m_listener = -1;
    bool m_ownsFd = false;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_answered {0};
    mutable std::mutex m_mutex;
    QByteArray m_received;
    QList<int> m_lengths;
    std::thread m_thread;
};
