#pragma once

#include "MainView.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

#include <functional>

// The main window as the other parts of the program see it: combo texts the test sets, and a
// record of every call made on it.
class FakeView final : public MainView
{
public:
    struct Texts
    {
        QString columns = QStringLiteral("2");
        QString rows = QStringLiteral("2");
        QString interval = QStringLiteral("100");
        QString inputs = QStringLiteral("24");
    };
    Texts sd;
    Texts hd;

    QList<QPair<int, int>> rebuilds;
    QList<int> updatedCells;
    QMap<int, QByteArray> menuCaptions; // InputMenu captions by input number; none set at first
    QList<QPair<MatrixProfile::Kind, bool>> templateChecks;
    QList<QByteArray> logLines;
    QStringList calls; // names of the calls that change something, in order
    std::function<void()> onRebuild;
    std::function<void(int)> onUpdateCell;
    std::function<void()> onTemplateChecked;

    // Captions "1" … "256", as the main window shows them before any name is set.
    void numberCaptions()
    {
        for (int n = 1; n <= 256; ++n)
            menuCaptions[n] = QByteArray::number(n);
    }

    QString columnsText(MatrixProfile::Kind k) const override { return of(k).columns; }
    QString rowsText(MatrixProfile::Kind k) const override { return of(k).rows; }
    QString inputCountText(MatrixProfile::Kind k) const override { return of(k).inputs; }
    QString intervalText(MatrixProfile::Kind k) const override { return of(k).interval; }

    void RebuildGrid(int columns, int rows) override
    {
        calls << QStringLiteral("RebuildGrid");
        rebuilds << qMakePair(columns, rows);
        if (onRebuild)
            onRebuild();
    }
    void updateCell(int n) override
    {
        calls << QStringLiteral("updateCell");
        updatedCells << n;
        if (onUpdateCell)
            onUpdateCell(n);
    }
    QByteArray inputMenuCaption(int n) const override { return menuCaptions.value(n); }
    void setInputMenuCaption(int n, const QByteArray &caption) override
    {
        calls << QStringLiteral("setInputMenuCaption");
        menuCaptions[n] = caption;
    }
    void setTemplateChecked(MatrixProfile::Kind kind, bool checked) override
    {
        calls << QStringLiteral("setTemplateChecked");
        templateChecks << qMakePair(kind, checked);
        if (onTemplateChecked)
            onTemplateChecked();
    }
    void appendLog(const QByteArray &line) override
    {
        calls << QStringLiteral("appendLog");
        logLines << line;
    }

private:
    const Texts &of(MatrixProfile::Kind k) const { return k == MatrixProfile::Kind::SD ? sd : hd; }
};
