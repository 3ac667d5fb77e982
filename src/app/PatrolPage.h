#pragma once

#include <QByteArray>
#include <QWidget>

#include <memory>

struct AppContext;
class DigitKeyFilter;
class PatrolRunner;
class PlanEdit;
struct PatrolTable;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;

// Content of TabSheet3 "通道巡检". A mode radio button's hint (its mode letter) is kept in
// the dynamic property "hint". The caption of BtnGoon is the run flag; it, RadioButton6 and
// the text of SleepTime are published to ctx.live whenever they change, for the worker.
class PatrolPage final : public QWidget
{
    Q_OBJECT
public:
    explicit PatrolPage(AppContext &ctx, QWidget *parent = nullptr);
    // Ends a running patrol and waits for its pass (in an event loop): destroy the page
    // before ctx.links.
    ~PatrolPage() override;
    // At start-up: checks the radio button of the stored patrol mode.
    void restorePatrolMode();

    QByteArray patrolMode() const { return m_patrolMode; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleRun();
    void selectPatrolMode(QRadioButton *button);
    void savePlan();
    void loadPlan();
    // False for a typed character the plan text does not take.
    bool acceptsPlanKey(const QKeyEvent &key) const;

    void startPatrol();
    void setRunning(bool running);
    void checkModeButton(const QByteArray &mode);
    void patrolFailed(const QString &message);
    void showProgress(int step, int line, int passesDone);

    AppContext &m_ctx;
    PatrolRunner *m_runner;
    DigitKeyFilter *m_digitFilter;
    QByteArray m_patrolMode = "V";

    QComboBox *m_sleepTime;
    QPushButton *m_runButton;
    QRadioButton *m_avModeButton;
    QRadioButton *m_videoModeButton;
    QRadioButton *m_audioModeButton;
    QRadioButton *m_templateModeButton;
    PlanEdit *m_planText;
    // Where a running patrol is; hidden while none runs.
    QLabel *m_status;
    std::shared_ptr<const PatrolTable> m_runTable; // the running patrol's, for its progress
};
