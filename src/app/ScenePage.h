#pragma once

#include <QWidget>

struct AppContext;

// Content of TabSheet4 "场景模式": grp1 (hidden) with grp3/grp4, grp2 with grp5/grp6.
class ScenePage final : public QWidget
{
    Q_OBJECT
public:
    explicit ScenePage(AppContext &ctx, QWidget *parent = nullptr);
    // Start-up step 4: the 120 scene buttons, made column by column.
    void createSceneButtons();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AppContext &m_ctx;
};
