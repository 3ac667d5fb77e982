#include "SerialSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSerialPort>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

struct Choice
{
    const char *text;
    int value;
};

const Choice StopBitChoices[] = {
    {"1", QSerialPort::OneStop}, {"1.5", QSerialPort::OneAndHalfStop}, {"2", QSerialPort::TwoStop}};
const Choice ParityChoices[] = {{"None", QSerialPort::NoParity},
                                {"Odd", QSerialPort::OddParity},
                                {"Even", QSerialPort::EvenParity},
                                {"Mark", QSerialPort::MarkParity},
                                {"Space", QSerialPort::SpaceParity}};
const Choice FlowChoices[] = {{"None", QSerialPort::NoFlowControl},
                              {"Hardware", QSerialPort::HardwareControl},
                              {"Software", QSerialPort::SoftwareControl}};
const int BaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                         19200, 38400, 56000, 57600, 115200, 128000, 256000};

QComboBox *makeCombo(const char *name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

template<size_t N> void fill(QComboBox *combo, const Choice (&choices)[N], int current)
{
    for (const Choice &c : choices)
        combo->addItem(QString::fromLatin1(c.text), c.value);
    const int index = combo->findData(current);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

// A value the lists do not hold (set by other means) is offered too, so OK keeps it.
void fillNumbers(QComboBox *combo, QList<int> values, int current)
{
    if (!values.contains(current))
        values << current;
    std::sort(values.begin(), values.end());
    for (int v : values)
        combo->addItem(QString::number(v), v);
    combo->setCurrentIndex(combo->findData(current));
}

} // namespace

SerialSetupDialog::SerialSetupDialog(const SerialSettings &current, const QStringList &ports,
                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SerialSetupDialog"));
    setWindowTitle(QStringLiteral("Setup"));

    m_port = makeCombo("PortCombo", this);
    m_port->setEditable(true);
    QStringList names = ports;
    if (!current.portName.isEmpty() && !names.contains(current.portName))
        names.prepend(current.portName);
    m_port->addItems(names);
    m_port->setCurrentText(current.portName);

    m_baud = makeCombo("BaudRateCombo", this);
    fillNumbers(m_baud, QList<int>(std::begin(BaudRates), std::end(BaudRates)), current.baudRate);
    m_dataBits = makeCombo("DataBitsCombo", this);
    fillNumbers(m_dataBits, {5, 6, 7, 8}, current.dataBits);
    m_stopBits = makeCombo("StopBitsCombo", this);
    fill(m_stopBits, StopBitChoices, current.stopBits);
    m_parity = makeCombo("ParityCombo", this);
    fill(m_parity, ParityChoices, current.parity);
    m_flow = makeCombo("FlowControlCombo", this);
    fill(m_flow, FlowChoices, current.flowControl);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Port"), m_port);
    form->addRow(QStringLiteral("Baud rate"), m_baud);
    form->addRow(QStringLiteral("Data bits"), m_dataBits);
    form->addRow(QStringLiteral("Stop bits"), m_stopBits);
    form->addRow(QStringLiteral("Parity"), m_parity);
    form->addRow(QStringLiteral("Flow control"), m_flow);

    auto *buttons = new QDialogButtonBox(this);
    // Standard buttons, so that they read in the language of Qt's own texts.
    QPushButton *ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(260);
}

SerialSettings SerialSetupDialog::settings() const
{
    SerialSettings s;
    s.portName = m_port->currentText().trimmed();
    s.baudRate = m_baud->currentData().toInt();
    s.dataBits = m_dataBits->currentData().toInt();
    s.stopBits = m_stopBits->currentData().toInt();
    s.parity = m_parity->currentData().toInt();
    s.flowControl = m_flow->currentData().toInt();
    return s;
}
