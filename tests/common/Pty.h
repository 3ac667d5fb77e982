#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QVector>

// A pseudo-terminal pair in raw mode: the program opens slavePath() as its serial port,
// the test reads and writes the master side.
class Pty final
{
public:
    Pty();
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Writes all bytes to the master side (they arrive at the program's port).
    void write(const QByteArray &bytes);
    // Reads what has arrived within timeoutMs while running the Qt event loop, until at least
    // `count` bytes are there (or the time is up). Each chunk is time-stamped.
    QByteArray readAtLeast(int count, int timeoutMs);
    // Everything that arrives within the given time, running the event loop meanwhile.
    QByteArray readFor(int ms);
    // Everything that has arrived by now, without running the event loop.
    QByteArray readAvailable();

    struct Chunk
    {
        qint64 msecs; // since construction
        QByteArray bytes;
    };
    const QVector<Chunk> &chunks() const { return m_chunks; }
    void clearChunks() { m_chunks.clear(); }

    // Closes the master side: to the program the device has vanished.
    void closeMaster();
    // Closes the slave descriptor the pair was made with, so only the program holds it.
    void releaseSlave();

private:
    void drain();
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QElapsedTimer m_clock;
    QVector<Chunk> m_chunks;
};
