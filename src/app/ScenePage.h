#pragma once

#include "MatrixProfile.h"
#include "Scenes.h"

#include <QWidget>

struct AppContext;
class OperationProgress;
class QGroupBox;
class QPushButton;

// Content of the tab "场景模式" (TabSheet4): the SD panel (grp1, hidden for the whole run) and
// the HD panel (grp2), each with a group of save buttons and a group of recall buttons (grp3
// and grp4, grp5 and grp6). The page fills its tab, so its own height stands for the tab's
// when the panels are laid out.
// A scene button's hint (its Save section) is kept in the dynamic property "hint" and is
// never shown as a tool tip.
class ScenePage final : public QWidget
{
    Q_OBJECT
public:
    explicit ScenePage(AppContext &ctx, QWidget *parent = nullptr);
    // The 120 scene buttons, made column by column, once: when the page is first chosen.
    void createSceneButtons();
    // Where a recall shows its progress and can be stopped.
    void setProgress(OperationProgress *progress) { m_scenes.setProgress(progress); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveSdScene(QPushButton *button);
    void saveHdScene(QPushButton *button);
    void recallSdScene(QPushButton *button);
    void recallHdScene(QPushButton *button);
    void layoutPanel(QGroupBox *panel, QGroupBox *left, QGroupBox *right);
    // Saves after asking once when the scene already holds routes.
    void saveScene(MatrixProfile::Kind kind, QPushButton *button);
    // The recall buttons of scenes that hold routes are drawn in bold, with the first routes
    // as their tool tip; the others look as they always did.
    void showStoredRoutes(QPushButton *recallButton);
    QPushButton *recallButtonFor(QPushButton *saveButton) const;

    AppContext &m_ctx;
    Scenes m_scenes;
    QGroupBox *m_sdPanel;
    QGroupBox *m_hdPanel;
    QGroupBox *m_sdSaveGroup;
    QGroupBox *m_sdRecallGroup;
    QGroupBox *m_hdSaveGroup;
    QGroupBox *m_hdRecallGroup;
    bool m_buttonsMade = false;
};
