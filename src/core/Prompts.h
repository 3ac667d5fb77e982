#pragma once

#include "SerialSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

// A file dialog as the caller wants it: filter in the "text(*.EXT)|*.EXT" form, the proposed
// file name, the default extension and the initial folder.
struct FileDialogSpec
{
    QString filter;
    QString fileName;
    QString defaultExtension;
    QString folder;
};

// Every dialog that waits for the user goes through here. The real one shows Qt dialogs;
// tests install one that records what was asked and answers as the test says.
// All calls are made on the UI thread.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // The application's error box: caption "Vantrelo", error icon.
    virtual void error(const QString &text) = 0;
    // A plain message box: caption "Vantrelo", no icon.
    virtual void message(const QString &text) = 0;
    // Yes/No question without icon; true for Yes.
    virtual bool yesNo(const QString &caption, const QString &text) = 0;
    // The chosen path, or empty when cancelled.
    virtual QString saveFile(const FileDialogSpec &request) = 0;
    virtual QString openFile(const FileDialogSpec &request) = 0;
    // The serial "Setup" dialog: the edited settings on "OK", nothing on "Cancel".
    virtual std::optional<SerialSettings> serialSettings(const SerialSettings &current,
                                                         const QStringList &ports)
        = 0;
};
