#pragma once

#include "MatrixProfile.h"

#include <QByteArray>
#include <QString>

class IniFile;

// The scenes in Save: one section per scene ("标清场景<n>" or "高清场景<n>", the name the
// scene's buttons carry), keys "输出1".."输出<n>", read with default "0".
class SceneSettings final
{
public:
    explicit SceneSettings(IniFile &file)
        : m_file(file)
    {
    }

    // The section of scene n (1..30) of a profile: "标清场景<n>" or "高清场景<n>".
    static QString sceneName(MatrixProfile::Kind kind, int n);

    QByteArray entry(const QString &scene, int output) const;
    // The same with a default of the caller's, to tell a missing key from a stored "0".
    QByteArray entry(const QString &scene, int output, const QByteArray &absent) const;
    void setEntry(const QString &scene, int output, const QByteArray &entry);

private:
    IniFile &m_file;
};
