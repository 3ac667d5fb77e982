/*
 * Converts between grid cells, output indexes and cell texts without keeping state; a dragged
 * block needs normaliseCorners before MarkSelection.
 */
#include "GridNumbering.h"

namespace GridNumbering {

QByteArray cellText(const QByteArray &outputName, const QByteArray &routeEntry)
{
    if (routeEntry.isEmpty())
        return outputName;
    return outputName + '.' + routeEntry;
}

std::pair<QByteArray, QByteArray> splitCellText(const QByteArray &text)
{
    // '.' is never a GBK trail byte (those start at 0x40), so a byte search is safe.
    const int dot = text.indexOf('.');
    // Only the first '.' splits: "A.B.C" gives "A" and "B.C", while "A." stays whole.
    if (dot < 0 || dot == text.size() - 1)
        return {text, QByteArray()};
    return {text.left(dot), text.mid(dot + 1)};
}

int outputIndex(int column, int row, int columns)
{
    return column + row * columns;
}

void normaliseCorners(Cell &start, Cell &end)
{
    // Corners (5,1) and (2,3) become (2,1) and (5,3): only the columns swap.
    if (end.column < start.column)
        std::swap(start.column, end.column);
    if (end.row < start.row)
        std::swap(start.row, end.row);
}

// Entries are only ever set, so the caller clears the mask first; corners out of order mark
// nothing.
void MarkSelection(SelectionMask &mask, int firstColumn, int lastColumn, int firstRow, int lastRow,
                   int columns)
{
    for (int c = firstColumn; c <= lastColumn; ++c) {
        for (int r = firstRow; r <= lastRow; ++r) {
            const int n = outputIndex(c, r, columns);
            if (n >= 0 && n < MaxOutputs)
                mask[n] = true;
        }
    }
}

} // namespace GridNumbering
