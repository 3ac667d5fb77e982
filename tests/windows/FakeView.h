/*
 * Stands in for the main window in tests of the windows that talk to it. Questions are answered
 * from fields the test may change at any time, with effect from the next call. Changes are
 * recorded for later comparison, and the hooks let a test look at the application's state in the
 * middle of such a call.
 */
#pragma once

#include "MainView.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

#include <functional>

// The main window as the auxiliary windows see it: combo texts the test sets, and a record
// of every call the windows make on it.
class FakeView final : public MainView
{
public:
    // Kept as text so that a test can also supply what is no number, such as "2.5". Tests fill it
    // by position, so the order of the fields matters.
    struct Texts
    {
        QString columns = QStringLiteral("2");
        QString rows = QStringLiteral("2");
        QString inputs = QStringLiteral("24");
        QString interval = QStringLiteral("100");
    };
    Texts sd;
    Texts hd;

    QList<QPair<int, int>> rebuilds;
    QMap<int, QByteArray> menuCaptions;
    QList<QPair<MatrixProfile::Kind, bool>> templateChecks;
    QList<QByteArray> logLines;
    QStringList calls; // names of the calls that change something, in order
    // Optional; runs last in RebuildGrid(), when the call is already recorded.
    std::function<void()> onRebuild;
    std::function<void()> onTemplateChecked;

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
    void updateCell(int) override { calls << QStringLiteral("updateCell"); }
    // value() gives an empty caption for an unknown number without adding an entry, so the size of
    // menuCaptions remains the number of captions set.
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
