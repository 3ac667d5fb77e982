#pragma once

#include <QGroupBox>

class DigitKeyFilter;
class IniFile;
class LinkPanel;
class Links;
class ProfileBox;
class Prompts;
class QCheckBox;
class QPushButton;

// GroupBox1, the strip along the top of the main window: the link panel, the SD settings
// (hidden for the whole run), the HD settings, the display-name button with the hidden
// template check boxes, and the log window's button. Layout only; the main window connects
// the handlers.
class ControlStrip final : public QGroupBox
{
    Q_OBJECT
public:
    ControlStrip(Links &links, Prompts &prompts, IniFile &config, DigitKeyFilter &keyFilter,
                 QWidget *parent = nullptr);

    LinkPanel *linkPanel() const { return m_linkPanel; }
    ProfileBox *sdBox() const { return m_sdBox; }
    ProfileBox *hdBox() const { return m_hdBox; }
    QCheckBox *checkCode() const { return m_checkCode; }
    QCheckBox *checkCodeV() const { return m_checkCodeV; }
    QPushButton *displayNamesButton() const { return m_displayNamesButton; }
    QPushButton *logButton() const { return m_logButton; }

private:
    LinkPanel *m_linkPanel;
    ProfileBox *m_sdBox;
    ProfileBox *m_hdBox;
    QCheckBox *m_checkCode;
    QCheckBox *m_checkCodeV;
    QPushButton *m_displayNamesButton;
    QPushButton *m_logButton;
};
