#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>

#include <array>

class IniFile;

// One matrix's settings, names and route record. There are two for the whole run, the SD
// profile (file Config) and the HD profile (file ConfigVGA), owned by the main window.
//
// The template fields (StrCodes .. ChecksumText, UseTemplate, ModeLetter) are read by the
// command builder on worker threads: hold `mutex` to read or replace any of them. A build of
// a template command (slots, checksum, hex conversion) happens under it as one step.
// OutputNames and RouteRecord belong to the UI thread.
struct MatrixProfile
{
    enum class Kind { SD, HD };

    explicit MatrixProfile(Kind kind)
        : kind(kind)
    {
    }
    MatrixProfile(const MatrixProfile &) = delete;
    MatrixProfile &operator=(const MatrixProfile &) = delete;

    const Kind kind;

    int ColumnIndex = 0;
    int RowIndex = 0;
    QByteArray InputCount = "24";
    int IntervalIndex = 2;
    std::array<QByteArray, 10> StrCodes;
    int InputPos = 2;
    int OutputPos = 4;
    QByteArray Conv15 = "0F";
    bool ZeroIsOne = false;
    bool UseChecksum = true;
    bool UseTemplate = false;
    QByteArray ModeLetter = "V";
    QByteArray ChecksumText;
    std::array<QByteArray, 256> OutputNames;
    std::array<QByteArray, 256> RouteRecord;

    mutable QMutex mutex;

    // Column count = ColumnIndex + columnBase() (SD lists start at "1", HD lists at "2").
    int columnBase() const { return kind == Kind::SD ? 1 : 2; }
};

// The item lists of the profile combos.
namespace ProfileLists {
QStringList columnItems(MatrixProfile::Kind kind); // SD "1".."16", HD "2".."16"
QStringList rowItems(MatrixProfile::Kind kind); // same as columnItems
QStringList inputCountItems(); // "4" .. "256"
QStringList intervalItems(); // "50" .. "1000"
} // namespace ProfileLists

// Section and key names shared by every reader and writer.
namespace Keys {
inline constexpr const char *Layout = "行列设置";
inline constexpr const char *Columns = "行"; // crossed over: "行" holds the column index
inline constexpr const char *Rows = "列"; // and "列" the row index
inline constexpr const char *Inputs = "输入";
inline constexpr const char *Interval = "切换间隔时间";
inline constexpr const char *Code = "代码格式设置";
inline constexpr const char *InputPos = "输入位于";
inline constexpr const char *OutputPos = "输出位于";
inline constexpr const char *Conv15 = "转换形式-15转为";
inline constexpr const char *ZeroIsOne = "0为1";
inline constexpr const char *Checksum = "校验和";
inline constexpr const char *UseTemplate = "是否使用第三方控制协议";
inline constexpr const char *ModeCode = "HKV-Code";
inline constexpr const char *RouteRecord = "切换过程记录";
inline constexpr const char *InputNames = "输入名称设置";
inline constexpr const char *OutputNames = "输出名称设置";
inline constexpr const char *SerialSection = "串口设置";
inline constexpr const char *SerialPort = "串口";
inline constexpr const char *Patrol = "巡检方案";
inline constexpr const char *PatrolMode = "切换指令";
inline constexpr const char *PatrolInterval = "间隔时间";
inline constexpr const char *Network = "网络设置";
inline constexpr const char *NetworkControl = "网络控制";
inline constexpr const char *Ip = "IP";
inline constexpr const char *Port = "Port";
inline constexpr const char *Ui = "控制界面";
inline constexpr const char *ActiveTab = "活动界面";
QString strCode(int slot); // "StrCode<n>"
QString routeKey(int output); // "输出<n>"
QString inputName(int input); // "INPUT<n>"
QString outputName(int output); // "OUTPUT<n>"
} // namespace Keys

// One profile from its file: each key is read in a fixed order, with its own default where
// the key is missing. A stored index outside its list is moved to the nearest entry
// and an input count that is not a whole number 1..256 becomes "24"; the file is not rewritten.
void LoadProfile(const IniFile &file, MatrixProfile &profile);
// ModeLetter from "HKV-Code" (1 "B", 2 "V", 3 "A", else empty).
void LoadModeLetter(const IniFile &file, MatrixProfile &profile);
// "B", "V", "A" for 1, 2, 3; empty otherwise.
QByteArray modeLetterFor(int code);

// The whole number in an input-count text, or 0 when it is not a whole number 1..256.
int parseInputCount(const QByteArray &text);
