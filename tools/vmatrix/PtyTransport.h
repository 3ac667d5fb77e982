#pragma once

#include "GapFramer.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

// The matrix's serial side: a pseudo-terminal whose slave the program opens as its serial
// port, optionally reached through a symbolic link with a stable name.
class PtyTransport final : public QObject
{
    Q_OBJECT
public:
    PtyTransport(int gapMs, QObject *parent = nullptr);
    ~PtyTransport() override;

    // Throws AppError when no pseudo-terminal can be had or the link cannot be made. An
    // existing symbolic link at linkPath is replaced; any other file there is left alone.
    void open(const QString &linkPath);

    QString slavePath() const { return m_slavePath; }
    QString linkPath() const { return m_linkPath; }

    // Bytes to the program. What the pseudo-terminal cannot take at once is dropped: the
    // matrix never waits for a reader.
    void write(const QByteArray &bytes);

signals:
    void frameReady(const QByteArray &frame);

private:
    void onReadable();
    void removeLink();

    int m_master = -1;
    // Held open so that the master never sees a hang-up while the program has the port
    // closed (the notifier would then report readable for ever).
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    QSocketNotifier *m_notifier = nullptr;
    GapFramer m_framer;
};
