// The main window and its dialogs on a real X server with a real window manager: a screen
// smaller than the window's minimum size (a 1920 x 1080 screen at scale factor 2), an
// ordinary one, the dialogs' place in the window manager's stacking (their transient
// parent), and what the input menu's popup repaints of the grid below it.
//
// The test starts its own Xvfb and openbox, then runs its cases in a child process on that
// display, where Qt starts with the screen and scale factor of the case.
//   VANTRELO_TEST_SCREEN  the screen, "1920x1080" by default
//   VANTRELO_TEST_SCALE   QT_SCALE_FACTOR for the cases, "2" by default

#include "InputMenu.h"
#include "MainWindow.h"
#include "NullHotKeyService.h"
#include "RecordingPrompts.h"
#include "RoutingGridView.h"
#include "XSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
const char *const ChildFlag = "VANTRELO_TEST_CHILD";

quint32 transientFor(quint32 window)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return 0;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    quint32 value = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// The part of a widget that its scroll areas leave in view, in global coordinates.
QRect shownPart(const QWidget *w)
{
    QRect shown(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        shown &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    return shown;
}

// Scrolls every scroll area around the widget so that the widget is in view.
void scrollIntoView(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            area->ensureWidgetVisible(w, 0, 0);
    QApplication::processEvents();
}
} // namespace

class TestDesktopWindows final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyControlWithinTheScreen();
    void dialogsBelongToTheMainWindow();
    void inputMenuRepaintsNoCell();

private:
    QTemporaryDir m_folder;
    RecordingPrompts m_prompts;
    NullHotKeyService m_hotKeys;
    std::unique_ptr<MainWindow> m_form;
};

void TestDesktopWindows::init()
{
    m_form = std::make_unique<MainWindow>(m_folder.path(), m_prompts, m_hotKeys, [](int) {});
    QVERIFY(m_form->startedUp());
}

void TestDesktopWindows::cleanup()
{
    m_form.reset();
}

void TestDesktopWindows::everyControlWithinTheScreen()
{
    const QRect screen = m_form->screen()->availableGeometry();
    const bool small = screen.width() < 1024 || screen.height() < 710;
    qInfo("available screen %dx%d (device pixels x%s)", screen.width(), screen.height(),
          qgetenv("QT_SCALE_FACTOR").constData());
    if (!small) {
        // An ordinary screen: nothing of the small-screen fitting is there.
        QCOMPARE(m_form->minimumSize(), QSize(1024, 710));
        QVERIFY(m_form->findChildren<QScrollArea *>(QStringLiteral("StripScroll")).isEmpty());
    }
    m_form->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTest::qWait(500); // the window manager's maximising
    // The frame is measured in device pixels and rounded at the scale factor: one pixel.
    QVERIFY2(screen.adjusted(-1, -1, 1, 1).contains(m_form->frameGeometry()),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                            .arg(m_form->frameGeometry().x())
                            .arg(m_form->frameGeometry().y())
                            .arg(m_form->frameGeometry().width())
                            .arg(m_form->frameGeometry().height())));

    auto check = [&](QWidget *w) {
        scrollIntoView(w);
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        QVERIFY2(screen.contains(global) && shownPart(w) == global,
                 qPrintable(w->objectName()
                            + QStringLiteral(" at %1,%2 %3x%4")
                                  .arg(global.x())
                                  .arg(global.y())
                                  .arg(global.width())
                                  .arg(global.height())));
    };
    // The strip is the main window's own GroupBox1 (the names editor has one as well).
    QWidget *strip = nullptr;
    for (QWidget *w : m_form->findChildren<QWidget *>(QStringLiteral("GroupBox1")))
        if (w->window() == m_form.get())
            strip = w;
    QVERIFY(strip);
    int buttons = 0;
    for (QAbstractButton *b : strip->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(m_form.get()))
            continue;
        check(b);
        ++buttons;
    }
    QVERIFY(buttons >= 8);

    auto *tabs = m_form->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab(tabs->tabBar()->mapToGlobal(tabs->tabBar()->tabRect(i).topLeft()),
                        tabs->tabBar()->tabRect(i).size());
        QVERIFY2(screen.contains(tab), qPrintable(QString::number(i)));
    }
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    auto *keypad = m_form->findChild<QWidget *>(QStringLiteral("Panel4"));
    QVERIFY(keypad);
    const auto keys = keypad->findChildren<QAbstractButton *>();
    QCOMPARE(keys.size(), 24); // 22 keys and the two mode buttons
    for (QAbstractButton *key : keys)
        check(key);
    check(m_form->findChild<QWidget *>(QStringLiteral("chk3")));
}

