#include "PatrolPage.h"

#include "AppContext.h"
#include "AppError.h"
#include "DigitKeyFilter.h"
#include "Gbk.h"
#include "Guard.h"
#include "IniFile.h"
#include "LiveControls.h"
#include "MatrixProfile.h"
#include "PatrolPlan.h"
#include "PatrolRunner.h"
#include "PlanEdit.h"
#include "ProgramSettings.h"
#include "Prompts.h"

#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <functional>

namespace {

const QString IdleCaption = QStringLiteral("执行方案");
const QString RunningCaption = QStringLiteral("停止");

FileDialogSpec planDialog()
{
    return {QStringLiteral("textFile(*.TXT)|*.TXT"), QStringLiteral("巡检方案"),
            QStringLiteral("TXT"), QStringLiteral(".")};
}

QRadioButton *makeRadio(const char *name, const QString &caption, const char *hint, QWidget *parent)
{
    auto *radio = new QRadioButton(caption, parent);
    radio->setObjectName(QLatin1String(name));
    radio->setProperty("hint", QLatin1String(hint));
    return radio;
}

QPushButton *makeButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Reading or compiling a large plan frees blocks in the arena of the thread that did it, which
// malloc keeps for that thread, and a closed file dialog leaves about a megabyte of freed
// blocks in the UI thread's: they go back to the system (trimming all arenas, off the UI
// thread).
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Runs `work` on a thread of its own and returns when it is done, rethrowing what it threw.
// Meanwhile the UI thread goes on with everything but the user's input (repaints, the links,
// the workers' queued steps), as in PatrolRunner::stopAndWait: a plan of 100 000 lines takes
// a noticeable time to split and compile, and the window keeps answering.
void runOffUiThread(const std::function<void()> &work)
{
    std::exception_ptr failure;
    QEventLoop loop;
    QThread *thread = QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

PatrolPage::PatrolPage(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_runner(new PatrolRunner(ctx.links, ctx.live, this))
    , m_digitFilter(new DigitKeyFilter(this))
{
    auto *patrolGroup = new QGroupBox(QStringLiteral("通道巡检"), this);
    patrolGroup->setObjectName(QStringLiteral("GroupBox8"));
    auto *controlsGroup = new QGroupBox(patrolGroup);
    controlsGroup->setObjectName(QStringLiteral("GroupBox9"));

    auto *intervalLabel = new QLabel(QStringLiteral("间隔切换时间(毫秒ms计算)："), controlsGroup);
    intervalLabel->setObjectName(QStringLiteral("Label7"));
    auto *formatLabel = new QLabel(
        QStringLiteral("代码格式：（输入1,输入2,输入3,输入n>输出通道1）...（输入1,输入2,"
                       "输入3,输入n>输出通道N）"),
        controlsGroup);
    formatLabel->setObjectName(QStringLiteral("Label8"));

    m_sleepTime = new QComboBox(controlsGroup);
    m_sleepTime->setObjectName(QStringLiteral("SleepTime"));
    m_sleepTime->setEditable(true);
    m_sleepTime->addItems({"100", "200", "500", "1000", "2000", "3000", "5000", "10000", "20000",
                           "30000", "60000", "100000"});
    m_sleepTime->setCurrentIndex(7);
    m_sleepTime->setToolTip(QStringLiteral("请输入非零整数"));
    m_digitFilter->install(m_sleepTime);

    m_runButton = makeButton("BtnGoon", IdleCaption, controlsGroup);
    m_avModeButton = makeRadio("RadioButton3", QStringLiteral("AV"), "B", controlsGroup);
    m_videoModeButton = makeRadio("RadioButton4", QStringLiteral("V/VGA"), "V", controlsGroup);
    m_audioModeButton = makeRadio("RadioButton5", QStringLiteral("AUDIO"), "A", controlsGroup);
    m_templateModeButton = makeRadio("RadioButton6", QStringLiteral("第三方协议【请在设置①修改】"),
                                     "H", controlsGroup);
    m_videoModeButton->setChecked(true);
    auto *savePlanButton = makeButton("Button2", QStringLiteral("保存方案"), controlsGroup);
    auto *loadPlanButton = makeButton("Button3", QStringLiteral("调用方案"), controlsGroup);

    m_planText = new PlanEdit(patrolGroup);
    m_planText->setObjectName(QStringLiteral("Memo1"));
    m_planText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_planText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Typed characters are judged one by one; composed text would slip past the filter.
    m_planText->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_planText->installEventFilter(this);
    m_planText->setPlainText(QStringLiteral("1,2>1\n3,4>2\n5,6>3\n7,8>4\n9,10>5\n11,12>6\n13,14>7\n"
                                            "15,16>8"));

    auto *grid = new QGridLayout(controlsGroup);
    grid->addWidget(intervalLabel, 0, 0);
    grid->addWidget(m_sleepTime, 0, 1);
    grid->addWidget(m_avModeButton, 0, 2);
    grid->addWidget(m_videoModeButton, 0, 3);
    grid->addWidget(m_audioModeButton, 0, 4);
    grid->addWidget(m_templateModeButton, 0, 5);
    grid->setColumnStretch(6, 1);
    grid->addWidget(m_runButton, 0, 7);
    grid->addWidget(savePlanButton, 0, 8);
    grid->addWidget(loadPlanButton, 0, 9);
    grid->addWidget(formatLabel, 1, 0, 1, 10);

    m_status = new QLabel(patrolGroup);
    m_status->setObjectName(QStringLiteral("PatrolStatus"));
    m_status->setVisible(false);

    auto *inner = new QVBoxLayout(patrolGroup);
    inner->addWidget(controlsGroup);
    inner->addWidget(m_planText, 1);
    inner->addWidget(m_status);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(patrolGroup);

    connect(m_runButton, &QPushButton::clicked, this, [this] { toggleRun(); });
    connect(savePlanButton, &QPushButton::clicked, this, [this] { savePlan(); });
    connect(loadPlanButton, &QPushButton::clicked, this, [this] { loadPlan(); });
    for (QRadioButton *radio :
         {m_avModeButton, m_videoModeButton, m_audioModeButton, m_templateModeButton}) {
        // A radio button checked by code runs the handler as a click does; a click on the
        // button that is already checked runs it too, and that toggles nothing.
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool checked) {
            if (checked)
                selectPatrolMode(radio);
        });
        connect(radio, &QRadioButton::clicked, this, [this, radio] { selectPatrolMode(radio); });
    }
    connect(m_templateModeButton, &QRadioButton::toggled, this,
            [this](bool checked) { m_ctx.live.patrolTemplate.store(checked); });
    connect(m_sleepTime, &QComboBox::editTextChanged, this,
            [this](const QString &text) { m_ctx.live.setSleepTimeText(Gbk::encode(text)); });
    connect(m_runner, &PatrolRunner::failed, this,
            [this](const QString &message) { patrolFailed(message); });
    connect(m_runner, &PatrolRunner::progressed, this,
            [this](int step, int line, int passes) { showProgress(step, line, passes); });

    m_ctx.live.patrolTemplate.store(m_templateModeButton->isChecked());
    m_ctx.live.setSleepTimeText(Gbk::encode(m_sleepTime->currentText()));
    m_ctx.live.patrolRunning.store(false);
}

PatrolPage::~PatrolPage()
{
    // A running pass sends through ctx.links: it ends here, while the links still exist.
    m_runner->stopAndWait();
}

void PatrolPage::restorePatrolMode()
{
    m_patrolMode = ProgramSettings(m_ctx.ConfigIni).patrolMode();
    checkModeButton(m_patrolMode);
}

void PatrolPage::checkModeButton(const QByteArray &mode)
{
    QRadioButton *radio = m_templateModeButton;
    if (mode == "V")
        radio = m_videoModeButton;
    else if (mode == "B")
        radio = m_avModeButton;
    else if (mode == "A")
        radio = m_audioModeButton;
    radio->setChecked(true);
}

void PatrolPage::selectPatrolMode(QRadioButton *button)
{
    m_patrolMode = button->property("hint").toString().toLatin1();
}

void PatrolPage::setRunning(bool running)
{
    m_runButton->setText(running ? RunningCaption : IdleCaption);
    m_ctx.live.patrolRunning.store(running);
    if (!running) {
        m_status->setVisible(false);
        m_runTable.reset();
    }
}

void PatrolPage::showProgress(int step, int line, int passesDone)
{
    // A pass still finishing its step after a stop goes on unseen.
    if (!m_ctx.live.patrolRunning.load())
        return;
    const QString planLine = m_runTable ? m_runTable->planLine(line) : QString();
    m_status->setText(QStringLiteral("巡检中：第%1步，第%2行 %3，已完成%4轮")
                          .arg(step)
                          .arg(line)
                          .arg(planLine)
                          .arg(passesDone));
    m_status->setVisible(true);
}

void PatrolPage::toggleRun()
{
    guarded(m_ctx.prompts, [&] {
        if (m_runButton->text() == IdleCaption) {
            startPatrol();
            return;
        }
        setRunning(false);
        m_planText->setEnabled(true);
        m_runner->stop();
    });
}

void PatrolPage::startPatrol()
{
    // The run shares the text with the plan edit (Memo1), which stays disabled while it runs.
    const PlanText plan = m_planText->plan();
    QString problem;
    runOffUiThread([&] { problem = PatrolPlan::problem(plan); });
    if (!problem.isEmpty()) {
        m_ctx.prompts.message(problem);
        return;
    }
    PatrolPlan::decimal(m_ctx.live.sleepTimeText());

    // A pass of the previous run may still be in its pause: it ends before this run begins.
    m_runner->stopAndWait();

    setRunning(true);
    try {
        // Compiled off the UI thread; the format errors are shown afterwards, in their order.
        const PatrolCompileInput input {plan, m_patrolMode, m_templateModeButton->isChecked()};
        std::shared_ptr<const PatrolTable> table;
        QStringList formatErrors;
        std::exception_ptr failure;
        try {
            runOffUiThread([&] {
                table = std::make_shared<const PatrolTable>(
                    CompilePatrolPlan(input, m_ctx.hd, m_ctx.sd,
                                      [&](const QString &error) { formatErrors << error; }));
                releaseFreedMemory();
            });
        } catch (...) {
            // The entries compiled before a line that is not a number had their say.
            failure = std::current_exception();
        }
        for (const QString &error : std::as_const(formatErrors))
            m_ctx.prompts.message(error);
        if (failure)
            std::rethrow_exception(failure);
        m_runTable = table;
        m_runner->start(table);
    } catch (...) {
        setRunning(false);
        throw;
    }
    m_planText->setEnabled(false);
}

void PatrolPage::patrolFailed(const QString &message)
{
    setRunning(false);
    m_planText->setEnabled(true);
    if (!message.isEmpty())
        m_ctx.prompts.error(message);
}

void PatrolPage::savePlan()
{
    guarded(m_ctx.prompts, [&] {
        ProgramSettings(m_ctx.ConfigIni).setPatrolInterval(Gbk::encode(m_sleepTime->currentText()));
        ProgramSettings(m_ctx.ConfigIni).setPatrolMode(m_patrolMode);
        const QString path = m_ctx.prompts.saveFile(planDialog());
        runOffUiThread(releaseFreedMemory);
        if (path.isEmpty())
            return;
        PatrolPlan::saveFile(path, m_planText->plan());
    });
}

void PatrolPage::loadPlan()
{
    guarded(m_ctx.prompts, [&] {
        m_sleepTime->setCurrentText(Gbk::decode(ProgramSettings(m_ctx.ConfigIni).patrolInterval()));
        m_patrolMode = ProgramSettings(m_ctx.ConfigIni).patrolMode();
        checkModeButton(m_patrolMode);
        const QString path = m_ctx.prompts.openFile(planDialog());
        if (path.isEmpty()) {
            runOffUiThread(releaseFreedMemory);
            return;
        }
        PlanText plan;
        runOffUiThread([&] {
            plan = PatrolPlan::loadFile(path);
            releaseFreedMemory();
        });
        m_planText->setPlan(plan);
    });
}

bool PatrolPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_planText && event->type() == QEvent::KeyPress
        && !acceptsPlanKey(*static_cast<const QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool PatrolPage::acceptsPlanKey(const QKeyEvent &key) const
{
    // Shortcuts (copy, paste, select all) are not typing: pasted text is not filtered. AltGr
    // arrives as Ctrl+Alt on some systems, and what it types is typing.
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if ((modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(modifiers & Qt::AltModifier))
        return true;
    // Keys that type only a control character (Backspace, Enter, Escape, Delete) or nothing
    // (arrows) edit the text. Everything else the edit would insert is judged, including
    // characters outside the basic plane and invisible format characters.
    for (const QChar c : key.text()) {
        if (c.category() != QChar::Other_Control && !PatrolPlan::isPlanCharacter(c))
            return false;
    }
    return true;
}
