#include "QtPrompts.h"

#include "SerialSetupDialog.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPixmapCache>
#include <QSerialPortInfo>

namespace {

const QString AppCaption = QStringLiteral("Vantrelo");

// The program's texts break lines with a lone CR; Qt's message boxes break at LF.
QString forDisplay(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString askForFile(QWidget *parent, const FileDialogSpec &request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, QString(), request.folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setNameFilter(QtPrompts::qtFilter(request.filter));
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString runFileDialog(QWidget *parent, const FileDialogSpec &request, QFileDialog::AcceptMode mode)
{
    const QString path = askForFile(parent, request, mode);
    // The dialog's style pixmaps (its tree, header, combo boxes, buttons, icons) stay in the
    // application's pixmap cache when it is gone, some 300 KB that nothing shows again soon;
    // the main window draws again the few it uses, at its next paint.
    QPixmapCache::clear();
    return path;
}

} // namespace

QtPrompts::QtPrompts(QWidget *parent)
    : m_parent(parent)
{
}

void QtPrompts::error(const QString &text)
{
    QMessageBox::critical(m_parent, AppCaption, forDisplay(text));
}

void QtPrompts::message(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, AppCaption, forDisplay(text), QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtPrompts::yesNo(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, forDisplay(text),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setObjectName(QStringLiteral("YesNoBox"));
    return box.exec() == QMessageBox::Yes;
}

QString QtPrompts::saveFile(const FileDialogSpec &request)
{
    return runFileDialog(m_parent, request, QFileDialog::AcceptSave);
}

QString QtPrompts::openFile(const FileDialogSpec &request)
{
    return runFileDialog(m_parent, request, QFileDialog::AcceptOpen);
}

std::optional<SerialSettings> QtPrompts::serialSettings(const SerialSettings &current,
                                                        const QStringList &ports)
{
    QStringList names = ports;
    if (names.isEmpty()) {
        const auto available = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : available)
            names << info.portName();
    }
    SerialSetupDialog dialog(current, names, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

QString QtPrompts::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i < parts.size(); i += 2) {
        const QString name = parts.at(i).trimmed();
        const QString patterns = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : QString();
        // Qt reads the patterns from the brackets of the name; a name without them gets the
        // pair's own patterns (";" separated there, blank separated for Qt).
        if (name.contains(QLatin1Char('(')) || patterns.isEmpty())
            filters << name;
        else
            filters << QStringLiteral("%1 (%2)").arg(
                name, patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')));
    }
    return filters.join(QLatin1String(";;"));
}
