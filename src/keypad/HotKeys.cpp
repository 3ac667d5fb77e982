#include "HotKeys.h"

#include "Guard.h"
#include "HotKeyHost.h"
#include "KeypadDisplay.h"
#include "Links.h"
#include "Prompts.h"
#include "UiPause.h"

#include <QPointer>

#include <cstdio>

namespace {
void writeToStderr(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
} // namespace

HotKeys::HotKeys(HotKeyService &service, Links &links, Prompts &prompts, KeypadDisplay &display,
                 HotKeyHost &host, QObject *parent, ErrorLine errorLine)
    : QObject(parent)
    , m_service(service)
    , m_links(links)
    , m_prompts(prompts)
    , m_display(display)
    , m_host(host)
    , m_errorLine(errorLine ? std::move(errorLine) : ErrorLine(writeToStderr))
{
    connect(&m_service, &HotKeyService::hotKeyPressed, this, &HotKeys::WMHotKey);
}

HotKeyId HotKeys::AddHotKey(const QByteArray &name, quint32 key, quint32 modifiers)
{
    const HotKeyId id = m_service.addAtom(name);
    if (id == 0 || !m_service.registerHotKey(id, modifiers, key))
        return 0;
    return id;
}

bool HotKeys::RegisterFixedHotKeys()
{
    if (!m_service.available())
        return true;
    const auto &keys = HotKeyTable::fixedKeys();
    for (int i = 0; i < HotKeyTable::FixedCount; ++i) {
        m_fixedIds[i] = AddHotKey(keys[i].name, keys[i].key, keys[i].modifiers);
        if (m_fixedIds[i] == 0) {
            m_errorLine(fixedKeyHeldLine(keys[i]));
            return false;
        }
    }
    return true;
}

bool HotKeys::RegisterKeypadHotKeys(HotKeyDef *refused)
{
    const auto &rows = HotKeyTable::keypadKeys();
    // All main keys first, then all numeric-keypad keys.
    for (int pass = 0; pass < 2; ++pass) {
        auto &ids = pass == 0 ? m_mainIds : m_numpadIds;
        for (int i = 0; i < HotKeyTable::KeypadCount; ++i) {
            const HotKeyDef &def = pass == 0 ? rows[i].mainKey : rows[i].numpadKey;
            ids[i] = AddHotKey(def.name, def.key, def.modifiers);
            if (ids[i] == 0) {
                UnregisterKeypadHotKeys();
                if (refused)
                    *refused = def;
                return false;
            }
        }
    }
    return true;
}

void HotKeys::UnregisterKeypadHotKeys()
{
    // The slots keep their ids (atoms are never deleted); releasing a key twice, or one
    // never registered, is harmless.
    for (HotKeyId id : m_mainIds)
        if (id != 0)
            m_service.unregisterHotKey(id);
    for (HotKeyId id : m_numpadIds)
        if (id != 0)
            m_service.unregisterHotKey(id);
}

void HotKeys::chk3Click(bool checked)
{
    UnregisterKeypadHotKeys();
    if (!checked)
        return;
    HotKeyDef refused {};
    if (RegisterKeypadHotKeys(&refused))
        return;
    // A window manager commonly holds Alt+F4. Ending the program here, as a refused fixed
    // key does, would throw away the operator's session for a convenience feature; the box
    // goes back to unchecked (which releases nothing more: all were released) and says why.
    m_host.setChk3Checked(false);
    m_prompts.error(keypadKeyHeldMessage(refused));
}

void HotKeys::WMHotKey(HotKeyId id)
{
    // A hot key is user input: while an operation holds the window's clicks and keys, it
    // waits with them and is carried out in its turn.
    UiPause::deliver([self = QPointer<HotKeys>(this), id] {
        if (self)
            guarded(self->m_prompts, [&] { self->handleHotKey(id); });
    });
}

void HotKeys::handleHotKey(HotKeyId id)
{
    if (id == 0)
        return;
    if (id == m_fixedIds[HotKeyTable::CapsLockIndex]) {
        m_host.setChk3Checked(!m_host.isChk3Checked());
        return;
    }
    const auto &rows = HotKeyTable::keypadKeys();
    for (int i = 0; i < HotKeyTable::KeypadCount; ++i) {
        const bool main = id == m_mainIds[i];
        if (!main && id != m_numpadIds[i])
            continue;
        switch (rows[i].action) {
        case KeypadHotKeyAction::Append:
            append(rows[i].text);
            break;
        case KeypadHotKeyAction::Clear:
            m_display.setText({});
            break;
        case KeypadHotKeyAction::Enter:
            if (main) {
                m_host.closeMainWindow();
            } else {
                // A failed send leaves the text in the display, so it can be sent again.
                m_links.SendToLinks(m_display.text());
                m_display.setText({});
            }
            break;
        }
        return;
    }
    // The Ctrl and Alt digit keys and NumLock are only held, so no other program gets them.
}

void HotKeys::append(const char *text)
{
    m_display.setText(m_display.text() + text);
}

QString HotKeys::keypadKeyHeldMessage(const HotKeyDef &def)
{
    return QStringLiteral("快捷键 %1 已被其他程序占用，无法使用电脑键盘快捷键控制。")
        .arg(HotKeyTable::keyText(def));
}

QString HotKeys::fixedKeyHeldLine(const HotKeyDef &def)
{
    return QStringLiteral("Vantrelo: the hot key %1 (%2) is held by another program; is "
                          "Vantrelo already running?")
        .arg(HotKeyTable::keyText(def), QString::fromLatin1(def.name));
}
