#pragma once

#include <QString>

// Mounts that only this test process sees. enter() must run before any thread starts: it
// gives the process a private mount namespace, so every mount made afterwards disappears
// with the process, however it ends.
namespace MountNamespace {
bool enter();
bool isPrivate();

// A mount on `target` that is undone when the object goes.
class Mount final
{
public:
    Mount() = default;
    ~Mount() { release(); }
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

    // A tmpfs of `bytes` on `target`.
    bool smallDisk(const QString &target, qint64 bytes);
    // `target` bound onto itself and made read-only.
    bool readOnly(const QString &target);
    void release();
    bool isMounted() const { return !m_target.isEmpty(); }

private:
    QString m_target;
};
} // namespace MountNamespace
