#pragma once

#include "IniFile.h"
#include "MainWindow.h"
#include "NullHotKeyService.h"
#include "RecordingPrompts.h"

#include <QTemporaryDir>

#include <memory>

class RoutingGridView;

// The whole program in this process: a main window over a settings folder of its own, with
// recording dialogs, no global hot keys, and an exit that is recorded instead of taken.
class AppUnderTest final
{
public:
    // An empty folder names a fresh temporary one.
    explicit AppUnderTest(const QString &folder = QString());
    ~AppUnderTest();
    AppUnderTest(const AppUnderTest &) = delete;
    AppUnderTest &operator=(const AppUnderTest &) = delete;

    QString folder() const { return m_folder; }
    QString path(const QString &name) const;
    // The files as the disk has them once the window's pending writes are committed.
    IniFile file(const QString &name) const
    {
        if (m_form)
            m_form->flushSettings();
        return IniFile(path(name));
    }
    void writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray fileBytes(const QString &name) const;

    // Builds MainWindow (its start-up runs) and shows it; returns the milliseconds it took.
    qint64 start();
    MainWindow &form() { return *m_form; }
    bool started() const { return m_form != nullptr; }
    void stop(); // tears the window down, as the tests' own end of the program

    template<typename T> T *find(const QString &name) const { return m_form->findChild<T *>(name); }
    void click(const QString &buttonName);
    QString caption(const QString &buttonName) const;
    RoutingGridView *grid() const;
    // Drags over a block of cells and picks input n from the input menu.
    void switchBlock(int fromColumn, int fromRow, int toColumn, int toRow, int input);
    void showTab(int index);

    RecordingPrompts prompts;
    NullHotKeyService hotKeys;
    QList<int> exitCodes;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<MainWindow> m_form;
};
