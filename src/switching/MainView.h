#pragma once

#include "MatrixProfile.h"

#include <QByteArray>
#include <QString>

// What the switching logic and the auxiliary windows need of the main window. MainWindow
// implements it; every call is made on the UI thread.
class MainView
{
public:
    virtual ~MainView() = default;

    // The texts the profile's combos show at this moment ("numbers shown in ComboColV" ...).
    virtual QString columnsText(MatrixProfile::Kind kind) const = 0;
    virtual QString rowsText(MatrixProfile::Kind kind) const = 0;
    virtual QString inputCountText(MatrixProfile::Kind kind) const = 0;
    virtual QString intervalText(MatrixProfile::Kind kind) const = 0;

    // The routing grid: sizes it and refills every cell from ConfigVGA and the HD RouteRecord.
    virtual void RebuildGrid(int columns, int rows) = 0;
    // Recomposes the text of the grid cell of output n + 1 (n from 0) from the HD OutputNames
    // and RouteRecord entries and repaints it; nothing when the cell is not in the grid.
    virtual void updateCell(int n) = 0;
    // Caption (GBK) of InputMenu item n, 1..256: the display name of HD input n.
    virtual QByteArray inputMenuCaption(int n) const = 0;
    virtual void setInputMenuCaption(int n, const QByteArray &caption) = 0;
    // The hidden check boxes CheckCode (SD) and CheckCodeV (HD) that hold UseTemplate.
    virtual void setTemplateChecked(MatrixProfile::Kind kind, bool checked) = 0;
    // One line in the command log of the log window.
    virtual void appendLog(const QByteArray &line) = 0;
};
