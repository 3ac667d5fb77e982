#pragma once

// What the scene and patrol tests share: a small main window stand-in and the real pieces
// around it (settings files in a temporary folder, both profiles, Links on a pseudo-terminal).

#include "AppContext.h"
#include "IniFile.h"
#include "Links.h"
#include "LiveControls.h"
#include "MainView.h"
#include "MatrixProfile.h"
#include "Pty.h"
#include "RecordingPrompts.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <array>
#include <functional>

class FakeView final : public MainView
{
public:
    FakeView()
    {
        for (int n = 1; n <= 256; ++n)
            captions[size_t(n)] = QByteArray::number(n);
    }

    struct Dims
    {
        QString columns = QStringLiteral("2");
        QString rows = QStringLiteral("2");
        QString interval = QStringLiteral("1");
    };
    Dims sd, hd;
    std::array<QByteArray, 257> captions; // InputMenu captions, 1..256
    QList<QPair<int, int>> rebuilds;
    QList<int> updatedCells;
    std::function<void(int)> onUpdateCell;

    QString columnsText(MatrixProfile::Kind kind) const override { return dims(kind).columns; }
    QString rowsText(MatrixProfile::Kind kind) const override { return dims(kind).rows; }
    QString inputCountText(MatrixProfile::Kind) const override { return QStringLiteral("24"); }
    QString intervalText(MatrixProfile::Kind kind) const override { return dims(kind).interval; }
    void RebuildGrid(int columns, int rows) override { rebuilds.append({columns, rows}); }
    void updateCell(int n) override
    {
        updatedCells << n;
        if (onUpdateCell)
            onUpdateCell(n);
    }
    QByteArray inputMenuCaption(int n) const override { return captions[size_t(n)]; }
    void setInputMenuCaption(int n, const QByteArray &caption) override
    {
        captions[size_t(n)] = caption;
    }
    void setTemplateChecked(MatrixProfile::Kind, bool) override { }
    void appendLog(const QByteArray &line) override { logLines << line; }
    QList<QByteArray> logLines;

private:
    const Dims &dims(MatrixProfile::Kind kind) const
    {
        return kind == MatrixProfile::Kind::HD ? hd : sd;
    }
};

struct Rig
{
    QTemporaryDir dir;
    IniFile save {dir.filePath(QStringLiteral("Save"))};
    IniFile config {dir.filePath(QStringLiteral("Config"))};
    IniFile configVga {dir.filePath(QStringLiteral("ConfigVGA"))};
    MatrixProfile sd {MatrixProfile::Kind::SD};
    MatrixProfile hd {MatrixProfile::Kind::HD};
    Pty pty;
    Links links;
    RecordingPrompts prompts;
    FakeView view;
    LiveControls live;
    AppContext ctx {save, config, configVga, sd, hd, links, prompts, view, live};

    // The program's port is the slave side of the pair; the test reads the master.
    bool openSerial()
    {
        if (!pty.isValid())
            return false;
        links.setPortName(pty.slavePath());
        links.openSerial();
        return links.isSerialOpen();
    }

    // A template of three one-byte slots: a marker, the input, the output; no checksum.
    static void setTemplate(MatrixProfile &p, const QByteArray &marker, const QByteArray &conv,
                            bool zeroIsOne = false)
    {
        QMutexLocker lock(&p.mutex);
        p.StrCodes = {};
        p.StrCodes[0] = marker;
        p.InputPos = 2;
        p.OutputPos = 3;
        p.Conv15 = conv;
        p.ZeroIsOne = zeroIsOne;
        p.UseChecksum = false;
    }
};
