/*
 * Lays out the serial and network controls and turns clicks into requests to Links; after
 * construction, lamps and captions change only in the handlers of the links' signals. A network
 * attempt spans several events: toggleTcp records the typed address and port and disables its
 * button, and connectSucceeded or connectFailed enables it again. A successful connect writes the
 * recorded pair to m_config, first as the control address, then as the network address. The serial
 * port's name is stored when the port opens.
 */
#include "LinkPanel.h"

#include "DigitKeyFilter.h"
#include "Gbk.h"
#include "Guard.h"
#include "IniFile.h"
#include "Lamp.h"
#include "Links.h"
#include "MatrixProfile.h"
#include "ProgramSettings.h"
#include "Prompts.h"
#include "SwitchCommand.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QToolButton>

namespace {
QPushButton *boldButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}
} // namespace

// Each widget has this panel as its parent, so Qt deletes it with the panel. The order of creation
// is also the default tab order: setup button, serial button, address, port, network button.
LinkPanel::LinkPanel(Links &links, Prompts &prompts, IniFile &config, QWidget *parent)
    : QFrame(parent)
    , m_links(links)
    , m_prompts(prompts)
    , m_config(config)
    , m_serialLamp(new Lamp(this))
    , m_serialSetupButton(new QToolButton(this))
    , m_tcpLamp(new Lamp(this))
    , m_serialButton(boldButton(QStringLiteral("BtnSwitch"), QStringLiteral("打开串口"), this))
    , m_ipEdit(new QLineEdit(QStringLiteral("102.168.1.230"), this))
    , m_portEdit(new QLineEdit(QStringLiteral("1024"), this))
    , m_tcpButton(boldButton(QStringLiteral("BtnNetSwitch"), QStringLiteral("打开网络"), this))
{
    setObjectName(QStringLiteral("pnl1"));
    setFrameShape(QFrame::StyledPanel);
    m_serialLamp->setObjectName(QStringLiteral("ComLed1"));
    m_tcpLamp->setObjectName(QStringLiteral("NetLed"));
    m_serialSetupButton->setObjectName(QStringLiteral("SpeedButton1"));
    m_serialSetupButton->setText(QStringLiteral("..."));
    m_serialSetupButton->setFixedSize(28, 26);
    m_ipEdit->setObjectName(QStringLiteral("LedIP"));
    m_portEdit->setObjectName(QStringLiteral("LedPort"));
    m_ipEdit->setFixedWidth(122);
    m_portEdit->setFixedWidth(62);
    m_serialButton->setMinimumWidth(96);
    m_tcpButton->setMinimumWidth(96);

    auto *ipLabel = new QLabel(QStringLiteral("矩阵IP"), this);
    auto *portLabel = new QLabel(QStringLiteral("矩阵端口"), this);
    ipLabel->setBuddy(m_ipEdit);
    portLabel->setBuddy(m_portEdit);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addWidget(m_serialLamp, 0, 0, Qt::AlignCenter);
    grid->addWidget(m_serialSetupButton, 0, 1);
    grid->addWidget(m_serialButton, 0, 3);
    grid->addWidget(ipLabel, 1, 1, 1, 1, Qt::AlignBottom);
    grid->addWidget(portLabel, 1, 2, Qt::AlignBottom);
    grid->addWidget(m_tcpLamp, 2, 0, Qt::AlignCenter);
    grid->addWidget(m_ipEdit, 2, 1);
    grid->addWidget(m_portEdit, 2, 2);
    grid->addWidget(m_tcpButton, 2, 3);

    auto *filter = new DigitKeyFilter(this);
    filter->install(m_ipEdit);
    filter->install(m_portEdit);

    connect(m_serialButton, &QPushButton::clicked, this, [this] { toggleSerial(); });
    connect(m_serialSetupButton, &QToolButton::clicked, this, [this] { openSerialSetup(); });
    connect(m_tcpButton, &QPushButton::clicked, this, [this] { toggleTcp(); });
    // With this panel as context object, the connections end when it is destroyed, so a later
    // signal from the links cannot reach it.
    connect(&m_links, &Links::serialOpened, this, [this] { showSerialOpened(); });
    connect(&m_links, &Links::serialClosed, this, [this] { showSerialClosed(); });
    connect(&m_links, &Links::tcpConnected, this, [this] { connectSucceeded(); });
    connect(&m_links, &Links::tcpConnectFailed, this,
            [this](const QString &text) { connectFailed(text); });
    connect(&m_links, &Links::tcpDisconnected, this, [this] { showTcpDisconnected(); });
    // Reported after the failing write has unwound, and once per failure.
    connect(
        &m_links, &Links::linkFailed, this, [this](const QString &text) { m_prompts.error(text); },
        Qt::QueuedConnection);
}

