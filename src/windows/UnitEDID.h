#pragma once

#include <QDialog>

class Links;
class Prompts;
class QPushButton;

// The EDID command pad TForm4: composes EDID commands in the caption of its send button and
// sends them on every open link; also resets the matrix's EDID after a confirmation.
// Shown modally by the main window.
class TForm4 final : public QDialog
{
    Q_OBJECT
public:
    TForm4(Links &links, Prompts &prompts, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void btn1Click(const QString &caption);
    void btn16Click();
    void btn15Click();
    void btn17Click();

    Links &m_links;
    Prompts &m_prompts;
    QPushButton *m_btn16 = nullptr;
};
