#include "MainWindow.h"

#include "BlockSwitchWorker.h"
#include "CommandSettingsDialog.h"
#include "ControlStrip.h"
#include "DigitKeyFilter.h"
#include "DisplayNamesDialog.h"
#include "EdidPadDialog.h"
#include "Gbk.h"
#include "GridNumbering.h"
#include "Guard.h"
#include "HotKeyService.h"
#include "InputMenu.h"
#include "KeypadPanel.h"
#include "LinkPanel.h"
#include "LogBacklog.h"
#include "LogWindow.h"
#include "PatrolPage.h"
#include "ProfileBox.h"
#include "ProfileSettings.h"
#include "ProgramSettings.h"
#include "ProgressLine.h"
#include "Prompts.h"
#include "RoutingGridView.h"
#include "ScenePage.h"
#include "UiPause.h"
#include "Version.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

QString inputCountRangeMessage()
{
    return QStringLiteral("输入数量必须是1到256之间的整数！");
}

// The look of the tab widget, set on it and on its tab bar alone, so the pages keep the
// application's style (and no style sheet engine is involved: it would make building,
// polishing and laying out slower).
// - The tabs are a row of buttons, each 200 x 30 with its 1 px border and 3 px corners, 2 px
//   of room above, 4 px to the right and 3 px below: a grey gradient, lighter under the mouse,
//   blue for the chosen tab.
// - The pane under them: a 1 px grey border that overlaps the tab bar's last row, the page
//   inside it.
class TabWidgetStyle final : public QProxyStyle
{
public:
    static constexpr QMargins TabRoom {0, 2, 4, 3};
    static constexpr QSize TabButton {200, 30};

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_TabBarTab)
            return TabButton.grownBy(TabRoom);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        // The chosen tab's caption stays where the others' are.
        if (metric == PM_TabBarTabShiftVertical || metric == PM_TabBarTabShiftHorizontal)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (tab && element == CE_TabBarTabShape) {
            drawTabButton(*tab, painter);
            return;
        }
        if (tab && element == CE_TabBarTabLabel) {
            QStyleOptionTab inside(*tab);
            inside.rect = tab->rect.marginsRemoved(TabRoom).adjusted(1, 1, -1, -1);
            QProxyStyle::drawControl(element, &inside, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        const auto *frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(option);
        if (frame && frame->shape == QTabBar::RoundedNorth
            && (element == SE_TabWidgetTabPane || element == SE_TabWidgetTabContents)) {
            const int top = frame->tabBarSize.height() - 1;
            const QRect pane(0, top, frame->rect.width(), frame->rect.height() - top);
            return element == SE_TabWidgetTabPane ? pane : pane.adjusted(1, 1, -1, -1);
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_FrameTabBarBase)
            return; // the pane's border is the line under the tabs
        if (element != PE_FrameTabWidget) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setPen(QColor(0x9a, 0x9a, 0x9a));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    static void drawTabButton(const QStyleOptionTab &tab, QPainter *painter)
    {
        const bool chosen = tab.state & State_Selected;
        const bool hovered = tab.state & State_MouseOver;
        const QRectF button
            = QRectF(tab.rect.marginsRemoved(TabRoom)).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient fill(button.topLeft(), button.bottomLeft());
        fill.setColorAt(0,
                        chosen        ? QColor(0xc5d5ea)
                            : hovered ? QColor(0xffffff)
                                      : QColor(0xfefefe));
        fill.setColorAt(1,
                        chosen        ? QColor(0xe6eef8)
                            : hovered ? QColor(0xe9eef5)
                                      : QColor(0xdedede));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(chosen ? QColor(0x55739a) : QColor(0x8c8c8c));
        painter->setBrush(fill);
        painter->drawRoundedRect(button, 3, 3);
        painter->restore();
    }
};

} // namespace

