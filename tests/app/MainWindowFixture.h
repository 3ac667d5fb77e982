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

// A main window over its own temporary settings folder, with recording dialogs, no global
// hot keys and an exit that is recorded instead of ending the test.
class MainWindowFixture
{
public:
    MainWindowFixture();
    ~MainWindowFixture();

    QString folder() const { return m_dir.path(); }
    // The files as the disk has them once the window's pending writes are committed.
    IniFile config() const { return flushed(QStringLiteral("Config")); }
    IniFile configVGA() const { return flushed(QStringLiteral("ConfigVGA")); }
    QByteArray fileBytes(const QString &name) const;
    bool fileExists(const QString &name) const;

    // Builds MainWindow (its start-up runs) and, with `show`, shows it at its design size.
    MainWindow &start(bool show = true);
    MainWindow &form() { return *m_form; }

    template<typename T> T *find(const QString &name) const { return m_form->findChild<T *>(name); }
    RoutingGridView *grid() const;
    QPlainTextEdit *log() const; // mmo1 of the log window
    QStringList logLines() const;

    // Presses the left button on one cell and releases it on another (or the same).
    void dragCells(int fromColumn, int fromRow, int toColumn, int toRow);
    // Left press and release at points of the grid's viewport.
    void drag(const QPoint &from, const QPoint &to);
    QPoint cellCentre(int column, int row) const;
    // Picks input n from the input menu (as a click on InputV<n>) and closes the menu.
    void chooseInput(int n);

    RecordingPrompts prompts;
    NullHotKeyService hotKeys;
    HotKeyService *hotKeyService = &hotKeys; // the one start() hands to the window
    QList<int> exitCodes;

private:
    IniFile flushed(const QString &name) const
    {
        if (m_form)
            m_form->flushSettings();
        return IniFile(m_dir.filePath(name));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_form;
};
