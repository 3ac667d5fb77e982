/*
 * Gives the process its own mount namespace and puts temporary mounts in it. A Mount remembers its
 * target in m_target, which is empty when nothing is mounted, and each new mount first releases
 * the previous one.
 */
#include "MountNamespace.h"

#include <sched.h>
#include <sys/mount.h>

namespace MountNamespace {

static bool s_private = false;

bool enter()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    // Nothing mounted here may reach the namespace we came from.
    s_private = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // False here still leaves the process in a new namespace, but one whose mounts may spread.
    return s_private;
}

bool isPrivate()
{
    return s_private;
}

bool Mount::smallDisk(const QString &target, qint64 bytes)
{
    release();
    const QByteArray where = target.toLocal8Bit();
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0)
        return false;
    m_target = target;
    return true;
}

bool Mount::readOnly(const QString &target)
{
    release();
    const QByteArray where = target.toLocal8Bit();
    if (::mount(where.constData(), where.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    // Recorded before the remount, so that release() undoes the bind even when making it read-only
    // fails.
    m_target = target;
    // Linux ignores the read-only flag on the first bind, hence the second call.
    return ::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
        == 0;
}

void Mount::release()
{
    if (m_target.isEmpty())
        return;
    ::umount2(m_target.toLocal8Bit().constData(), MNT_DETACH);
    m_target.clear();
}

} // namespace MountNamespace
