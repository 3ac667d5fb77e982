/*
 * Maps each profile setting to its section and key in the ini file. Getters read through m_file,
 * while setters go through writable(), which needs the view to have been built from a non-const
 * IniFile. Values pass in both directions unchecked: LoadProfile is where indexes are clamped and
 * the input count is tested. Positions, slots, inputs and outputs are passed on with the numbers
 * the caller gives.
 */
#include "ProfileSettings.h"

#include "IniFile.h"
#include "MatrixProfile.h"

namespace {

// The Keys constants are UTF-8 bytes with Chinese text, so a Latin-1 conversion would produce
// different names and miss the stored keys.
QString name(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Only the constructor taking a non-const IniFile sets m_writable. Qt drops the assertion from
// release builds, so callers must themselves keep setters away from a reading view.
IniFile &ProfileSettings::writable() const
{
    Q_ASSERT_X(m_writable, "ProfileSettings", "a write through a view made for reading");
    return *m_writable;
}

int ProfileSettings::columnIndex(int defaultValue) const
{
    // The default is the caller's because the two profiles start from different layouts.
    return m_file.ReadInteger(name(Keys::Layout), name(Keys::Columns), defaultValue);
}

void ProfileSettings::setColumnIndex(int index)
{
    // Stores the list index, not the count: 8 columns in the SD profile are written as 7.
    writable().WriteInteger(name(Keys::Layout), name(Keys::Columns), index);
}

int ProfileSettings::rowIndex(int defaultValue) const
{
    return m_file.ReadInteger(name(Keys::Layout), name(Keys::Rows), defaultValue);
}

void ProfileSettings::setRowIndex(int index)
{
    writable().WriteInteger(name(Keys::Layout), name(Keys::Rows), index);
}

QByteArray ProfileSettings::inputCount() const
{
    // May return text that is no number; parseInputCount decides whether it is usable.
    return m_file.ReadString(name(Keys::Layout), name(Keys::Inputs), "24");
}

void ProfileSettings::setInputCount(const QByteArray &text)
{
    writable().WriteString(name(Keys::Layout), name(Keys::Inputs), text);
}

int ProfileSettings::intervalIndex() const
{
    // Index 2 is "100" in ProfileLists::intervalItems().
    return m_file.ReadInteger(name(Keys::Layout), name(Keys::Interval), 2);
}

void ProfileSettings::setIntervalIndex(int index)
{
    writable().WriteInteger(name(Keys::Layout), name(Keys::Interval), index);
}

// Reads the whole template in one call. The defaults given here repeat the initial values in
// CommandTemplate and MatrixProfile, so a change to one belongs in all three; only the checksum
// default comes from the caller.
ProfileSettings::CommandTemplate ProfileSettings::commandTemplate(bool checksumDefault) const
{
    const QString code = name(Keys::Code);
    CommandTemplate t;
    t.inputPos = m_file.ReadInteger(code, name(Keys::InputPos), 2);
    t.outputPos = m_file.ReadInteger(code, name(Keys::OutputPos), 4);
    t.conv15 = m_file.ReadString(code, name(Keys::Conv15), "0F");
    t.zeroIsOne = m_file.ReadBool(code, name(Keys::ZeroIsOne), false);
    t.useChecksum = m_file.ReadBool(code, name(Keys::Checksum), checksumDefault);
    t.useTemplate = m_file.ReadBool(code, name(Keys::UseTemplate), false);
    // Slots are numbered from 1 in the file: StrCode1 goes to strCodes[0] and StrCode10 to
    // strCodes[9]. A missing slot becomes empty.
    for (int slot = 1; slot <= int(t.strCodes.size()); ++slot)
        t.strCodes[size_t(slot - 1)] = m_file.ReadString(code, Keys::strCode(slot), QByteArray());
    return t;
}

void ProfileSettings::setUseTemplate(bool on)
{
    writable().WriteBool(name(Keys::Code), name(Keys::UseTemplate), on);
}

void ProfileSettings::setZeroIsOne(bool on)
{
    writable().WriteBool(name(Keys::Code), name(Keys::ZeroIsOne), on);
}

void ProfileSettings::setUseChecksum(bool on)
{
    writable().WriteBool(name(Keys::Code), name(Keys::Checksum), on);
}

void ProfileSettings::setConv15(const QByteArray &form)
{
    writable().WriteString(name(Keys::Code), name(Keys::Conv15), form);
}

void ProfileSettings::setInputPos(int slot)
{
    writable().WriteInteger(name(Keys::Code), name(Keys::InputPos), slot);
}

void ProfileSettings::setOutputPos(int slot)
{
    writable().WriteInteger(name(Keys::Code), name(Keys::OutputPos), slot);
}

void ProfileSettings::setStrCode(int slot, const QByteArray &hexText)
{
    writable().WriteString(name(Keys::Code), Keys::strCode(slot), hexText);
}

// Lives in the template's section but is not part of CommandTemplate; LoadModeLetter reads it
// separately and turns it into a letter.
int ProfileSettings::modeCode() const
{
    return m_file.ReadInteger(name(Keys::Code), name(Keys::ModeCode), 2);
}

void ProfileSettings::setModeCode(int code)
{
    writable().WriteInteger(name(Keys::Code), name(Keys::ModeCode), code);
}

// LoadProfile passes an empty default, which keeps an output without a record distinct from one
// with a stored "0".
QByteArray ProfileSettings::routeEntry(int output, const QByteArray &defaultValue) const
{
    return m_file.ReadString(name(Keys::RouteRecord), Keys::routeKey(output), defaultValue);
}

void ProfileSettings::setRouteEntry(int output, const QByteArray &entry)
{
    writable().WriteString(name(Keys::RouteRecord), Keys::routeKey(output), entry);
}

// Without a stored name, input 7 is called "7".
QByteArray ProfileSettings::inputName(int input) const
{
    return m_file.ReadString(name(Keys::InputNames), Keys::inputName(input),
                             QByteArray::number(input));
}

void ProfileSettings::setInputName(int input, const QByteArray &text)
{
    writable().WriteString(name(Keys::InputNames), Keys::inputName(input), text);
}

void ProfileSettings::removeInputName(int input)
{
    // With the key gone, inputName() falls back to the number again.
    writable().DeleteKey(name(Keys::InputNames), Keys::inputName(input));
}

QByteArray ProfileSettings::outputName(int output) const
{
    return m_file.ReadString(name(Keys::OutputNames), Keys::outputName(output),
                             QByteArray::number(output));
}

void ProfileSettings::setOutputName(int output, const QByteArray &text)
{
    writable().WriteString(name(Keys::OutputNames), Keys::outputName(output), text);
}

void ProfileSettings::removeOutputName(int output)
{
    // Resets outputName() to the plain number, leaving the input names, which have their own
    // section, untouched.
    writable().DeleteKey(name(Keys::OutputNames), Keys::outputName(output));
}
