#pragma once

#include <QFrame>

class IniFile;
class Lamp;
class Links;
class Prompts;
class QLineEdit;
class QPushButton;
class QToolButton;

// The serial and network controls of the main window and their handlers. The lamps
// and captions follow the links' own signals, so a link that fails on its own (device
// unplugged, peer gone) shows up here the same way as a click.
class LinkPanel final : public QFrame
{
    Q_OBJECT
public:
    LinkPanel(Links &links, Prompts &prompts, IniFile &config, QWidget *parent = nullptr);

    // Start-up: the address and port last connected to.
    void setAddress(const QString &ip, const QString &port);

private:
    void toggleSerial();
    void openSerialSetup();
    void toggleTcp();
    void showSerialOpened();
    void showSerialClosed();
    void connectSucceeded();
    void connectFailed(const QString &message);
    // Throws AppError when a settings write is refused.
    void showTcpConnected();
    void showTcpDisconnected();

    Links &m_links;
    Prompts &m_prompts;
    IniFile &m_config;

    Lamp *m_serialLamp;
    QToolButton *m_serialSetupButton;
    Lamp *m_tcpLamp;
    QPushButton *m_serialButton;
    QLineEdit *m_ipEdit;
    QLineEdit *m_portEdit;
    QPushButton *m_tcpButton;
    // The address and port of the attempt under way, as typed when it started.
    QByteArray m_attemptIp;
    QByteArray m_attemptPort;
};
