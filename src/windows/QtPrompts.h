#pragma once

#include "Prompts.h"

class QWidget;

// The real dialogs: Qt message boxes, file dialogs and the serial "Setup" dialog, each
// modal to the given parent window.
class QtPrompts final : public Prompts
{
public:
    explicit QtPrompts(QWidget *parent);
    // The window the dialogs belong to, for prompts made before that window existed.
    void setParentWindow(QWidget *parent) { m_parent = parent; }

    void error(const QString &text) override;
    void message(const QString &text) override;
    bool yesNo(const QString &caption, const QString &text) override;
    QString saveFile(const FileDialogSpec &request) override;
    QString openFile(const FileDialogSpec &request) override;
    std::optional<SerialSettings> serialSettings(const SerialSettings &current,
                                                 const QStringList &ports) override;

    // "textFile(*.TXT)|*.TXT" → "textFile(*.TXT)": the part before each "|" pair is the
    // text Qt shows, with the pattern in brackets; pairs become ";;"-separated filters.
    static QString qtFilter(const QString &filter);

private:
    QWidget *m_parent;
};
