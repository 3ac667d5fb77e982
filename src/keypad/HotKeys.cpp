#include "HotKeys.h"

#include "Guard.h"
#include "HotKeyHost.h"
#include "KeypadDisplay.h"
#include "Links.h"
#include "Prompts.h"
#include "UiPause.h"

#include <QPointer>

#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {
void writeToStderr(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

HotKeyRequest request(const HotKeyDef &def)
{
    return {def.name, def.modifiers, def.key};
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
    connect(&m_service, &HotKeyService::hotKeyPressed, this, &HotKeys::receiveHotKey);
    connect(&m_service, &HotKeyService::hotKeysRefused, this, &HotKeys::keysRefusedLater);
    connect(&m_service, &HotKeyService::serviceLost, this, &HotKeys::serviceLost);
}

bool HotKeys::RegisterFixedHotKeys()
{
    if (!m_service.available())
        return true;
    const auto &keys = HotKeyTable::fixedKeys();
    QList<HotKeyRequest> requests;
    for (const HotKeyDef &def : keys)
        requests << request(def);
    const QList<HotKeyId> ids = m_service.registerHotKeys(requests);
    QList<HotKeyDef> held;
    for (int i = 0; i < HotKeyTable::FixedCount; ++i) {
        m_fixedIds[i] = ids.value(i);
        if (m_fixedIds[i] == 0)
            held << keys[i];
    }
    reportHeldFixedKeys(held);
    return held.isEmpty();
}

bool HotKeys::isRequiredKeypadKey(int index, bool numpad)
{
    constexpr int Audio = 10, Vga = 11, Av = 13;
    if (index >= 0 && index <= 9)
        return true;
    if (numpad)
        return index == HotKeyTable::EnterIndex;
    return index == Audio || index == Vga || index == Av;
}

bool HotKeys::RegisterKeypadHotKeys(QList<HotKeyDef> *refused)
{
    const auto &rows = HotKeyTable::keypadKeys();
    // All main keys first, then all numeric-keypad keys.
    QList<HotKeyRequest> requests;
    for (int pass = 0; pass < 2; ++pass)
        for (const KeypadHotKeyRow &row : rows)
            requests << request(pass == 0 ? row.mainKey : row.numpadKey);
    const QList<HotKeyId> ids = m_service.registerHotKeys(requests);
    QList<HotKeyDef> notHad;
    bool required = false;
    for (int pass = 0; pass < 2; ++pass) {
        auto &keyIds = pass == 0 ? m_mainIds : m_numpadIds;
        for (int i = 0; i < HotKeyTable::KeypadCount; ++i) {
            keyIds[i] = ids.value(pass * HotKeyTable::KeypadCount + i);
            if (keyIds[i] == 0) {
                notHad << (pass == 0 ? rows[i].mainKey : rows[i].numpadKey);
                required = required || isRequiredKeypadKey(i, pass == 1);
            }
        }
    }
    if (required)
        UnregisterKeypadHotKeys();
    if (refused)
        *refused = notHad;
    return !required;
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

void HotKeys::hotKeyBoxToggled(bool checked)
{
    UnregisterKeypadHotKeys();
    if (!checked || m_lost)
        return;
    QList<HotKeyDef> refused;
    const bool works = RegisterKeypadHotKeys(&refused);
    settleKeypadRefusals(refused, !works);
}

void HotKeys::settleKeypadRefusals(const QList<HotKeyDef> &refused, bool allReleased)
{
    if (allReleased) {
        // Without this key the keypad cannot work. Ending the program, as a refused key once
        // did, would throw away the operator's session for a convenience feature; the box
        // goes back to unchecked (which releases nothing more: all were released) and says
        // why.
        const auto &rows = HotKeyTable::keypadKeys();
        auto required = [&](const HotKeyDef &def) {
            for (int i = 0; i < HotKeyTable::KeypadCount; ++i)
                if ((def.name == rows[i].mainKey.name && isRequiredKeypadKey(i, false))
                    || (def.name == rows[i].numpadKey.name && isRequiredKeypadKey(i, true)))
                    return true;
            return false;
        };
        const auto named = std::find_if(refused.cbegin(), refused.cend(), required);
        m_host.setHotKeyBoxChecked(false);
        m_prompts.error(keypadKeyHeldMessage(named != refused.cend() ? *named : refused.value(0)));
        return;
    }
    // Window managers keep Alt+F4 (and some keep other keys) for themselves. The keypad works
    // without them; the operator is told once, beside the box, and never by a window that
    // would take the focus from the program being typed in.
    const QString notice = refused.isEmpty() ? QString() : keysLeftWithDesktopNotice(refused);
    if (notice != m_notice) {
        m_notice = notice;
        m_host.setHotKeyNotice(notice);
    }
}

void HotKeys::reportHeldFixedKeys(const QList<HotKeyDef> &held)
{
    if (held.isEmpty())
        return;
    for (const HotKeyDef &def : held)
        m_errorLine(fixedKeyHeldLine(def));
    // Shown from the event loop: at start-up the main window is up by then, and the box
    // belongs to it.
    const QString text = fixedKeysHeldMessage(held);
    QMetaObject::invokeMethod(
        this, [this, text] { m_prompts.message(text); }, Qt::QueuedConnection);
}

void HotKeys::keysRefusedLater(const QList<HotKeyId> &ids)
{
    const auto &fixed = HotKeyTable::fixedKeys();
    const auto &rows = HotKeyTable::keypadKeys();
    QList<HotKeyDef> fixedHeld;
    QList<HotKeyDef> keypadRefused;
    bool required = false;
    for (HotKeyId id : ids) {
        if (id == 0)
            continue;
        for (int i = 0; i < HotKeyTable::FixedCount; ++i) {
            if (m_fixedIds[i] == id) {
                m_fixedIds[i] = 0;
                fixedHeld << fixed[i];
            }
        }
        for (int i = 0; i < HotKeyTable::KeypadCount; ++i) {
            if (m_mainIds[i] == id) {
                m_mainIds[i] = 0;
                keypadRefused << rows[i].mainKey;
                required = required || isRequiredKeypadKey(i, false);
            }
            if (m_numpadIds[i] == id) {
                m_numpadIds[i] = 0;
                keypadRefused << rows[i].numpadKey;
                required = required || isRequiredKeypadKey(i, true);
            }
        }
    }
    reportHeldFixedKeys(fixedHeld);
    if (keypadRefused.isEmpty() || !m_host.isHotKeyBoxChecked())
        return;
    if (required)
        UnregisterKeypadHotKeys();
    settleKeypadRefusals(keypadRefused, required);
}

void HotKeys::serviceLost()
{
    if (m_lost)
        return;
    m_lost = true;
    m_fixedIds.fill(0);
    m_mainIds.fill(0);
    m_numpadIds.fill(0);
    m_errorLine(QStringLiteral("Vantrelo: the desktop's global shortcut service went away; the "
                               "keyboard hot keys are off."));
    m_notice.clear();
    m_host.setHotKeyNotice({});
    m_host.setHotKeyBoxChecked(false);
    m_host.disableHotKeyBox(serviceLostMessage());
    QMetaObject::invokeMethod(
        this, [this] { m_prompts.message(serviceLostMessage()); }, Qt::QueuedConnection);
}

void HotKeys::receiveHotKey(HotKeyId id)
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
        m_host.setHotKeyBoxChecked(!m_host.isHotKeyBoxChecked());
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

namespace {
QString keyList(const QList<HotKeyDef> &defs)
{
    QStringList names;
    for (const HotKeyDef &def : defs)
        names << HotKeyTable::keyText(def);
    return names.join(QStringLiteral("、"));
}
} // namespace

QString HotKeys::keysLeftWithDesktopNotice(const QList<HotKeyDef> &defs)
{
    return QStringLiteral("快捷键 %1 由桌面保留，其余快捷键照常使用。").arg(keyList(defs));
}

QString HotKeys::fixedKeysHeldMessage(const QList<HotKeyDef> &defs)
{
    return QStringLiteral("快捷键 %1 已被其他程序占用，本程序不使用该快捷键，照常运行。")
        .arg(keyList(defs));
}

QString HotKeys::fixedKeyHeldLine(const HotKeyDef &def)
{
    return QStringLiteral("Vantrelo: the hot key %1 (%2) is held by another program; Vantrelo "
                          "goes on without it.")
        .arg(HotKeyTable::keyText(def), QString::fromLatin1(def.name));
}

QString HotKeys::serviceLostMessage()
{
    return QStringLiteral("桌面的全局快捷键服务已退出，电脑键盘快捷键已停用。");
}
