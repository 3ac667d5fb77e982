/*
 * Registers the shortcut types with Qt D-Bus and unpacks a shortcut list that arrives either as
 * the list type or as a raw QDBusArgument.
 */
#include "PortalShortcut.h"

#include <QDBusMetaType>

namespace PortalShortcuts {
void registerTypes()
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcutList>();
}

PortalShortcutList fromVariant(const QVariant &value)
{
    if (value.canConvert<PortalShortcutList>()
        && value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value.value<PortalShortcutList>();
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    // The stream operators fit this signature alone; another one gives an empty list.
    if (argument.currentSignature() != QLatin1String("a(sa{sv})"))
        return {};
    PortalShortcutList list;
    argument >> list;
    return list;
}
} // namespace PortalShortcuts
