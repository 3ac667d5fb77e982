#pragma once

#include <QWidget>

struct AppContext;

// Content of TabSheet3 "通道巡检".
class PatrolPage final : public QWidget
{
    Q_OBJECT
public:
    explicit PatrolPage(AppContext &ctx, QWidget *parent = nullptr);
    ~PatrolPage() override;
    // Start-up step 11: checks the radio button of the stored patrol mode.
    void restorePatrolMode();

private:
    AppContext &m_ctx;
};