// Only fills the fields, replacing the constructor's defaults even with empty text; nothing
// connects until toggleTcp reads them.
void LinkPanel::setAddress(const QString &ip, const QString &port)
{
    m_ipEdit->setText(ip);
    m_portEdit->setText(port);
}

void LinkPanel::toggleSerial()
{
    guarded(m_prompts, [this] {
        // The link is asked for its state, not the caption, so a port that closed on its own is
        // opened by the next click.
        if (m_links.isSerialOpen())
            m_links.closeSerial();
        else
            m_links.openSerial();
    });
}

void LinkPanel::openSerialSetup()
{
    guarded(m_prompts, [this] {
        QStringList ports;
        // Listed anew at each click, so a device plugged in since the last one appears.
        const auto infos = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : infos)
            ports << info.portName();
        // An empty result leaves the current settings untouched.
        if (const auto chosen = m_prompts.serialSettings(m_links.serialSettings(), ports))
            m_links.applySerialSettings(*chosen);
    });
}

void LinkPanel::toggleTcp()
{
    guarded(m_prompts, [this] {
        if (m_links.isTcpConnected()) {
            m_links.disconnectTcp();
            return;
        }
        // The port is checked before anything is recorded or disabled, so a refused number leaves
        // the button usable and the previous attempt's values in place.
        const QByteArray portText = Gbk::encode(m_portEdit->text());
        const int port = toInt(portText);
        // A number past the 16-bit range would silently reach another port.
        if (port < 0 || port > 65535)
            throw AppError(QStringLiteral("'%1' is not a valid port number (0..65535)")
                               .arg(m_portEdit->text()));
        // The attempt runs through the event loop; the button starts no second one meanwhile.
        // What was typed is what gets stored once it connected.
        m_attemptIp = Gbk::encode(m_ipEdit->text());
        m_attemptPort = portText;
        m_tcpButton->setEnabled(false);
        // The range check makes this cast exact; without it 70000 would become 4464.
        m_links.connectTcp(m_ipEdit->text(), static_cast<quint16>(port), 3000);
    });
}

void LinkPanel::connectSucceeded()
{
    // Enabled before the writes, so the early return below cannot leave the button disabled.
    m_tcpButton->setEnabled(true);
    // showTcpConnected runs first; an error there ends the click's work, as it would have
    // ended the connect call: "网络设置" then keeps the last address that connected.
    try {
        showTcpConnected();
    } catch (const AppError &e) {
        m_prompts.error(e.message());
        return;
    }
    guarded(m_prompts, [this] {
        // The recorded pair is stored, not the fields' text: the fields stay editable while the
        // attempt runs and may differ by now.
        ProgramSettings(m_config).setNetworkIp(m_attemptIp);
        ProgramSettings(m_config).setNetworkPort(m_attemptPort);
    });
}

// Writes no settings and leaves the typed address in the fields, so it can be corrected and tried
// again.
void LinkPanel::connectFailed(const QString &message)
{
    m_tcpButton->setEnabled(true);
    m_prompts.error(message);
}

void LinkPanel::showSerialOpened()
{
    m_serialLamp->setLit(true);
    m_serialButton->setText(QStringLiteral("关闭串口"));
    // An empty name is not stored, which keeps the name of the last port in the settings.
    const QString name = m_links.portName();
    if (!name.isEmpty()) {
        guarded(m_prompts, [&] { ProgramSettings(m_config).setSerialPort(Gbk::encode(name)); });
    }
}

void LinkPanel::showSerialClosed()
{
    m_serialLamp->setLit(false);
    m_serialButton->setText(QStringLiteral("打开串口"));
}

void LinkPanel::showTcpConnected()
{
    // Caption and lamp change before the writes: if one of them throws, the panel still shows the
    // connection that exists. A throw from the first write also skips the second.
    m_tcpButton->setText(QStringLiteral("断开网络"));
    m_tcpLamp->setLit(true);
    ProgramSettings(m_config).setControlIp(m_attemptIp);
    ProgramSettings(m_config).setControlPort(m_attemptPort);
}

void LinkPanel::showTcpDisconnected()
{
    m_tcpButton->setText(QStringLiteral("连接网络"));
    m_tcpLamp->setLit(false);
}
