#pragma once

#include "AppError.h"
#include "IniFile.h"

// Watches a settings file for the length of one operation that writes it step by step (a
// block switch, a scene recall). A commit of the file that fails is reported once when it
// fails; the operation must end at its next step, as it does when a write is refused at once.
// failed() may be asked from any thread.
class SettingsWatch final
{
public:
    explicit SettingsWatch(const IniFile &file)
        : m_file(file)
        , m_start(file.failureCount())
    {
    }

    bool failed() const { return m_file.failureCount() != m_start; }

    // Throws WriteRefused (already reported) when a commit failed since the watch began.
    void check() const
    {
        if (failed())
            throw WriteRefused(QStringLiteral("A settings file could not be written"));
    }

private:
    const IniFile &m_file;
    const quint64 m_start;
};
