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
    // Only printable characters are judged; control characters (Backspace is 8, Enter,
    // Escape, Tab) belong to keys that edit or navigate rather than type.
    for (const QChar c : text) {
        if (!c.isPrint())
            continue;
        if (c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            continue;
        return false;
    }
    return true;
}

bool DigitKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (!shortcut && !accepts(key->text()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
