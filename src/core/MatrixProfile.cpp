/*
 * Supplies the combo lists and ini key names, and fills a MatrixProfile from its settings file.
 * LoadProfile reads through a ProfileSettings view, fits the stored indexes to the lists and
 * replaces an unusable input count, so later code gets values it can look up. LoadModeLetter fills
 * the one template letter LoadProfile leaves alone. Both change the profile under its mutex.
 */
#include "MatrixProfile.h"

#include "IniFile.h"
#include "ProfileSettings.h"

#include <QMutexLocker>

#include <algorithm>

namespace ProfileLists {

// Both ends are included; a `from` above `to` gives an empty list.
static QStringList numbers(int from, int to)
{
    QStringList items;
    for (int n = from; n <= to; ++n)
        items << QString::number(n);
    return items;
}

QStringList columnItems(MatrixProfile::Kind kind)
{
    // The first number must match MatrixProfile::columnBase(), which turns an index back into a
    // count: HD index 3 is "5", and 3 + 2 = 5.
    return numbers(kind == MatrixProfile::Kind::SD ? 1 : 2, 16);
}

QStringList rowItems(MatrixProfile::Kind kind)
{
    return columnItems(kind);
}

QStringList inputCountItems()
{
    return {QStringLiteral("4"),  QStringLiteral("8"),  QStringLiteral("12"), QStringLiteral("16"),
            QStringLiteral("24"), QStringLiteral("32"), QStringLiteral("48"), QStringLiteral("56"),
            QStringLiteral("64"), QStringLiteral("72"), QStringLiteral("96"), QStringLiteral("128"),
            QStringLiteral("256")};
}

QStringList intervalItems()
{
    return {QStringLiteral("50"),  QStringLiteral("80"),  QStringLiteral("100"),
            QStringLiteral("120"), QStringLiteral("150"), QStringLiteral("200"),
            QStringLiteral("250"), QStringLiteral("300"), QStringLiteral("400"),
            QStringLiteral("500"), QStringLiteral("600"), QStringLiteral("800"),
            QStringLiteral("1000")};
}

} // namespace ProfileLists

namespace Keys {

QString strCode(int slot)
{
    return QStringLiteral("StrCode%1").arg(slot);
}

QString routeKey(int output)
{
    // Used for the route record and for scene sections alike, so changing it loses the stored
    // entries of both.
    return QStringLiteral("输出%1").arg(output);
}

QString inputName(int input)
{
    return QStringLiteral("INPUT%1").arg(input);
}

QString outputName(int output)
{
    return QStringLiteral("OUTPUT%1").arg(output);
}

} // namespace Keys

namespace {

// The grid and the switching code need a real entry, so a stored index past either end of
// its list selects the nearest entry instead of none.
int clampedIndex(int index, const QStringList &items)
{
    // The list must not be empty, since std::clamp needs an upper bound no lower than 0. With the
    // 13 intervals, -3 becomes 0 and 40 becomes 12.
    return std::clamp(index, 0, int(items.size()) - 1);
}

} // namespace

int parseInputCount(const QByteArray &text)
{
    // Eight digits at most keep n within 99999999, so the sum below can't overflow an int.
    if (text.isEmpty() || text.size() > 8)
        return 0;
    int n = 0;
    for (const char c : text) {
        // Signs and spaces are refused too; leading zeros pass, so "024" gives 24.
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return (n >= 1 && n <= 256) ? n : 0;
}

void LoadProfile(const IniFile &file, MatrixProfile &p)
{
    const IniFile::ReadTogether together(file);
    QMutexLocker lock(&p.mutex);
    const bool sd = p.kind == MatrixProfile::Kind::SD;
    const ProfileSettings settings(file);

    // Index 7 is "8" in the SD list, index 0 is "2" in the HD list.
    p.ColumnIndex
        = clampedIndex(settings.columnIndex(sd ? 7 : 0), ProfileLists::columnItems(p.kind));
    p.RowIndex = clampedIndex(settings.rowIndex(sd ? 7 : 0), ProfileLists::rowItems(p.kind));
    p.InputCount = settings.inputCount();
    // A valid text is kept as stored, not rewritten from the parsed number.
    if (parseInputCount(p.InputCount) == 0)
        p.InputCount = "24";
    p.IntervalIndex = clampedIndex(settings.intervalIndex(), ProfileLists::intervalItems());

    const ProfileSettings::CommandTemplate t = settings.commandTemplate(true);
    p.InputPos = t.inputPos;
    p.OutputPos = t.outputPos;
    p.Conv15 = t.conv15;
    p.ZeroIsOne = t.zeroIsOne;
    p.UseChecksum = t.useChecksum;
    p.UseTemplate = t.useTemplate;
    p.StrCodes = t.strCodes;

    // Outputs count from 1, the array from 0. A missing key empties its element, so no earlier
    // route survives a reload.
    for (int output = 1; output <= int(p.RouteRecord.size()); ++output)
        p.RouteRecord[size_t(output - 1)] = settings.routeEntry(output, QByteArray());
}

QByteArray modeLetterFor(int code)
{
    switch (code) {
    case 1:
        return QByteArrayLiteral("B");
    case 2:
        return QByteArrayLiteral("V");
    case 3:
        return QByteArrayLiteral("A");
    default:
        return QByteArray();
    }
}

void LoadModeLetter(const IniFile &file, MatrixProfile &p)
{
    // Read before locking, so the mutex is held for the assignment alone. A missing key gives code
    // 2 and so "V"; an unknown stored code gives an empty letter.
    const QByteArray letter = modeLetterFor(ProfileSettings(file).modeCode());
    QMutexLocker lock(&p.mutex);
    p.ModeLetter = letter;
}
