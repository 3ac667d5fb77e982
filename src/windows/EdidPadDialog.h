#pragma once

#include <QDialog>

class Links;
class Prompts;
class QPushButton;

// The EDID command pad EdidPadDialog: composes EDID commands in the caption of its send button and
// sends them on every open link; also resets the matrix's EDID after a confirmation.
// Shown modally by the main window.
class EdidPadDialog final : public QDialog
{
    Q_OBJECT
public:
    EdidPadDialog(Links &links, Prompts &prompts, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void appendKey(const QString &caption);
    void sendCommand();
    void clearCommand();
    void sendInitSystem();

    Links &m_links;
    Prompts &m_prompts;
    QPushButton *m_commandButton = nullptr;
};
