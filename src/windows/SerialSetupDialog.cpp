/*
 * Edits a copy of the given serial settings in six combo boxes and hands the result back as a new
 * value. The constructor fills each box and selects the current setting. The five list-only boxes
 * carry the real setting as item data beside the shown text, and settings() reads that data back.
 * The port box is editable, so its answer is the text of its edit line. The caller's value is
 * never written to, so a cancelled dialog changes nothing unless the caller reads settings() all
 * the same.
 */
#include "SerialSetupDialog.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// One row of a fixed list: the UTF-8 text shown and the QSerialPort enum value, kept as an int,
// that is stored in the settings.
struct Choice
{
    const char *text;
    int value;
};

// The values are enum values, not the numbers shown: "1.5" stands for OneAndHalfStop, which is 3.
// The first row of each of these tables is also what fill() falls back to, so the order matters.
const Choice StopBitChoices[] = {
    {"1", QSerialPort::OneStop}, {"1.5", QSerialPort::OneAndHalfStop}, {"2", QSerialPort::TwoStop}};
const Choice ParityChoices[] = {{"无", QSerialPort::NoParity},
                                {"奇校验", QSerialPort::OddParity},
                                {"偶校验", QSerialPort::EvenParity},
                                {"标志位(Mark)", QSerialPort::MarkParity},
                                {"空格位(Space)", QSerialPort::SpaceParity}};
const Choice FlowChoices[] = {{"无", QSerialPort::NoFlowControl},
                              {"硬件(RTS/CTS)", QSerialPort::HardwareControl},
                              {"软件(XON/XOFF)", QSerialPort::SoftwareControl}};

// The port list shows each port with what the system knows of it, while the edit line (and so
// what gets opened) holds the port name alone.
class PortListModel final : public QStandardItemModel
{
public:
    static constexpr int NameRole = Qt::UserRole + 1;
    using QStandardItemModel::QStandardItemModel;

    // An editable combo box takes the text for its edit line from EditRole and draws its list from
    // DisplayRole. Answering EditRole with the bare name keeps the description out of the port
    // name that settings() returns.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::EditRole)
            return QStandardItemModel::data(index, NameRole);
        return QStandardItemModel::data(index, role);
    }
};

// Text for one row of the port list. A name matches either as the short port name or as the full
// device path, so both "ttyUSB0" and "/dev/ttyUSB0" find the same port.
QString portLabel(const QString &name, const QList<QSerialPortInfo> &known)
{
    for (const QSerialPortInfo &info : known) {
        if (info.portName() != name && info.systemLocation() != name)
            continue;
        QStringList about;
        if (!info.description().isEmpty())
            about << info.description();
        if (!info.manufacturer().isEmpty())
            about << info.manufacturer();
        if (!about.isEmpty())
            return QStringLiteral("%1  (%2)").arg(name, about.join(QStringLiteral(", ")));
    }
    // Reached by a port the system does not list, and by one it lists without description or
    // manufacturer.
    return name;
}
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
        combo->addItem(QString::fromUtf8(c.text), c.value);
    // A value missing from the table selects the first row, and OK then returns that row's value.
    // A parity of 1, for example, is no QSerialPort parity, so it shows as "无" and comes back as
    // 0.
    const int index = combo->findData(current);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

// A value the lists do not hold (set by other means) is offered too, so OK keeps it.
void fillNumbers(QComboBox *combo, QList<int> values, int current)
{
    // With a current baud rate of 250000 the list gains that entry, sorted between 128000 and
    // 256000. The lookup of the current value below therefore always finds a row.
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
    auto *model = new PortListModel(m_port);
    QStringList names = ports;
    // A configured port that is not among the names offered, such as an unplugged adapter, stays
    // selectable at the top of the list. An empty name adds no row.
    if (!current.portName.isEmpty() && !names.contains(current.portName))
        names.prepend(current.portName);
    const QList<QSerialPortInfo> known = QSerialPortInfo::availablePorts();
    for (const QString &name : std::as_const(names)) {
        auto *item = new QStandardItem(portLabel(name, known));
        item->setData(name, PortListModel::NameRole);
        model->appendRow(item);
    }
    m_port->setModel(model);
    // Nothing is completed as it is typed, and Enter keeps the text as typed: a match with
    // a listed name is exact, with case (QComboBox matches without case unless its
    // completer says otherwise).
    auto *exact = new QCompleter(new QStringListModel(m_port), m_port);
    exact->setCaseSensitivity(Qt::CaseSensitive);
    m_port->setCompleter(exact);
    m_port->setInsertPolicy(QComboBox::NoInsert);
    // Setting the model has already selected the first row. When no port is configured, indexOf
    // gives -1, which clears that selection, so the first port is not taken for the configured
    // one.
    m_port->setCurrentIndex(names.indexOf(current.portName));
    m_port->setEditText(current.portName);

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
    form->addRow(QStringLiteral("串口"), m_port);
    form->addRow(QStringLiteral("波特率"), m_baud);
    form->addRow(QStringLiteral("数据位"), m_dataBits);
    form->addRow(QStringLiteral("停止位"), m_stopBits);
    form->addRow(QStringLiteral("校验位"), m_parity);
    form->addRow(QStringLiteral("流控制"), m_flow);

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
    setMinimumWidth(320);
}

SerialSettings SerialSetupDialog::settings() const
{
    SerialSettings s;
    // The text is read here because the row's data would not follow a name typed by hand. Blanks
    // around the name are dropped.
    s.portName = m_port->currentText().trimmed();
    s.baudRate = m_baud->currentData().toInt();
    s.dataBits = m_dataBits->currentData().toInt();
    s.stopBits = m_stopBits->currentData().toInt();
    s.parity = m_parity->currentData().toInt();
    s.flowControl = m_flow->currentData().toInt();
    return s;
}
