#pragma once

#include <QByteArray>
#include <QString>

// One settings file with the Windows private-profile rules on GBK bytes. There is no cached
// copy: every read reads the file, every write replaces it at once (temporary file + rename).
// Section and key names are given as text and matched in their GBK form; values are GBK bytes.
// A refused write throws AppError("Unable to write to <full path>") and leaves the file as it was.
class IniFile final
{
public:
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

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

    // The program's integer rule on a value already read.
    static bool parseInteger(const QByteArray &value, int *result);

private:
    QString m_path;
};
