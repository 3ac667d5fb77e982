#pragma once

#include <QDialog>

#include <array>

struct AppContext;
class IniFile;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QWidget;

// The display-name editor DisplayNamesDialog: one set of 256 name edits serving four targets
// (SD inputs, SD outputs, HD inputs, HD outputs). Shown modally by the main window; closing
// only hides it, so unsaved typing is still there at the next opening.
class DisplayNamesDialog final : public QDialog
{
    Q_OBJECT
public:
    DisplayNamesDialog(AppContext &ctx, QWidget *parent);

    // NameMode: 0 until a target has been loaded, then 1..4.
    int nameMode() const { return m_nameMode; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void CreateNameEdits();
    int modeCount(int mode) const;
    IniFile &modeFile(int mode) const;
    void loadMode(int mode);
    void saveNames();
    void refuseNamesGbkCannotHold(int count) const;
    void setEditShown(int n, bool shown);
    void fitContentTo(int count);

    AppContext &m_ctx;
    // Indexed by channel number; entry 0 is unused.
    std::array<QLineEdit *, 257> m_nameEdits {};
    std::array<QLabel *, 257> m_nameLabels {};
    std::array<QRadioButton *, 5> m_radio {};
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    int m_nameMode = 0;
};
