/*
 * Reads and writes the settings that belong to the program and not to one profile, using the names
 * in Keys. Every object holds a writable IniFile, so the setters write to it directly. Addresses,
 * ports and the patrol interval stay text and are not checked here.
 */
#include "ProgramSettings.h"

#include "IniFile.h"
#include "MatrixProfile.h"
#include "SerialSettings.h"

namespace {

// The unnamed namespace keeps this apart from the helper of the same name in ProfileSettings.cpp.
QString name(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QByteArray ProgramSettings::serialPort() const
{
    // The same constant initialises SerialSettings::portName, so a missing key and a fresh
    // SerialSettings agree.
    return m_file.ReadString(name(Keys::SerialSection), name(Keys::SerialPort),
                             SerialSettings::defaultPortName);
}

void ProgramSettings::setSerialPort(const QByteArray &port)
{
    m_file.WriteString(name(Keys::SerialSection), name(Keys::SerialPort), port);
}

QByteArray ProgramSettings::networkIp() const
{
    return m_file.ReadString(name(Keys::Network), name(Keys::Ip), "192.168.1.11");
}

QByteArray ProgramSettings::networkPort() const
{
    return m_file.ReadString(name(Keys::Network), name(Keys::Port), "1024");
}

void ProgramSettings::setNetworkIp(const QByteArray &ip)
{
    m_file.WriteString(name(Keys::Network), name(Keys::Ip), ip);
}

void ProgramSettings::setNetworkPort(const QByteArray &port)
{
    m_file.WriteString(name(Keys::Network), name(Keys::Port), port);
}

void ProgramSettings::setControlIp(const QByteArray &ip)
{
    // Has the same key name as setNetworkIp() but another section, so networkIp() is not affected.
    m_file.WriteString(name(Keys::NetworkControl), name(Keys::Ip), ip);
}

void ProgramSettings::setControlPort(const QByteArray &port)
{
    m_file.WriteString(name(Keys::NetworkControl), name(Keys::Port), port);
}

QByteArray ProgramSettings::patrolMode() const
{
    return m_file.ReadString(name(Keys::Patrol), name(Keys::PatrolMode), "V");
}

QByteArray ProgramSettings::patrolInterval() const
{
    // Holds the interval itself as text, unlike a profile's interval, which is stored as a list
    // index.
    return m_file.ReadString(name(Keys::Patrol), name(Keys::PatrolInterval), "1000");
}

void ProgramSettings::setPatrolInterval(const QByteArray &text)
{
    m_file.WriteString(name(Keys::Patrol), name(Keys::PatrolInterval), text);
}

void ProgramSettings::setPatrolMode(const QByteArray &mode)
{
    m_file.WriteString(name(Keys::Patrol), name(Keys::PatrolMode), mode);
}

int ProgramSettings::activeTab() const
{
    // Returned as stored, so the caller must check it against its tabs.
    return m_file.ReadInteger(name(Keys::Ui), name(Keys::ActiveTab), 1);
}

void ProgramSettings::setActiveTab(int index)
{
    m_file.WriteInteger(name(Keys::Ui), name(Keys::ActiveTab), index);
}