void MainWindow::exitProcess(int code)
{
    // Ends at once: no window teardown, no waiting for workers, nothing written.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

MainWindow::MainWindow(const QString &settingsFolder, Prompts &prompts, HotKeyService &hotKeys,
                       ExitFunction exitFunction, QWidget *parent)
    : QWidget(parent)
    , m_prompts(prompts)
    , m_hotKeys(hotKeys)
    , m_exit(std::move(exitFunction))
    , m_settingsWriter([this](const QString &message) { settingsRefused(message); })
    , m_saveIni(QDir(settingsFolder).filePath(QStringLiteral("Save")), &m_settingsWriter)
    , m_configIni(QDir(settingsFolder).filePath(QStringLiteral("Config")), &m_settingsWriter)
    , m_configVGAIni(QDir(settingsFolder).filePath(QStringLiteral("ConfigVGA")), &m_settingsWriter)
    , m_ctx {m_saveIni, m_configIni, m_configVGAIni, m_sd, m_hd, m_links, m_prompts, *this, m_live}
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantrelo  " VANTRELO_VERSION "  "));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    setFont(f);
    resize(1024, 715);

    buildLayout();
    connectHandlers();
    // The log window shows what the port received from the start on.
    m_logBacklog = std::make_unique<LogBacklog>(m_links);
    UiPause::setTriage(
        [this](QObject *receiver, QEvent *event) { return letsThroughHeldInput(receiver, event); });
    startUp();
    fitSmallScreen();
}

