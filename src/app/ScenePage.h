#pragma once

#include "MatrixProfile.h"
#include "Scenes.h"

#include <QWidget>

struct AppContext;
class OperationProgress;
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
    // Where a recall shows its progress and can be stopped.
    void setProgress(OperationProgress *progress) { m_scenes.setProgress(progress); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SaveSceneClick(QPushButton *button);
    void SaveSceneVClick(QPushButton *button);
    void LoadSceneClick(QPushButton *button);
    void LoadSceneVClick(QPushButton *button);
    void layoutPanel(QGroupBox *panel, QGroupBox *left, QGroupBox *right);
    // Saves after asking once when the scene already holds routes.
    void saveScene(MatrixProfile::Kind kind, QPushButton *button);
    // The recall buttons of scenes that hold routes are drawn in bold, with the first routes
    // as their tool tip; the others look as they always did.
    void showStoredRoutes(QPushButton *recallButton);
    QPushButton *recallButtonFor(QPushButton *saveButton) const;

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
