/*
 * Drives a real main window the way a user would, finding its widgets by object name and sending
 * them clicks, drags and menu choices. start() builds the window over the fixture's folder, and
 * the helpers that look up widgets need it to exist. File contents are read back after the window
 * has flushed its settings, so a test sees what the program has saved so far.
 */
#include "MainWindowFixture.h"

#include "InputMenu.h"
#include "LogWindow.h"

#include "FileBytes.h"
#include "RoutingGridView.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

MainWindowFixture::MainWindowFixture(const QString &folder)
{
    if (folder.isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = m_dir->path();
    } else {
        m_folder = folder;
    }
}

MainWindowFixture::~MainWindowFixture()
{
    // Runs before any member is destroyed, so the window goes while its folder, prompts and hot
    // key service still exist.
    stop();
}

QString MainWindowFixture::path(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

IniFile MainWindowFixture::file(const QString &name) const
{
    // Without a window there is nothing pending, so files can also be read before start() and
    // after stop().
    if (m_form)
        m_form->flushSettings();
    return IniFile(path(name));
}

QByteArray MainWindowFixture::fileBytes(const QString &name) const
{
    if (m_form)
        m_form->flushSettings();
    return readFileBytes(path(name));
}

bool MainWindowFixture::fileExists(const QString &name) const
{
    return QFile::exists(path(name));
}

void MainWindowFixture::writeFile(const QString &name, const QByteArray &bytes) const
{
    if (!writeFileBytes(path(name), bytes))
        qFatal("cannot write %s", qPrintable(path(name)));
}

MainWindow &MainWindowFixture::start(bool show)
{
    QElapsedTimer clock;
    clock.start();
    // Assigning over a running window would build the new one before destroying the old; call
    // stop() first to restart on the same files.
    m_form = std::make_unique<MainWindow>(m_folder, prompts, *hotKeyService,
                                          [this](int code) { exitCodes << code; });
    m_startupMs = clock.elapsed();
    if (show) {
        m_form->show();
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            qWarning("main window not exposed");
    }
    return *m_form;
}

void MainWindowFixture::stop()
{
    if (!m_form)
        return;
    // A menu still open is hidden while the window that owns it is alive.
    if (auto *menu = m_form->findChild<QMenu *>(QStringLiteral("PM2")))
        menu->hide();
    m_form.reset();
}

void MainWindowFixture::click(const QString &buttonName)
{
    auto *button = find<QAbstractButton>(buttonName);
    if (!button)
        qFatal("no button %s", qPrintable(buttonName));
    button->click();
}

QString MainWindowFixture::caption(const QString &buttonName) const
{
    auto *button = find<QAbstractButton>(buttonName);
    return button ? button->text() : QString();
}

void MainWindowFixture::showTab(int index)
{
    find<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(index);
}

RoutingGridView *MainWindowFixture::grid() const
{
    return find<RoutingGridView>(QStringLiteral("StringGrid2"));
}

QPlainTextEdit *MainWindowFixture::log() const
{
    // Built as the log button builds it, without showing it.
    return m_form ? m_form->logWindow().findChild<QPlainTextEdit *>(QStringLiteral("mmo1"))
                  : nullptr;
}

QStringList MainWindowFixture::logLines() const
{
    // Splitting an empty text would give one empty line, so an empty log is answered with an empty
    // list.
    const QString text = log()->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QPoint MainWindowFixture::cellCentre(int column, int row) const
{
    RoutingGridView *g = grid();
    // The model takes the row first, the reverse of this method's parameters. The point is in
    // viewport coordinates, which is why drag() sends its events to the viewport and not to the
    // grid.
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
    auto *menu = find<InputMenu>(QStringLiteral("PM2"));
    QAction *item = menu ? menu->item(n) : nullptr;
    if (!menu || !item)
        qFatal("input menu item %d missing", n);
    // Triggering the action bypasses the mouse, so the menu does not close by itself and is hidden
    // afterwards.
    item->trigger();
    menu->hide();
}

void MainWindowFixture::switchBlock(int fromColumn, int fromRow, int toColumn, int toRow, int input)
{
    // The grid's tab must be in front before the drag, and the cells must be selected before an
    // input is chosen for them.
    showTab(0);
    dragCells(fromColumn, fromRow, toColumn, toRow);
    chooseInput(input);
}
