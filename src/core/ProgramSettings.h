#pragma once

#include <QByteArray>

class IniFile;

// The program-wide keys of Config, by what they mean: the serial port, the network address,
// the patrol's mode and interval, and the active tab. Each call is one read or write of the
// key with that key's default.
class ProgramSettings final
{
public:
    explicit ProgramSettings(IniFile &file)
        : m_file(file)
    {
    }

    // "串口设置"/"串口"; by default "COM1" on Windows and no port elsewhere.
    QByteArray serialPort() const;
    void setSerialPort(const QByteArray &name);

    // "网络设置": the address the "打开网络" button connects to.
    QByteArray networkIp() const; // default "192.168.1.11"
    QByteArray networkPort() const; // default "1024"
    void setNetworkIp(const QByteArray &ip);
    void setNetworkPort(const QByteArray &port);
    // "网络控制": the address of the last connection made; never read.
    void setControlIp(const QByteArray &ip);
    void setControlPort(const QByteArray &port);

    // "巡检方案"
    QByteArray patrolMode() const; // "切换指令", default "V"
    QByteArray patrolInterval() const; // "间隔时间", default "1000"
    void setPatrolInterval(const QByteArray &text);
    void setPatrolMode(const QByteArray &mode);

    int activeTab() const; // "控制界面"/"活动界面", default 1
    void setActiveTab(int index);

private:
    IniFile &m_file;
};
