#pragma once

#include <QByteArray>

#include <array>
#include <utility>

// The arithmetic of the routing grid: what a cell shows and which outputs a dragged block
// covers. Cells are (column, row) from 0; cell n = column + row x columns shows output n + 1.
namespace GridNumbering {

inline constexpr int MaxOutputs = 256;
inline constexpr int MaxSide = 16;

struct Cell
{
    int column = 0;
    int row = 0;
    bool operator==(const Cell &o) const { return column == o.column && row == o.row; }
};

// One entry per output index n, set while cell n belongs to the block being switched.
using SelectionMask = std::array<bool, MaxOutputs>;

// The output name, followed by "." and the route entry when one is recorded.
QByteArray cellText(const QByteArray &outputName, const QByteArray &routeEntry);

// The two lines a cell draws: split at the first "." that is not the last character.
// A text without such a "." is the first line alone.
std::pair<QByteArray, QByteArray> splitCellText(const QByteArray &text);

// n = column + row x columns.
int outputIndex(int column, int row, int columns);

// Orders the corners on each axis separately: `start` becomes the top left cell of the block
// and `end` its bottom right, whichever way it was dragged.
void normaliseCorners(Cell &start, Cell &end);

// Marks every cell of columns firstColumn..lastColumn and rows firstRow..lastRow. Entries that
// fall outside the 256 outputs are never touched, whatever the corners say.
void MarkSelection(SelectionMask &mask, int firstColumn, int lastColumn, int firstRow, int lastRow,
                   int columns);

} // namespace GridNumbering
