#pragma once

#include "SerialSettings.h"

#include <QDialog>
#include <QStringList>

class QComboBox;

// The serial port's "Setup" dialog: port, baud rate, data bits, stop bits, parity and flow
// control, with OK and Cancel in the language of Qt's own texts. Works on a plain
// SerialSettings value. The port list shows each port with its description and manufacturer
// where the system knows them; the port opened is the name in the edit line, exactly as typed
// or chosen.
class SerialSetupDialog final : public QDialog
{
    Q_OBJECT
public:
    // `ports` are the names offered in the editable port list; the current name is added
    // when it is not among them.
    SerialSetupDialog(const SerialSettings &current, const QStringList &ports, QWidget *parent);

    SerialSettings settings() const;

private:
    QComboBox *m_port = nullptr;
    QComboBox *m_baud = nullptr;
    QComboBox *m_dataBits = nullptr;
    QComboBox *m_stopBits = nullptr;
    QComboBox *m_parity = nullptr;
    QComboBox *m_flow = nullptr;
};
