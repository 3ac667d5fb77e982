/*
 * Makes the requests one by one through the two virtual calls, so a refused key does not stop
 * those after it.
 */
#include "HotKeyService.h"

QList<HotKeyId> HotKeyService::registerHotKeys(const QList<HotKeyRequest> &requests)
{
    QList<HotKeyId> ids;
    ids.reserve(requests.size());
    for (const HotKeyRequest &r : requests) {
        const HotKeyId id = addAtom(r.name);
        ids << (id != 0 && registerHotKey(id, r.modifiers, r.virtualKey) ? id : 0);
    }
    return ids;
}
