#pragma once

#include "AppContext.h"
#include "IniFile.h"
#include "Links.h"
#include "LiveControls.h"
#include "MainView.h"
#include "MatrixProfile.h"
#include "OperationProgress.h"
#include "SettingsWriter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class DigitKeyFilter;
class HotKeyService;
class InputMenu;
class KeypadPanel;
class LinkPanel;
class PatrolPage;
class ProgressLine;
class ProfileBox;
class Prompts;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class RoutingGridView;
class ScenePage;
class DisplayNamesDialog;
class CommandSettingsDialog;
class EdidPadDialog;
class LogBacklog;
class LogWindow;
class BlockSwitchWorker;

// The main window: the strip of link and profile controls, the four working tabs, the
// start-up sequence and the shutdown. It owns the settings files, both profiles, the links
// and the published control values, and hands them to the pages and windows it builds.
class MainWindow final : public QWidget, public MainView
{
    Q_OBJECT
public:
    // How the process ends: at once, with the given exit code. Tests pass their own.
    using ExitFunction = std::function<void(int)>;
    static void exitProcess(int code);

    // Builds the window and runs startUp. The log window and the three dialogs are built when
    // first opened; until then what the log window shows is gathered for it.
    MainWindow(const QString &settingsFolder, Prompts &prompts, HotKeyService &hotKeys,
               ExitFunction exitFunction = &MainWindow::exitProcess, QWidget *parent = nullptr);
    ~MainWindow() override;

    // false when start-up ended early because a fixed hot key was refused.
    bool startedUp() const { return m_startedUp; }
    AppContext &context() { return m_ctx; }
    // Raises and activates the window (and a modal dialog over it): another start asked.
    void bringToFront();

    // The dialogs, built on the first call (the first opening) and kept for the whole run:
    // what was typed into one is still there at its next opening. Only after start-up.
    DisplayNamesDialog &displayNamesDialog();
    CommandSettingsDialog &commandSettingsDialog();
    EdidPadDialog &edidPadDialog();
    LogWindow &logWindow();
    // Commits the settings writes still pending and returns when they are on disk.
    void flushSettings() { m_settingsWriter.flush(); }

    // MainView
    QString columnsText(MatrixProfile::Kind kind) const override;
    QString rowsText(MatrixProfile::Kind kind) const override;
    QString inputCountText(MatrixProfile::Kind kind) const override;
    QString intervalText(MatrixProfile::Kind kind) const override;
    void RebuildGrid(int columns, int rows) override;
    void updateCell(int n) override;
    QByteArray inputMenuCaption(int n) const override;
    void setInputMenuCaption(int n, const QByteArray &caption) override;
    void setTemplateChecked(MatrixProfile::Kind kind, bool checked) override;
    void appendLog(const QByteArray &line) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    QWidget *buildStrip();
    QWidget *buildTabs();
    void connectHandlers();

    void startUp();
    void fitGridCells();
    void storeChosenTab(int index);
    void storeInterval(QComboBox *changed);
    void applyHdLayout();
    void applySdLayout();
    void switchBlockTo(const QByteArray &hint, const QByteArray &caption);
    // Which input goes through while an operation holds the window's input.
    bool letsThroughHeldInput(QObject *receiver, QEvent *event) const;
    void fitSmallScreen();
    void settingsRefused(const QString &message);

    ProfileBox *box(MatrixProfile::Kind kind) const;
    void publishInterval();

    Prompts &m_prompts;
    HotKeyService &m_hotKeys;
    ExitFunction m_exit;
    SettingsWriter m_settingsWriter; // goes after the files, which hand it what they hold
    IniFile m_saveIni;
    IniFile m_configIni;
    IniFile m_configVGAIni;
    MatrixProfile m_sd {MatrixProfile::Kind::SD};
    MatrixProfile m_hd {MatrixProfile::Kind::HD};
    Links m_links;
    LiveControls m_live;
    AppContext m_ctx;
    bool m_startedUp = false;
    bool m_tabByCode = false;

    DigitKeyFilter *m_keyFilter = nullptr;
    LinkPanel *m_linkPanel = nullptr;
    ProfileBox *m_sdBox = nullptr;
    ProfileBox *m_hdBox = nullptr;
    QCheckBox *m_checkCode = nullptr;
    QCheckBox *m_checkCodeV = nullptr;
    QPushButton *m_displayNamesButton = nullptr;
    QPushButton *m_logButton = nullptr;
    QTabWidget *m_pageControl = nullptr;
    RoutingGridView *m_grid = nullptr;
    InputMenu *m_inputMenu = nullptr;
    KeypadPanel *m_keypad = nullptr;
    PatrolPage *m_patrol = nullptr;
    ScenePage *m_scenes = nullptr;
    std::unique_ptr<LogBacklog> m_logBacklog; // until the log window is built
    LogWindow *m_logWindow = nullptr;
    CommandSettingsDialog *m_commandSettings = nullptr;
    DisplayNamesDialog *m_displayNames = nullptr;
    EdidPadDialog *m_edidPad = nullptr;
    QList<QPointer<BlockSwitchWorker>> m_workers;
    OperationProgress m_progress;
    ProgressLine *m_progressLine = nullptr;
};
