#pragma once

#include <QObject>

class QWidget;

// The typing rule of the number boxes (profile combos, SleepTime, LedPort, LedIP): Backspace,
// "." and the digits pass, every other typed character is dropped. Keys that type nothing
// (arrows, Delete, Tab, Enter, Escape) and Ctrl/Meta shortcuts pass, so pasting still works:
// pasted text is deliberately not filtered.
class DigitKeyFilter final : public QObject
{
    Q_OBJECT
public:
    explicit DigitKeyFilter(QObject *parent = nullptr);

    // Watches `widget`; for an editable combo box also its line edit, which receives the keys
    // when it is addressed directly. Input methods are switched off on the watched widgets,
    // since composed text would bypass the key events. Make a combo editable before this.
    void install(QWidget *widget);

    // True when a key press typing `text` may reach the box.
    static bool accepts(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
