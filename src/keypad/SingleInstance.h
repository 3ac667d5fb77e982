#pragma once

#include "InstanceLock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running copy per user and settings folder, visibly: the copy that runs listens on a
// local socket named after both (a socket in the user's runtime folder, a named pipe on
// Windows), and a later start asks it to bring its window to the front, then ends. The lock
// file beside the settings decides between copies that start at the same moment.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &settingsFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Decides at start-up, before any window exists. true: this is the running copy; it now
    // holds the lock and listens. false: another copy runs and was asked to come to the
    // front (or holds the lock without answering in time); this one opens no window and
    // writes nothing. Runs an event loop of its own for at most about timeoutMs.
    bool claim(int timeoutMs = 800);

    // The socket's name for this user and folder.
    static QString serverName(const QString &settingsFolder);
    // What a start passes on: the desktop's activation token of that start (Wayland's
    // XDG_ACTIVATION_TOKEN, X11's DESKTOP_STARTUP_ID), printable ASCII only, or empty.
    static QByteArray activationTokenOfThisStart();

Q_SIGNALS:
    // Another start asked this copy to show its main window.
    void showRequested(const QByteArray &activationToken);

private:
    bool askRunningCopy(int timeoutMs);
    void listen();
    void serve(QLocalSocket *socket);

    QString m_folder;
    QString m_name;
    InstanceLock m_lock;
    QLocalServer *m_server = nullptr;
};
