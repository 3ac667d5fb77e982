// Prints where the main window's controls lie, so that the end-to-end test can click them in
// the real program: Qt widgets are no X windows of their own, and only the same window built
// on the same settings, display and size has the same layout.
//
//   vantrelo-widgetmap <settings folder> [<width>x<height>]
//
// One line per item, in window coordinates: "<name> <x> <y> <width> <height>". Items are the
// window itself ("window"), every named widget (seen on the tab where it is visible), the
// tabs ("tab0".."tab3") and the routing grid's cells ("cell<column>_<row>").
// The settings folder should be a copy: building the window reads and may write it.

#include "MainWindow.h"
#include "NullHotKeyService.h"
#include "RecordingPrompts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>

#include <cstdio>

namespace {

void print(const QString &name, const QRect &r)
{
    std::printf("%s %d %d %d %d\n", qPrintable(name), r.x(), r.y(), r.width(), r.height());
}

QRect inWindow(const QWidget *window, const QWidget *w, const QRect &local)
{
    return QRect(w->mapTo(window, local.topLeft()), local.size());
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vantrelo-widgetmap <settings folder> [<width>x<height>]\n");
        return 2;
    }
    RecordingPrompts prompts;
    NullHotKeyService hotKeys;
    int exitCode = -1;
    MainWindow form(QString::fromLocal8Bit(argv[1]), prompts, hotKeys,
                    [&exitCode](int code) { exitCode = code; });
    if (!form.startedUp()) {
        std::fprintf(stderr, "vantrelo-widgetmap: the window did not start up (exit %d)\n",
                     exitCode);
        return 1;
    }
    if (argc >= 3) {
        const QStringList size = QString::fromLatin1(argv[2]).split(QLatin1Char('x'));
        if (size.size() == 2)
            form.resize(size.at(0).toInt(), size.at(1).toInt());
    }
    form.show();
    settle();
    print(QStringLiteral("window"), QRect(QPoint(0, 0), form.size()));

    auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    if (!tabs) {
        std::fprintf(stderr, "vantrelo-widgetmap: no PageControl1\n");
        return 1;
    }
    for (int i = 0; i < tabs->count(); ++i)
        print(QStringLiteral("tab%1").arg(i),
              inWindow(&form, tabs->tabBar(), tabs->tabBar()->tabRect(i)));

    QSet<QString> seen;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        settle();
        const auto widgets = form.findChildren<QWidget *>();
        for (const QWidget *w : widgets) {
            const QString name = w->objectName();
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !w->isVisible()
                || seen.contains(name))
                continue;
            seen.insert(name);
            print(name, inWindow(&form, w, w->rect()));
        }
        if (auto *grid = qobject_cast<QTableWidget *>(
                tabs->widget(i)->findChild<QTableWidget *>(QStringLiteral("StringGrid2")))) {
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    print(QStringLiteral("cell%1_%2").arg(c).arg(r),
                          inWindow(&form, grid->viewport(),
                                   grid->visualRect(grid->model()->index(r, c))));
        }
    }
    std::fflush(stdout);
    return 0;
}
