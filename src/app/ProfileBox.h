#pragma once

#include "MatrixProfile.h"

#include <QGroupBox>

class DigitKeyFilter;
class QComboBox;
class QGroupBox;
class QPushButton;
class QToolButton;

// One profile's settings group of the main window's strip: the SD group GroupBox2 (hidden
// for the whole run) or the HD group GroupBox4, with the column, row, input-count and
// interval combos, the "确定" button and the "..." button of the command settings. The HD
// group also carries btn1, the EDID pad's button.
class ProfileBox final : public QGroupBox
{
    Q_OBJECT
public:
    ProfileBox(MatrixProfile::Kind kind, DigitKeyFilter &keyFilter, QWidget *parent = nullptr);

    MatrixProfile::Kind kind() const { return m_kind; }
    QComboBox *columns() const { return m_columns; }
    QComboBox *rows() const { return m_rows; }
    QComboBox *inputs() const { return m_inputs; }
    QComboBox *interval() const { return m_interval; }
    QPushButton *setButton() const { return m_set; }
    QToolButton *codeButton() const { return m_code; }
    QPushButton *edidButton() const { return m_edid; } // HD only

    // Start-up: the stored indices and input count, selected by code (no handler runs).
    void showProfile(const MatrixProfile &profile);

    // The numbers shown in the combos; 0 when a text is not a whole number.
    int shownColumns() const;
    int shownRows() const;
    int shownInterval() const;

private:
    const MatrixProfile::Kind m_kind;
    QComboBox *m_columns;
    QComboBox *m_rows;
    QComboBox *m_inputs;
    QComboBox *m_interval;
    QGroupBox *m_intervalBox;
    QPushButton *m_set;
    QToolButton *m_code;
    QPushButton *m_edid = nullptr;
};
