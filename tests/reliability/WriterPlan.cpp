/*
 * Computes the writer's entries and values from numbers alone, so separate processes get the same
 * plan without sharing data. An entry's position in writes() is the index for valueFor().
 */
#include "WriterPlan.h"

#include "Gbk.h"

namespace WriterPlan {

QList<Entry> writes()
{
    QList<Entry> out;
    for (const QString &file :
         {QStringLiteral("Config"), QStringLiteral("ConfigVGA"), QStringLiteral("Save")}) {
        for (int s = 1; s <= 2; ++s)
            for (int k = 1; k <= 6; ++k)
                out << Entry {file, QStringLiteral("区段%1").arg(s), QStringLiteral("键%1").arg(k)};
    }
    return out;
}

QByteArray valueFor(int round, int index)
{
    // Round 1, index 0 gives "1:0:", the GBK character, 37 times 'b' and the closing dot.
    const int length = (round * 37 + index * 11) % 400;
    return QByteArray::number(round) + ':' + QByteArray::number(index) + ':'
        + Gbk::encode(QStringLiteral("值")) + QByteArray(length, char('a' + (round + index) % 26))
        + '.';
}

} // namespace WriterPlan
