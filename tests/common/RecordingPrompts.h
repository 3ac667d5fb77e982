/*
 * Turns each dialog call into a Shown entry, hands it to record() and returns the preset answer.
 * The answer is read after onShown has run, so a callback can still change yesAnswer, fileAnswer
 * or serialAnswer for the very dialog it is told about.
 */
#pragma once

#include "Prompts.h"

#include <QStringList>

#include <functional>

// A Prompts that records every dialog and answers as the test says. It never blocks.
class RecordingPrompts final : public Prompts
{
public:
    struct Shown
    {
        QString kind; // "error", "message", "yesNo", "saveFile", "openFile", "serialSettings"
        QString caption;
        // For file dialogs this is the proposed file name, for serial settings the current port
        // name.
        QString text;
    };
    QList<Shown> shown;

    bool yesAnswer = true;
    QString fileAnswer; // empty: cancelled
    // Stays without a value until the test sets one, and is returned like that.
    std::optional<SerialSettings> serialAnswer;
    FileDialogSpec lastFileSpec;
    // Called after each dialog is recorded, on the UI thread (for example to stop a worker).
    std::function<void(const Shown &)> onShown;

    QStringList errors() const { return texts(QStringLiteral("error")); }
    QStringList messages() const { return texts(QStringLiteral("message")); }
    QStringList texts(const QString &kind) const
    {
        QStringList out;
        for (const Shown &s : shown)
            if (s.kind == kind)
                out << s.text;
        return out;
    }

    void error(const QString &text) override { record({QStringLiteral("error"), {}, text}); }
    void message(const QString &text) override { record({QStringLiteral("message"), {}, text}); }
    bool yesNo(const QString &caption, const QString &text) override
    {
        record({QStringLiteral("yesNo"), caption, text});
        return yesAnswer;
    }
    QString saveFile(const FileDialogSpec &request) override
    {
        // Stored before record(), so onShown already sees the request of this dialog; the next
        // file dialog overwrites it.
        lastFileSpec = request;
        record({QStringLiteral("saveFile"), {}, request.fileName});
        return fileAnswer;
    }
    QString openFile(const FileDialogSpec &request) override
    {
        lastFileSpec = request;
        record({QStringLiteral("openFile"), {}, request.fileName});
        return fileAnswer;
    }
    std::optional<SerialSettings> serialSettings(const SerialSettings &current,
                                                 const QStringList &) override
    {
        record({QStringLiteral("serialSettings"), {}, current.portName});
        return serialAnswer;
    }

private:
    // The entry is in the list before the callback runs. The callback gets the caller's object,
    // not the list element, so it may clear or extend the list.
    void record(const Shown &s)
    {
        shown << s;
        if (onShown)
            onShown(s);
    }
};
