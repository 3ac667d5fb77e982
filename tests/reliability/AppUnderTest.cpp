/*
 * Runs a real MainWindow inside the test process and drives it through the object names of its
 * widgets. The folder is fixed at construction, and files put there with writeFile() before
 * start() are in place when the window is built. The helpers that click, read captions or switch
 * cells go through find(), which dereferences the window, so they need start() first; path(),
 * writeFile() and fileBytes() work without it.
 */
#include "AppUnderTest.h"

#include "RoutingGridView.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

AppUnderTest::AppUnderTest(const QString &folder)
{
    if (folder.isEmpty()) {
        // m_dir owns the temporary folder, which goes with this object; a folder passed in by the
        // caller is left on disk.
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = m_dir->path();
    } else {
        m_folder = folder;
    }
}

AppUnderTest::~AppUnderTest()
{
    stop();
}

QString AppUnderTest::path(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

void AppUnderTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile f(path(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
}

QByteArray AppUnderTest::fileBytes(const QString &name) const
{
    // The window may still hold unwritten settings, so they are flushed before the disk is read. A
    // file that cannot be opened reads as empty.
    if (m_form)
        m_form->flushSettings();
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 AppUnderTest::start()
{
    QElapsedTimer clock;
    clock.start();
    m_form = std::make_unique<MainWindow>(m_folder, prompts, hotKeys,
                                          [this](int code) { exitCodes << code; });
    // Read before show(), so the result covers construction alone.
    const qint64 ms = clock.elapsed();
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("main window not exposed");
    return ms;
}

void AppUnderTest::stop()
{
    if (!m_form)
        return;
    // An open input menu is closed while the window that owns it still exists.
    if (auto *menu = m_form->findChild<QMenu *>(QStringLiteral("PM2")))
        menu->hide();
    m_form.reset();
}

void AppUnderTest::click(const QString &buttonName)
{
    auto *button = find<QAbstractButton>(buttonName);
    if (!button)
        qFatal("no button %s", qPrintable(buttonName));
    button->click();
}

QString AppUnderTest::caption(const QString &buttonName) const
{
    auto *button = find<QAbstractButton>(buttonName);
    return button ? button->text() : QString();
}

RoutingGridView *AppUnderTest::grid() const
{
    return find<RoutingGridView>(QStringLiteral("StringGrid2"));
}

void AppUnderTest::showTab(int index)
{
    find<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(index);
}

void AppUnderTest::switchBlock(int fromColumn, int fromRow, int toColumn, int toRow, int input)
{
    showTab(0);
    RoutingGridView *g = grid();
    // index() takes the row first. visualRect() answers in viewport coordinates, so the mouse
    // events go to the viewport.
    auto centre = [g](int c, int r) { return g->visualRect(g->model()->index(r, c)).center(); };
    QWidget *viewport = g->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(fromColumn, fromRow));
    QTest::mouseMove(viewport, centre(toColumn, toRow));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(toColumn, toRow));
    auto *menu = find<QMenu>(QStringLiteral("PM2"));
    auto *item = m_form->findChild<QAction *>(QStringLiteral("InputV%1").arg(input));
    if (!menu || !item)
        qFatal("input menu item %d missing", input);
    item->trigger();
    // trigger() runs the action without closing the popup.
    menu->hide();
}
