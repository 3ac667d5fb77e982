#include "MatrixProfile.h"

#include "IniFile.h"

#include <QMutexLocker>

#include <algorithm>

namespace ProfileLists {

static QStringList numbers(int from, int to)
{
    QStringList items;
    for (int n = from; n <= to; ++n)
        items << QString::number(n);
    return items;
}

QStringList columnItems(MatrixProfile::Kind kind)
{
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

QString key(const char *name)
{
    return QString::fromUtf8(name);
}

// The grid and the switching code need a real entry, so a stored index past either end of
// its list selects the nearest entry instead of none.
int clampedIndex(int index, const QStringList &items)
{
    return std::clamp(index, 0, int(items.size()) - 1);
}

} // namespace

int parseInputCount(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 8)
        return 0;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return (n >= 1 && n <= 256) ? n : 0;
}

void LoadProfile(const IniFile &file, MatrixProfile &p)
{
    QMutexLocker lock(&p.mutex);
    const bool sd = p.kind == MatrixProfile::Kind::SD;
    const QString layout = key(Keys::Layout);
    const QString code = key(Keys::Code);

    p.ColumnIndex = clampedIndex(file.ReadInteger(layout, key(Keys::Columns), sd ? 7 : 0),
                                 ProfileLists::columnItems(p.kind));
    p.RowIndex = clampedIndex(file.ReadInteger(layout, key(Keys::Rows), sd ? 7 : 0),
                              ProfileLists::rowItems(p.kind));
    p.InputCount = file.ReadString(layout, key(Keys::Inputs), "24");
    if (parseInputCount(p.InputCount) == 0)
        p.InputCount = "24";
    p.IntervalIndex = clampedIndex(file.ReadInteger(layout, key(Keys::Interval), 2),
                                   ProfileLists::intervalItems());

    p.InputPos = file.ReadInteger(code, key(Keys::InputPos), 2);
    p.OutputPos = file.ReadInteger(code, key(Keys::OutputPos), 4);
    p.Conv15 = file.ReadString(code, key(Keys::Conv15), "0F");
    p.ZeroIsOne = file.ReadBool(code, key(Keys::ZeroIsOne), false);
    p.UseChecksum = file.ReadBool(code, key(Keys::Checksum), true);
    p.UseTemplate = file.ReadBool(code, key(Keys::UseTemplate), false);
    for (int slot = 1; slot <= int(p.StrCodes.size()); ++slot)
        p.StrCodes[size_t(slot - 1)] = file.ReadString(code, Keys::strCode(slot), QByteArray());

    const QString route = key(Keys::RouteRecord);
    for (int output = 1; output <= int(p.RouteRecord.size()); ++output)
        p.RouteRecord[size_t(output - 1)]
            = file.ReadString(route, Keys::routeKey(output), QByteArray());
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
    const QByteArray letter
        = modeLetterFor(file.ReadInteger(key(Keys::Code), key(Keys::ModeCode), 2));
    QMutexLocker lock(&p.mutex);
    p.ModeLetter = letter;
}
