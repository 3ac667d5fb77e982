/*
 * Stores scenes as sections of one ini file, using the route record's key names for the outputs.
 */
#include "SceneSettings.h"

#include "IniFile.h"
#include "MatrixProfile.h"

// The number is not padded: SD scene 3 is "标清场景3".
QString SceneSettings::sceneName(MatrixProfile::Kind kind, int n)
{
    return (kind == MatrixProfile::Kind::SD ? QStringLiteral("标清场景")
                                            : QStringLiteral("高清场景"))
        + QString::number(n);
}

QByteArray SceneSettings::entry(const QString &scene, int output) const
{
    return m_file.ReadString(scene, Keys::routeKey(output), "0");
}

// Passing an empty `absent` exposes outputs the scene never stored.
QByteArray SceneSettings::entry(const QString &scene, int output, const QByteArray &absent) const
{
    return m_file.ReadString(scene, Keys::routeKey(output), absent);
}

void SceneSettings::setEntry(const QString &scene, int output, const QByteArray &entry)
{
    m_file.WriteString(scene, Keys::routeKey(output), entry);
}
