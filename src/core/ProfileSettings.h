#pragma once

#include <QByteArray>

#include <array>

class IniFile;

// The keys of one profile's settings file (Config for the SD profile, ConfigVGA for the HD
// profile), by what they mean: the layout, the command template, the route record and the
// display names. Each call is one read, write or delete of one key, with that key's default;
// the callers keep the order of writes.
class ProfileSettings final
{
public:
    explicit ProfileSettings(IniFile &file)
        : m_file(file)
        , m_writable(&file)
    {
    }
    // For reading only.
    explicit ProfileSettings(const IniFile &file)
        : m_file(file)
    {
    }

    // "行列设置": the column and row keys are crossed over ("行" holds the column index).
    int columnIndex(int defaultValue) const;
    void setColumnIndex(int index);
    int rowIndex(int defaultValue) const;
    void setRowIndex(int index);
    QByteArray inputCount() const; // default "24"
    void setInputCount(const QByteArray &text);
    int intervalIndex() const; // default 2
    void setIntervalIndex(int index);

    // "代码格式设置". The checksum flag's default depends on the reader (true at start-up,
    // false in the SD command-settings dialog).
    struct CommandTemplate
    {
        int inputPos = 2;
        int outputPos = 4;
        QByteArray conv15 = "0F";
        bool zeroIsOne = false;
        bool useChecksum = true;
        bool useTemplate = false;
        std::array<QByteArray, 10> strCodes;
    };
    CommandTemplate commandTemplate(bool checksumDefault) const;
    void setUseTemplate(bool on);
    void setZeroIsOne(bool on);
    void setUseChecksum(bool on);
    void setConv15(const QByteArray &form);
    void setInputPos(int slot);
    void setOutputPos(int slot);
    void setStrCode(int slot, const QByteArray &hexText); // slot 1..10
    int modeCode() const; // "HKV-Code", default 2
    void setModeCode(int code);

    // "切换过程记录": the input last switched to `output` (1..256).
    QByteArray routeEntry(int output, const QByteArray &defaultValue) const;
    void setRouteEntry(int output, const QByteArray &entry);

    // "输入名称设置" / "输出名称设置": display names, defaulting to the number itself.
    QByteArray inputName(int input) const;
    void setInputName(int input, const QByteArray &name);
    void removeInputName(int input);
    QByteArray outputName(int output) const;
    void setOutputName(int output, const QByteArray &name);
    void removeOutputName(int output);

private:
    IniFile &writable() const;

    const IniFile &m_file;
    IniFile *m_writable = nullptr;
};
