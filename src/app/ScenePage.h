#pragma once

#include "MatrixProfile.h"
#include "Scenes.h"

#include <QWidget>

struct AppContext;
class QGroupBox;
class QPushButton;

// Content of TabSheet4 "场景模式": grp1 (hidden) with grp3/grp4, grp2 with grp5/grp6.
// The page fills its tab, so its own height stands for the tab's in the resize rule.
// A scene button's hint (its Save section) is kept in the dynamic property "hint" and is
// never shown as a tool tip.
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
    void SaveSceneClick(QPushButton *button);
    void SaveSceneVClick(QPushButton *button);
    void LoadSceneClick(QPushButton *button);
    void LoadSceneVClick(QPushButton *button);
    void layoutPanel(QGroupBox *panel, QGroupBox *left, QGroupBox *right);

    AppContext &m_ctx;
    Scenes m_scenes;
    QGroupBox *m_grp1;
    QGroupBox *m_grp2;
    QGroupBox *m_grp3;
    QGroupBox *m_grp4;
    QGroupBox *m_grp5;
    QGroupBox *m_grp6;
    bool m_buttonsMade = false;
};
