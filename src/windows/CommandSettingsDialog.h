#pragma once

#include "MatrixProfile.h"

#include <QDialog>

#include <array>

struct AppContext;
class IniFile;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The command-settings dialog CommandSettingsDialog: edits the command template, channel positions,
// conversion form, flags and default mode of one profile, and sends the set-ID command.
// One instance serves both profiles; openFor() loads the chosen profile from its file and
// shows the dialog modally.
class CommandSettingsDialog final : public QDialog
{
    Q_OBJECT
public:
    CommandSettingsDialog(AppContext &ctx, QWidget *parent);

    // The code button of the SD or HD profile: load, then exec().
    void openFor(MatrixProfile::Kind kind);
    // What openFor does before exec(): the profile's template and mode into the boxes.
    void loadFor(MatrixProfile::Kind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void buildTemplateGroup();
    void buildDefaultGroup();
    MatrixProfile &target() const;
    IniFile &targetFile() const;
    void updateCommandGroups();
    void storeDefaultMode(int code);
    void saveSettings();
    void sendSetId();
    bool filterHexSlotKey(QKeyEvent *event, QObject *edit);
    void updatePreview();

    AppContext &m_ctx;
    std::array<QLineEdit *, 10> m_slotEdits {};
    QGroupBox *m_commandGroup = nullptr;
    QGroupBox *m_defaultGroup = nullptr;
    QGroupBox *m_templateGroup = nullptr;
    QLineEdit *m_conv15Edit = nullptr;
    QCheckBox *m_zeroToOne = nullptr;
    QCheckBox *m_check = nullptr;
    QCheckBox *m_checkCode = nullptr;
    QComboBox *m_inputSlot = nullptr;
    QComboBox *m_outputSlot = nullptr;
    QComboBox *m_comboID = nullptr;
    std::array<QRadioButton *, 3> m_modeButtons {};
    QPushButton *m_saveButton = nullptr;
    QLineEdit *m_preview = nullptr;
};
