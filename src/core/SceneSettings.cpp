#include "SceneSettings.h"

#include "IniFile.h"
#include "MatrixProfile.h"

QByteArray SceneSettings::entry(const QString &scene, int output) const
{
    return m_file.ReadString(scene, Keys::routeKey(output), "0");
}

void SceneSettings::setEntry(const QString &scene, int output, const QByteArray &entry)
{
    m_file.WriteString(scene, Keys::routeKey(output), entry);
}
