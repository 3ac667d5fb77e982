/*
 * Runs a real MainWindow over a temporary folder and drives it with simulated mouse events and
 * menu actions. Settings a test writes before start() are there when the window is built. Helpers
 * that look up widgets need start() first, since they use the window without checking that it
 * exists.
 */
#include "MainWindowFixture.h"

#include "RoutingGridView.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

MainWindowFixture::MainWindowFixture() = default;

MainWindowFixture::~MainWindowFixture()
{
    // A test may end with the input menu still open, so it is closed before its window is
    // destroyed.
    if (QMenu *menu = m_form ? m_form->findChild<QMenu *>(QStringLiteral("PM2")) : nullptr)
        menu->hide();
    m_form.reset();
}

QByteArray MainWindowFixture::fileBytes(const QString &name) const
{
    if (m_form)
        m_form->flushSettings();
    QFile f(m_dir.filePath(name));
    // A missing file and an empty one both give an empty result; fileExists() tells them apart,
    // but does not flush pending writes first.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool MainWindowFixture::fileExists(const QString &name) const
{
    return QFile::exists(m_dir.filePath(name));
}

MainWindow &MainWindowFixture::start(bool show)
{
    m_form = std::make_unique<MainWindow>(m_dir.path(), prompts, *hotKeyService,
                                          [this](int code) { exitCodes << code; });
    if (show) {
        m_form->show();
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            qWarning("main window not exposed");
    }
    return *m_form;
}

RoutingGridView *MainWindowFixture::grid() const
{
    return find<RoutingGridView>(QStringLiteral("StringGrid2"));
}

QPlainTextEdit *MainWindowFixture::log() const
{
    QWidget *form5 = find<QWidget>(QStringLiteral("Form5"));
    return form5 ? form5->findChild<QPlainTextEdit *>(QStringLiteral("mmo1")) : nullptr;
}

QStringList MainWindowFixture::logLines() const
{
    const QString text = log()->toPlainText();
    // Splitting an empty text would give a list with one empty line, not an empty list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QPoint MainWindowFixture::cellCentre(int column, int row) const
{
    RoutingGridView *g = grid();
    // The model takes the row first, while this fixture's helpers take the column first.
    return g->visualRect(g->model()->index(row, column)).center();
}

void MainWindowFixture::drag(const QPoint &from, const QPoint &to)
{
    QWidget *viewport = grid()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

void MainWindowFixture::dragCells(int fromColumn, int fromRow, int toColumn, int toRow)
{
    drag(cellCentre(fromColumn, fromRow), cellCentre(toColumn, toRow));
}

void MainWindowFixture::chooseInput(int n)
{
    auto *menu = find<QMenu>(QStringLiteral("PM2"));
    auto *item = m_form->findChild<QAction *>(QStringLiteral("InputV%1").arg(n));
    if (!menu || !item)
        qFatal("input menu item %d missing", n);
    // Triggering the action directly leaves an open menu open, so it is hidden afterwards.
    item->trigger();
    menu->hide();
}