void MainWindow::fitSmallScreen()
{
    // The offscreen platform (tests, headless runs) has a nominal 800 x 600 screen that
    // nobody looks at; the window keeps its size there.
    const QScreen *screen = this->screen();
    if (!screen || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    const QSize available = screen->availableGeometry().size();
    if (available.width() >= minimumWidth() && available.height() >= minimumHeight())
        return;
    // The screen is smaller than the window can be (a small laptop, a large scale factor):
    // the window shrinks to the screen, leaving room for the frame, and whatever no longer
    // fits scrolls, the strip sideways and the working tabs' contents, so that every control
    // stays reachable. The grid is not wrapped: it takes the loss.
    constexpr int FrameWidth = 16;
    constexpr int FrameHeight = 48;
    const QSize room(qMax(320, available.width() - FrameWidth),
                     qMax(240, available.height() - FrameHeight));
    setMinimumSize(minimumSize().boundedTo(room));
    resize(size().boundedTo(room));

    auto wrap = [](QWidget *content, QLayout *layout, const QString &name) {
        auto *area = new QScrollArea;
        area->setObjectName(name);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        delete layout->replaceWidget(content, area);
        area->setWidget(content);
        return area;
    };
    auto *strip = findChild<QWidget *>(QStringLiteral("GroupBox1"), Qt::FindDirectChildrenOnly);
    if (!strip)
        return;
    QScrollArea *stripArea = wrap(strip, layout(), QStringLiteral("StripScroll"));
    stripArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripArea->setFixedHeight(strip->height()
                              + stripArea->horizontalScrollBar()->sizeHint().height());
    for (int i = 1; i < m_pageControl->count(); ++i) {
        QWidget *sheet = m_pageControl->widget(i);
        if (QWidget *content = sheet->layout()->itemAt(0)->widget())
            wrap(content, sheet->layout(), sheet->objectName() + QStringLiteral("Scroll"));
    }
}

void MainWindow::bringToFront()
{
    // Another start of the program asked for this window: shown, raised and activated, as a
    // single-instance program does. A modal dialog that is open goes in front of it.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

MainWindow::~MainWindow()
{
    UiPause::setTriage({});
    // Only reached in tests: the real program ends in closeEvent. A worker may be waiting on
    // this thread (a send, a message box), so its queued work keeps being carried out.
    // The UI thread never blocks on a worker: each is told to stop, then waited for in an
    // event loop until it has finished.
    for (const auto &w : std::as_const(m_workers))
        if (w)
            w->cancel();
    for (const auto &w : std::as_const(m_workers)) {
        if (!w || w->isFinished())
            continue;
        const UiPause::Hold hold;
        QEventLoop loop;
        connect(w, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        if (w && !w->isFinished())
            loop.exec();
    }
    // The pages and windows use the links, the files and the profiles, which are members and
    // would otherwise go before the child widgets; the patrol page waits for its worker, which
    // sends through the links.
    delete m_patrol;
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

void MainWindow::buildLayout()
{
    m_keyFilter = new DigitKeyFilter(this);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 2, 4, 4);
    main->setSpacing(4);
    main->addWidget(buildStrip());
    main->addWidget(buildTabs(), 1);
    // Beside the tabs, where it takes no room from the pages: a switch that starts or ends
    // does not resize the grid (which would repaint every cell), and no cell moves under
    // the pointer.
    m_progressLine = new ProgressLine(m_progress, m_pageControl);
    m_pageControl->setCornerWidget(m_progressLine, Qt::TopRightCorner);
}

QWidget *MainWindow::buildStrip()
{
    auto *strip = new ControlStrip(m_links, m_prompts, m_configIni, *m_keyFilter, this);
    m_linkPanel = strip->linkPanel();
    m_sdBox = strip->sdBox();
    m_hdBox = strip->hdBox();
    m_checkCode = strip->checkCode();
    m_checkCodeV = strip->checkCodeV();
    m_displayNamesButton = strip->displayNamesButton();
    m_logButton = strip->logButton();
    return strip;
}

QWidget *MainWindow::buildTabs()
{
    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    auto *tabStyle = new TabWidgetStyle;
    tabStyle->setParent(m_pageControl);
    m_pageControl->setStyle(tabStyle);
    m_pageControl->tabBar()->setStyle(tabStyle);
    m_pageControl->tabBar()->setAttribute(Qt::WA_Hover); // the tab under the mouse lights up
    m_pageControl->tabBar()->setExpanding(false);

    auto page = [this](const QString &name, const QString &caption, QWidget *content) {
        auto *sheet = new QWidget;
        sheet->setObjectName(name);
        // The pages show the application's font, not the window's "宋体".
        sheet->setFont(QApplication::font());
        auto *l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
        content->setParent(sheet);
        l->addWidget(content);
        m_pageControl->addTab(sheet, caption);
        return sheet;
    };

    m_grid = new RoutingGridView;
    m_inputMenu = new InputMenu(m_grid);
    m_grid->setInputMenu(m_inputMenu);
    page(QStringLiteral("TabSheet1"), QStringLiteral("矩阵控制"), m_grid);

    m_keypad = new KeypadPanel(m_links, m_prompts, m_hotKeys, this);
    page(QStringLiteral("TabSheet2"), QStringLiteral("模拟键盘"), m_keypad);

    m_patrol = new PatrolPage(m_ctx);
    page(QStringLiteral("TabSheet3"), QStringLiteral("通道巡检"), m_patrol);

    m_scenes = new ScenePage(m_ctx);
    m_scenes->setProgress(&m_progress);
    page(QStringLiteral("TabSheet4"), QStringLiteral("场景模式"), m_scenes);

    m_grid->installEventFilter(this);
    return m_pageControl;
}

void MainWindow::connectHandlers()
{
    connect(m_pageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // Nothing shows the scene buttons before their tab is chosen: they are made then,
        // from the scene file as its store holds it at that moment.
        if (m_pageControl->widget(index)->isAncestorOf(m_scenes))
            m_scenes->createSceneButtons();
        if (!m_tabByCode)
            storeChosenTab(index);
    });
    for (ProfileBox *b : {m_sdBox, m_hdBox}) {
        QComboBox *interval = b->interval();
        connect(interval, &QComboBox::activated, this,
                [this, interval] { storeInterval(interval); });
        if (QLineEdit *edit = interval->lineEdit())
            connect(edit, &QLineEdit::textEdited, this,
                    [this, interval] { storeInterval(interval); });
    }
    // Workers read the HD interval for each pause, so every change is published at once.
    connect(m_hdBox->interval(), &QComboBox::currentTextChanged, this,
            [this] { publishInterval(); });
    connect(m_hdBox->setButton(), &QPushButton::clicked, this, [this] { applyHdLayout(); });
    connect(m_sdBox->setButton(), &QPushButton::clicked, this, [this] { applySdLayout(); });
    connect(m_checkCode, &QCheckBox::toggled, this, [this](bool on) {
        QMutexLocker lock(&m_sd.mutex);
        m_sd.UseTemplate = on;
    });
    connect(m_checkCodeV, &QCheckBox::toggled, this, [this](bool on) {
        QMutexLocker lock(&m_hd.mutex);
        m_hd.UseTemplate = on;
    });
    connect(m_inputMenu, &InputMenu::inputChosen, this,
            [this](const QByteArray &hint, const QByteArray &caption) {
                switchBlockTo(hint, caption);
            });

    connect(m_displayNamesButton, &QPushButton::clicked, this, [this] {
        if (m_startedUp)
            displayNamesDialog().exec();
    });
    connect(m_hdBox->edidButton(), &QPushButton::clicked, this, [this] {
        if (m_startedUp)
            edidPadDialog().exec();
    });
    connect(m_logButton, &QPushButton::clicked, this, [this] {
        if (!m_startedUp)
            return;
        LogWindow &window = logWindow();
        window.show();
        window.raise();
        window.activateWindow();
    });
    connect(m_sdBox->codeButton(), &QToolButton::clicked, this, [this] {
        if (m_startedUp)
            commandSettingsDialog().openFor(MatrixProfile::Kind::SD);
    });
    connect(m_hdBox->codeButton(), &QToolButton::clicked, this, [this] {
        if (m_startedUp)
            commandSettingsDialog().openFor(MatrixProfile::Kind::HD);
    });
}

void MainWindow::startUp()
{
    setMinimumSize(1024, 710);
    // A fixed hot key that another program holds is named to the operator and left out.
    m_keypad->RegisterFixedHotKeys();
    m_hdBox->edidButton()->setText(QStringLiteral("EDIE\r编辑"));
    // The profiles' lists are set by code: neither the interval handler nor anything else
    // writes to the files while they are shown.
    LoadProfile(m_configIni, m_sd);
    m_sdBox->showProfile(m_sd);
    m_checkCode->setChecked(m_sd.UseTemplate);
    LoadProfile(m_configVGAIni, m_hd);
    m_hdBox->showProfile(m_hd);
    m_checkCodeV->setChecked(m_hd.UseTemplate);
    publishInterval();
    // The grid takes its size from the HD profile, so it is built once that is shown.
    guarded(m_prompts, [this] {
        RebuildGrid(m_hdBox->columns()->currentIndex() + 2, m_hdBox->rows()->currentIndex() + 2);
    });
    {
        const IniFile::ReadTogether names(m_configVGAIni);
        m_inputMenu->createItems(
            [this](int n) { return ProfileSettings(m_configVGAIni).inputName(n); });
    }
    m_inputMenu->showFirst(parseInputCount(Gbk::encode(m_hdBox->inputs()->currentText())));
    LoadModeLetter(m_configIni, m_sd);
    LoadModeLetter(m_configVGAIni, m_hd);
    // A port that does not open is reported once; start-up goes on. Without a stored
    // name nothing is tried where "COM1" is no port name (every system but Windows).
    if (!m_links.isSerialOpen()) {
        m_links.setPortName(Gbk::decode(ProgramSettings(m_configIni).serialPort()));
        if (!m_links.portName().isEmpty())
            guarded(m_prompts, [this] { m_links.openSerial(); });
    }
    m_patrol->restorePatrolMode();
    m_linkPanel->setAddress(Gbk::decode(ProgramSettings(m_configIni).networkIp()),
                            Gbk::decode(ProgramSettings(m_configIni).networkPort()));
    // The tab index is written only when the user changes the tab: selecting it here is not
    // stored, so a stored index outside the four tabs survives a start.
    const int tab = ProgramSettings(m_configIni).activeTab();
    m_tabByCode = true;
    m_pageControl->setCurrentIndex(tab >= 0 && tab <= 3 ? tab : 0);
    m_tabByCode = false;
    m_startedUp = true;
}

// A commit that failed took its file back to what the disk holds: the copies kept in memory
// (the profiles' template fields and route records, the names in the grid and the input menu)
// go back with it before the failure is shown, so that nothing shows as saved that is not.
void MainWindow::settingsRefused(const QString &message)
{
    LoadProfile(m_configIni, m_sd);
    LoadProfile(m_configVGAIni, m_hd);
    LoadModeLetter(m_configIni, m_sd);
    LoadModeLetter(m_configVGAIni, m_hd);
    m_checkCode->setChecked(m_sd.UseTemplate);
    m_checkCodeV->setChecked(m_hd.UseTemplate);
    const IniFile::ReadTogether names(m_configVGAIni);
    const ProfileSettings hd(m_configVGAIni);
    for (int n = 1; n <= InputMenu::Count; ++n)
        m_inputMenu->setCaption(n, hd.inputName(n));
    for (int n = 0; n < m_grid->columnCount() * m_grid->rowCount(); ++n) {
        m_hd.OutputNames[size_t(n)] = hd.outputName(n + 1);
        updateCell(n);
    }
    m_prompts.error(message);
}

LogWindow &MainWindow::logWindow()
{
    if (!m_logWindow) {
        m_logWindow = new LogWindow(m_links, m_prompts, this);
        m_logBacklog->handTo(*m_logWindow);
        m_logBacklog.reset();
    }
    return *m_logWindow;
}

// The dialogs read their settings when they open, so building them then shows the same;
// nothing of them is drawn before that, and start-up does not wait for their widgets.
DisplayNamesDialog &MainWindow::displayNamesDialog()
{
    if (!m_displayNames)
        m_displayNames = new DisplayNamesDialog(m_ctx, this);
    return *m_displayNames;
}

CommandSettingsDialog &MainWindow::commandSettingsDialog()
{
    if (!m_commandSettings)
        m_commandSettings = new CommandSettingsDialog(m_ctx, this);
    return *m_commandSettings;
}

EdidPadDialog &MainWindow::edidPadDialog()
{
    if (!m_edidPad)
        m_edidPad = new EdidPadDialog(m_links, m_prompts, this);
    return *m_edidPad;
}

void MainWindow::fitGridCells()
{
    const int columns = m_hdBox->shownColumns();
    const int rows = m_hdBox->shownRows();
    if (columns > 0 && rows > 0)
        m_grid->setCellSize(m_grid->width() / columns - 3, m_grid->height() / rows - 3);
    // The keypad and the scene groups follow their own page's size (their resizeEvent).
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitGridCells();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden tab page gets its size only when it is shown, so the grid's cells are sized
    // again then.
    if (event->type() == QEvent::Resize && m_grid)
        fitGridCells();
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // What was written is on disk before the process ends; the close itself writes nothing.
    for (const QString &message : m_settingsWriter.commitAll())
        m_prompts.error(message);
    // The process ends without tearing anything down; the port's lock file must go with it.
    m_links.releaseAtExit();
    m_exit(0);
    event->accept();
}

void MainWindow::storeChosenTab(int index)
{
    guarded(m_prompts, [&] { ProgramSettings(m_configIni).setActiveTab(index); });
}

void MainWindow::storeInterval(QComboBox *changed)
{
    guarded(m_prompts, [&] {
        ProfileSettings(m_configIni).setIntervalIndex(m_sdBox->interval()->currentIndex());
        // The HD interval is remembered in its own file as well, so that it comes back at
        // the next start.
        if (changed == m_hdBox->interval())
            ProfileSettings(m_configVGAIni).setIntervalIndex(changed->currentIndex());
    });
}

void MainWindow::publishInterval()
{
    m_live.hdIntervalMs = m_hdBox->shownInterval();
}

void MainWindow::applyHdLayout()
{
    guarded(m_prompts, [this] {
        const QByteArray inputText = Gbk::encode(m_hdBox->inputs()->currentText());
        const int inputCount = parseInputCount(inputText);
        if (inputCount == 0) {
            m_prompts.message(inputCountRangeMessage());
            return;
        }
        RebuildGrid(m_hdBox->shownColumns(), m_hdBox->shownRows());
        ProfileSettings(m_configVGAIni).setColumnIndex(m_hdBox->columns()->currentIndex());
        ProfileSettings(m_configVGAIni).setRowIndex(m_hdBox->rows()->currentIndex());
        ProfileSettings(m_configVGAIni).setInputCount(inputText);
        for (int n = 1; n <= InputMenu::Count; ++n) {
            m_inputMenu->setItemVisible(n, false);
            ProfileSettings(m_configVGAIni).setInputName(n, m_inputMenu->caption(n));
        }
        m_inputMenu->showFirst(inputCount);
        for (int n = inputCount + 1; n <= InputMenu::Count; ++n)
            ProfileSettings(m_configVGAIni).removeInputName(n);
    });
}

void MainWindow::applySdLayout()
{
    guarded(m_prompts, [this] {
        const QByteArray inputText = Gbk::encode(m_sdBox->inputs()->currentText());
        if (parseInputCount(inputText) == 0) {
            m_prompts.message(inputCountRangeMessage());
            return;
        }
        ProfileSettings(m_configIni).setColumnIndex(m_sdBox->columns()->currentIndex());
        ProfileSettings(m_configIni).setRowIndex(m_sdBox->rows()->currentIndex());
        ProfileSettings(m_configIni).setInputCount(inputText);
    });
}

void MainWindow::switchBlockTo(const QByteArray &hint, const QByteArray &caption)
{
    m_workers.removeIf([](const QPointer<BlockSwitchWorker> &w) { return w.isNull(); });
    const BlockSwitchWorker::Job job {m_grid->blockStart(), m_grid->blockEnd(), hint, caption};
    GridNumbering::Cell topLeft = job.blockStart;
    GridNumbering::Cell bottomRight = job.blockEnd;
    GridNumbering::normaliseCorners(topLeft, bottomRight);
    m_workers << BlockSwitchWorker::start(m_ctx, this, job, [&](BlockSwitchWorker *worker) {
        const QPointer<BlockSwitchWorker> guard(worker);
        const int id = m_progress.begin(0, [guard] {
            if (guard)
                guard->stop();
        });
        m_grid->holdBlock(id, topLeft, bottomRight);
        connect(worker, &BlockSwitchWorker::progressed, this,
                [this, id](int done, int total) { m_progress.advance(id, done, total); });
        connect(worker, &QThread::finished, this, [this, id] {
            m_progress.end(id);
            m_grid->releaseBlock(id);
        });
    });
}

bool MainWindow::letsThroughHeldInput(QObject *receiver, QEvent *event) const
{
    // A dialog or menu that the operation itself opened (a message it waits on) takes input.
    for (const QWidget *open :
         {QApplication::activeModalWidget(), QApplication::activePopupWidget()})
        if (open && open != this && receiver == open->windowHandle())
            return true;
    return m_progressLine && m_progressLine->isStopInput(receiver, event);
}

ProfileBox *MainWindow::box(MatrixProfile::Kind kind) const
{
    return kind == MatrixProfile::Kind::SD ? m_sdBox : m_hdBox;
}

QString MainWindow::columnsText(MatrixProfile::Kind kind) const
{
    return box(kind)->columns()->currentText();
}

QString MainWindow::rowsText(MatrixProfile::Kind kind) const
{
    return box(kind)->rows()->currentText();
}

QString MainWindow::inputCountText(MatrixProfile::Kind kind) const
{
    return box(kind)->inputs()->currentText();
}

QString MainWindow::intervalText(MatrixProfile::Kind kind) const
{
    return box(kind)->interval()->currentText();
}

void MainWindow::RebuildGrid(int columns, int rows)
{
    // The grid holds at most 16 x 16 outputs; the numbering relies on it.
    columns = qBound(1, columns, GridNumbering::MaxSide);
    rows = qBound(1, rows, GridNumbering::MaxSide);
    m_grid->resizeGrid(columns, rows);
    m_live.gridColumns = columns;
    m_grid->setCellSize(m_grid->width() / columns - 3, m_grid->height() / rows - 3);
    {
        const IniFile::ReadTogether names(m_configVGAIni);
        const ProfileSettings hd(m_configVGAIni);
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                const int n = GridNumbering::outputIndex(c, r, columns);
                m_hd.OutputNames[n] = hd.outputName(n + 1);
                m_grid->setCellText(
                    c, r, GridNumbering::cellText(m_hd.OutputNames[n], m_hd.RouteRecord[n]));
            }
        }
    }
    for (int k = columns * rows + 1; k <= GridNumbering::MaxOutputs; ++k)
        ProfileSettings(m_configVGAIni).removeOutputName(k);
}

void MainWindow::updateCell(int n)
{
    const int columns = m_grid->columnCount();
    if (columns <= 0 || n < 0 || n >= columns * m_grid->rowCount())
        return;
    // The item's change repaints its own cell only; the other cells keep their pixels and
    // their text is not laid out again.
    m_grid->setCellText(n % columns, n / columns,
                        GridNumbering::cellText(m_hd.OutputNames[n], m_hd.RouteRecord[n]));
}

QByteArray MainWindow::inputMenuCaption(int n) const
{
    return m_inputMenu->caption(n);
}

void MainWindow::setInputMenuCaption(int n, const QByteArray &caption)
{
    m_inputMenu->setCaption(n, caption);
}

void MainWindow::setTemplateChecked(MatrixProfile::Kind kind, bool checked)
{
    (kind == MatrixProfile::Kind::SD ? m_checkCode : m_checkCodeV)->setChecked(checked);
}

void MainWindow::appendLog(const QByteArray &line)
{
    if (m_logWindow)
        m_logWindow->appendLog(line);
    else
        m_logBacklog->appendLog(line);
}
