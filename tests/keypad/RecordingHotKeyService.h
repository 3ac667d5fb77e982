#pragma once

#include "HotKeyService.h"

#include <QHash>
#include <QList>
#include <QSet>

// A hot-key service that records what the program registers and releases, refuses the names
// it is told to, and presses registered keys on request. Atoms behave like the system's:
// one per name, never deleted.
class RecordingHotKeyService final : public HotKeyService
{
    Q_OBJECT
public:
    struct Call
    {
        QByteArray op; // "register" or "unregister"
        QByteArray name;
        quint32 modifiers;
        quint32 key;
    };
    QList<Call> calls;
    QSet<QByteArray> refuse;
    bool isAvailable = true;

    bool available() const override { return isAvailable; }
    HotKeyId addAtom(const QByteArray &name) override
    {
        if (!m_atoms.contains(name))
            m_atoms.insert(name, HotKeyId(0xC000 + m_atoms.size()));
        return m_atoms.value(name);
    }
    bool registerHotKey(HotKeyId id, quint32 modifiers, quint32 key) override
    {
        const QByteArray name = m_atoms.key(id);
        calls.append({"register", name, modifiers, key});
        if (refuse.contains(name) || m_registered.contains(id))
            return false;
        m_registered.insert(id);
        return true;
    }
    void unregisterHotKey(HotKeyId id) override
    {
        calls.append({"unregister", m_atoms.key(id), 0, 0});
        m_registered.remove(id);
    }

    QList<QByteArray> registeredNames() const
    {
        QList<QByteArray> names;
        for (HotKeyId id : m_registered)
            names << m_atoms.key(id);
        std::sort(names.begin(), names.end());
        return names;
    }
    QList<QByteArray> names(const QByteArray &op) const
    {
        QList<QByteArray> out;
        for (const Call &c : calls)
            if (c.op == op)
                out << c.name;
        return out;
    }
    bool isRegistered(const QByteArray &name) const
    {
        return m_atoms.contains(name) && m_registered.contains(m_atoms.value(name));
    }
    // The system reports only keys that are registered.
    bool press(const QByteArray &name)
    {
        if (!isRegistered(name))
            return false;
        Q_EMIT hotKeyPressed(m_atoms.value(name));
        return true;
    }

    // A desktop that asked the user first: keys accepted at registration turn out declined.
    void decline(const QList<QByteArray> &names)
    {
        QList<HotKeyId> ids;
        for (const QByteArray &name : names) {
            ids << m_atoms.value(name);
            m_registered.remove(m_atoms.value(name));
        }
        Q_EMIT hotKeysRefused(ids);
    }

private:
    QHash<QByteArray, HotKeyId> m_atoms;
    QSet<HotKeyId> m_registered;
};
