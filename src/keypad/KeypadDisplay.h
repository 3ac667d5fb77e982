#pragma once

#include <QByteArray>

// The keypad's display Panel3: its caption is the composition buffer of the keypad and of
// the hot keys. The widget side implements it.
class KeypadDisplay
{
public:
    virtual ~KeypadDisplay() = default;
    virtual QByteArray text() const = 0;
    virtual void setText(const QByteArray &text) = 0;
};
