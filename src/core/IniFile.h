#pragma once

#include "FileStamp.h"
#include "IniContent.h"
#include "SettingsWriter.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QObject;

// One settings file with the Windows private-profile rules on GBK bytes, held as a parsed
// document. A read is served from the document after checking that the file on disk is still
// the one parsed (identity, size, modification time), so a change made by another program is
// seen by the next read. A write changes the document at once, so every later read sees it.
//
// Without a writer a write also replaces the file at once (temporary file + rename); a
// refused write throws AppError("Unable to write to <full path>") and leaves the file and the
// document as they were. With a writer the file is committed behind the caller by the
// writer's thread; a commit that fails rolls the document back to the file on disk, is
// reported once through the writer, and makes the writes that come before that report throw
// WriteRefused (already reported), so that the operation that wrote ends there.
//
// Section and key names are given as text and matched in their GBK form; values are GBK
// bytes. The store belongs to the thread that made it.
class IniFile final
{
public:
    explicit IniFile(QString path, SettingsWriter *writer = nullptr);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &path() const { return m_path; }

    // Reads that belong together, such as a profile or a list of names loaded at once, look
    // at the disk once: while a ReadTogether lives, reads of its file are served from the
    // document as its start found it, so they also see one version of the file. A change
    // made meanwhile by another program is seen by the first read after it. Writes check the
    // disk as always.
    class ReadTogether final
    {
    public:
        explicit ReadTogether(const IniFile &file);
        ~ReadTogether();
        ReadTogether(const ReadTogether &) = delete;
        ReadTogether &operator=(const ReadTogether &) = delete;

    private:
        const IniFile &m_file;
    };

    QByteArray ReadString(const QString &section, const QString &key,
                          const QByteArray &defaultValue) const;
    void WriteString(const QString &section, const QString &key, const QByteArray &value);

    // "0x"/"0X" is hexadecimal, anything else must be a whole decimal number that fits an int;
    // otherwise the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    void WriteInteger(const QString &section, const QString &key, int value);

    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    void WriteBool(const QString &section, const QString &key, bool value);

    void DeleteKey(const QString &section, const QString &key);

    // Commits of this file that failed so far; may be read from any thread.
    quint64 failureCount() const;

    // Reads a value already read as an int: decimal with an optional sign, or "0x"/"0X" and
    // up to eight hex digits taken as the int with that bit pattern. Anything else, a value
    // out of range included, is false (the caller's default then holds).
    static bool parseInteger(const QByteArray &value, int *result);

private:
    struct Change
    {
        bool remove = false;
        QByteArray section;
        QByteArray key;
        QByteArray value;
        quint64 sequence = 0;
    };

    void refresh() const;
    void reload() const;
    void beforeWrite();
    void changed(Change change);
    void reportFailure();

    QString m_path;
    SettingsWriter *m_writer;
    std::shared_ptr<SettingsWriter::Channel> m_channel; // shared with the writer
    std::unique_ptr<QObject> m_context; // where the writer's news is carried out

    mutable bool m_loaded = false;
    mutable bool m_unreadable = false; // exists but cannot be read: never overwritten
    mutable FileStamp m_stamp;
    mutable IniContent m_content;
    // Writes not yet on disk, replayed onto the file when another program changed it.
    mutable std::vector<Change> m_uncommitted;
    mutable quint64 m_sequence = 0;
    mutable QString m_unreported; // a failed commit whose report is still to be shown
    mutable int m_readsTogether = 0; // ReadTogether scopes open on this file
    bool m_reporting = false;
};