void TestDesktopWindows::dialogsBelongToTheMainWindow()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Stacked with the main window by the window manager, so that a modal dialog is never
    // hidden behind a main window that takes no input.
    // Each dialog as its button opens it (modally), checked while it is up.
    for (const char *name : {"Button1", "SpeedButton3", "btn1"}) {
        // The main window's own button (the dialogs have buttons of these names too).
        QAbstractButton *button = nullptr;
        for (QAbstractButton *b :
             m_form->findChildren<QAbstractButton *>(QString::fromLatin1(name)))
            if (b->window() == m_form.get())
                button = b;
        QVERIFY2(button, name);
        quint32 owner = 0;
        QString title;
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = nullptr;
            (void)QTest::qWaitFor(
                [&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 5000);
            if (!dialog)
                return;
            (void)QTest::qWaitForWindowExposed(dialog);
            owner = transientFor(quint32(dialog->winId()));
            title = dialog->windowTitle();
            dialog->close();
        });
        button->click();
        QVERIFY2(!title.isEmpty(), name);
        QCOMPARE(owner, quint32(m_form->winId()));
    }
}

void TestDesktopWindows::inputMenuRepaintsNoCell()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
    auto *grid = m_form->findChild<RoutingGridView *>(QStringLiteral("StringGrid2"));
    auto *menu = m_form->findChild<InputMenu *>(QStringLiteral("PM2"));
    QVERIFY(grid && menu);
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    // A click on the cell opens the menu at the pointer, and Esc closes it again: the menu
    // takes the keyboard focus from the grid and gives it back.
    auto popUpAndClose = [&] {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QTRY_VERIFY(grid->hasFocus());
        QTest::qWait(200); // the repaints that follow
    };
    popUpAndClose(); // the grid takes the focus, the cell is selected
    if (QTest::currentTestFailed())
        return;

    struct PaintedArea : QObject
    {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } painted;
    grid->viewport()->installEventFilter(&painted);
    popUpAndClose(); // nothing in the grid changes
    grid->viewport()->removeEventFilter(&painted);
    const QRect beyond = painted.region.subtracted(cell).boundingRect();
    QVERIFY2(beyond.isEmpty(),
             qPrintable(QStringLiteral("repainted %1 x %2 beyond the cell")
                            .arg(beyond.width())
                            .arg(beyond.height())));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ChildFlag)) {
        QApplication app(argc, argv);
        TestDesktopWindows test;
        return QTest::qExec(&test, argc, argv);
    }
    // The parent: a display and a window manager of the test's own, then the cases in a child.
    QCoreApplication app(argc, argv);
    const QStringList size
        = qEnvironmentVariable("VANTRELO_TEST_SCREEN", QStringLiteral("1920x1080")).split('x');
    XSession x(QSize(size.value(0).toInt(), size.value(1).toInt()));
    QString error;
    if (!x.start(&error) || !x.startWindowManager(&error)) {
        std::fprintf(stderr, "tst_desktopwindows: %s\n", qPrintable(error));
        return 1;
    }
    QProcessEnvironment env = x.environment();
    env.insert(QString::fromLatin1(ChildFlag), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"),
               qEnvironmentVariable("VANTRELO_TEST_SCALE", QStringLiteral("2")));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    if (!child.waitForStarted(10000) || !child.waitForFinished(170000)) {
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "tst_desktopwindows: the cases did not finish\n");
        return 1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

#include "tst_desktopwindows.moc"
