#pragma once

#include "IniFile.h"
#include "MainWindow.h"
#include "NullHotKeyService.h"
#include "RecordingPrompts.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class QPlainTextEdit;
class RoutingGridView;

// The real main window in this process, over a settings folder of its own (a fresh temporary
// one unless the test names one), with recording dialogs, no global hot keys and an exit that
// is recorded instead of ending the test. Tests of the layers below the window, which need the
// application context without it, use AppRig.
class MainWindowFixture final
{
public:
    // An empty folder names a fresh temporary one.
    explicit MainWindowFixture(const QString &folder = QString());
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    QString folder() const { return m_folder; }
    QString path(const QString &name) const;
    // The files as the disk has them once the window's pending writes are committed.
    IniFile file(const QString &name) const;
    IniFile config() const { return file(QStringLiteral("Config")); }
    IniFile configVGA() const { return file(QStringLiteral("ConfigVGA")); }
    QByteArray fileBytes(const QString &name) const;
    bool fileExists(const QString &name) const;
    // Puts a file in the folder as it is, before the window starts.
    void writeFile(const QString &name, const QByteArray &bytes) const;

    // Builds MainWindow (its start-up runs) and, with `show`, shows it at the size it opens with.
    MainWindow &start(bool show = true);
    // How long building the window took in the last start(), in milliseconds.
    qint64 startupMs() const { return m_startupMs; }
    MainWindow &form() { return *m_form; }
    bool started() const { return m_form != nullptr; }
    void stop(); // tears the window down, as the tests' own end of the program

    template<typename T> T *find(const QString &name) const { return m_form->findChild<T *>(name); }
    void click(const QString &buttonName);
    QString caption(const QString &buttonName) const;
    void showTab(int index);
    RoutingGridView *grid() const;
    QPlainTextEdit *log() const; // the command log of the log window
    QStringList logLines() const;

    // Presses the left button on one cell and releases it on another (or the same).
    void dragCells(int fromColumn, int fromRow, int toColumn, int toRow);
    // Left press and release at points of the grid's viewport.
    void drag(const QPoint &from, const QPoint &to);
    QPoint cellCentre(int column, int row) const;
    // Picks input n from the input menu (as a click on InputV<n>) and closes the menu.
    void chooseInput(int n);
    // On the grid's tab: drags over a block of cells and picks input n from the input menu.
    void switchBlock(int fromColumn, int fromRow, int toColumn, int toRow, int input);

    RecordingPrompts prompts;
    NullHotKeyService hotKeys;
    HotKeyService *hotKeyService = &hotKeys; // the one start() hands to the window
    QList<int> exitCodes;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    qint64 m_startupMs = -1;
    std::unique_ptr<MainWindow> m_form;
};
