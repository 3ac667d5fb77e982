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

LinkPanel::LinkPanel(Links &links, Prompts &prompts, IniFile &config, QWidget *parent)
    : QFrame(parent)
    , m_links(links)
    , m_prompts(prompts)
    , m_config(config)
    , m_comLed(new Lamp(this))
    , m_serialSetupButton(new QToolButton(this))
    , m_netLed(new Lamp(this))
    , m_btnSwitch(boldButton(QStringLiteral("BtnSwitch"), QStringLiteral("打开串口"), this))
    , m_ledIP(new QLineEdit(QStringLiteral("102.168.1.230"), this))
    , m_ledPort(new QLineEdit(QStringLiteral("1024"), this))
    , m_btnNetSwitch(boldButton(QStringLiteral("BtnNetSwitch"), QStringLiteral("打开网络"), this))
{
    setObjectName(QStringLiteral("pnl1"));
    setFrameShape(QFrame::StyledPanel);
    m_comLed->setObjectName(QStringLiteral("ComLed1"));
    m_netLed->setObjectName(QStringLiteral("NetLed"));
    m_serialSetupButton->setObjectName(QStringLiteral("SpeedButton1"));
    m_serialSetupButton->setText(QStringLiteral("..."));
    m_serialSetupButton->setFixedSize(28, 26);
    m_ledIP->setObjectName(QStringLiteral("LedIP"));
    m_ledPort->setObjectName(QStringLiteral("LedPort"));
    m_ledIP->setFixedWidth(122);
    m_ledPort->setFixedWidth(62);
    m_btnSwitch->setMinimumWidth(96);
    m_btnNetSwitch->setMinimumWidth(96);

    auto *ipLabel = new QLabel(QStringLiteral("矩阵IP"), this);
    auto *portLabel = new QLabel(QStringLiteral("矩阵端口"), this);
    ipLabel->setBuddy(m_ledIP);
    portLabel->setBuddy(m_ledPort);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addWidget(m_comLed, 0, 0, Qt::AlignCenter);
    grid->addWidget(m_serialSetupButton, 0, 1);
    grid->addWidget(m_btnSwitch, 0, 3);
    grid->addWidget(ipLabel, 1, 1, 1, 1, Qt::AlignBottom);
    grid->addWidget(portLabel, 1, 2, Qt::AlignBottom);
    grid->addWidget(m_netLed, 2, 0, Qt::AlignCenter);
    grid->addWidget(m_ledIP, 2, 1);
    grid->addWidget(m_ledPort, 2, 2);
    grid->addWidget(m_btnNetSwitch, 2, 3);

    auto *filter = new DigitKeyFilter(this);
    filter->install(m_ledIP); // LedIPKeyPress
    filter->install(m_ledPort); // ComboTimeVKeyPress

    connect(m_btnSwitch, &QPushButton::clicked, this, [this] { toggleSerial(); });
    connect(m_serialSetupButton, &QToolButton::clicked, this, [this] { openSerialSetup(); });
    connect(m_btnNetSwitch, &QPushButton::clicked, this, [this] { toggleTcp(); });
    connect(&m_links, &Links::serialOpened, this, [this] { ComPort1AfterOpen(); });
    connect(&m_links, &Links::serialClosed, this, [this] { ComPort1AfterClose(); });
    connect(&m_links, &Links::tcpConnected, this, [this] { connectSucceeded(); });
    connect(&m_links, &Links::tcpConnectFailed, this,
            [this](const QString &text) { connectFailed(text); });
    connect(&m_links, &Links::tcpDisconnected, this, [this] { IdTCPDisconnected(); });
    // Reported after the failing write has unwound, and once per failure.
    connect(
        &m_links, &Links::linkFailed, this, [this](const QString &text) { m_prompts.error(text); },
        Qt::QueuedConnection);
}

void LinkPanel::setAddress(const QString &ip, const QString &port)
{
    m_ledIP->setText(ip);
    m_ledPort->setText(port);
}

void LinkPanel::toggleSerial()
{
    guarded(m_prompts, [this] {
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
        const auto infos = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : infos)
            ports << info.portName();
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
        const QByteArray portText = Gbk::encode(m_ledPort->text());
        const int port = toInt(portText);
        // A number past the 16-bit range would silently reach another port.
        if (port < 0 || port > 65535)
            throw AppError(QStringLiteral("'%1' is not a valid port number (0..65535)")
                               .arg(m_ledPort->text()));
        // The attempt runs through the event loop; the button starts no second one meanwhile.
        // What was typed is what gets stored once it connected.
        m_attemptIp = Gbk::encode(m_ledIP->text());
        m_attemptPort = portText;
        m_btnNetSwitch->setEnabled(false);
        m_links.connectTcp(m_ledIP->text(), static_cast<quint16>(port), 3000);
    });
}

void LinkPanel::connectSucceeded()
{
    m_btnNetSwitch->setEnabled(true);
    // IdTCPConnected runs first; an error there ends the click's work, as it would have
    // ended the connect call: "网络设置" then keeps the last address that connected.
    try {
        IdTCPConnected();
    } catch (const AppError &e) {
        m_prompts.error(e.message());
        return;
    }
    guarded(m_prompts, [this] {
        ProgramSettings(m_config).setNetworkIp(m_attemptIp);
        ProgramSettings(m_config).setNetworkPort(m_attemptPort);
    });
}

void LinkPanel::connectFailed(const QString &message)
{
    m_btnNetSwitch->setEnabled(true);
    m_prompts.error(message);
}

void LinkPanel::ComPort1AfterOpen()
{
    m_comLed->setLit(true);
    m_btnSwitch->setText(QStringLiteral("关闭串口"));
    const QString name = m_links.portName();
    if (!name.isEmpty()) {
        guarded(m_prompts, [&] { ProgramSettings(m_config).setSerialPort(Gbk::encode(name)); });
    }
}

void LinkPanel::ComPort1AfterClose()
{
    m_comLed->setLit(false);
    m_btnSwitch->setText(QStringLiteral("打开串口"));
}

void LinkPanel::IdTCPConnected()
{
    m_btnNetSwitch->setText(QStringLiteral("断开网络"));
    m_netLed->setLit(true);
    ProgramSettings(m_config).setControlIp(m_attemptIp);
    ProgramSettings(m_config).setControlPort(m_attemptPort);
}

void LinkPanel::IdTCPDisconnected()
{
    m_btnNetSwitch->setText(QStringLiteral("连接网络"));
    m_netLed->setLit(false);
}
