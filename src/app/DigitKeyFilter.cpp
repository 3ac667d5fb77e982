#include "DigitKeyFilter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

DigitKeyFilter::DigitKeyFilter(QObject *parent)
    : QObject(parent)
{
}

void DigitKeyFilter::install(QWidget *widget)
{
    if (!widget)
        return;
    widget->installEventFilter(this);
    widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (QLineEdit *edit = combo->lineEdit()) {
            edit->installEventFilter(this);
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        }
    }
}

bool DigitKeyFilter::accepts(const QString &text)
{
    // Control characters (Backspace is 8, Enter, Escape, Tab, Delete) belong to keys that edit
    // or navigate rather than type; every other character, whole code points judged (so
    // characters beyond the BMP and invisible format characters count), must be "." or a digit.
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || c == 0x7F)
            continue;
        if (c == U'.' || (c >= U'0' && c <= U'9'))
            continue;
        return false;
    }
    return true;
}

bool DigitKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl and Meta keys are shortcuts (paste is not filtered); Ctrl+Alt is how AltGr
        // types on some keyboards, so that is typing.
        const Qt::KeyboardModifiers mods = key->modifiers();
        const bool shortcut
            = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
        if (!shortcut && !accepts(key->text()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
