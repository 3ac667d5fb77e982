/*
 * Builds the page's scene buttons and connects them to the stored scenes. Each button carries its
 * section name in the "hint" property, and a click passes that name through a handler to m_scenes
 * to save or recall it. Saving also refreshes the matching recall button, found by its object
 * name, so names and prefixes must stay in step. The panels exist from construction, while the
 * buttons come only with createSceneButtons(). Handlers run inside guarded(), which turns an
 * AppError into an error box or silence.
 */
#include "ScenePage.h"

#include "AppContext.h"
#include "Gbk.h"
#include "Guard.h"
#include "MatrixProfile.h"
#include "SceneSettings.h"

#include <QGroupBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>

#include <algorithm>

namespace {

QGroupBox *makeGroup(const char *name, const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Where a group's caption and frame leave room for the groups aligned inside it.
constexpr int CaptionHeight = 18;
constexpr int Frame = 2;

} // namespace

ScenePage::ScenePage(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_scenes(ctx)
{
    // Each panel is made before its groups, because they take it as their parent and are deleted
    // with it.
    m_sdPanel = makeGroup("grp1", QStringLiteral("AV/VGA/RGB矩阵 场景模式"), this);
    m_sdSaveGroup = makeGroup("grp3", QStringLiteral("场景保存"), m_sdPanel);
    m_sdRecallGroup = makeGroup("grp4", QStringLiteral("场景调用"), m_sdPanel);
    m_hdPanel = makeGroup("grp2", QStringLiteral("高清矩阵 场景模式"), this);
    m_hdSaveGroup = makeGroup("grp5", QStringLiteral("场景保存"), m_hdPanel);
    m_hdRecallGroup = makeGroup("grp6", QStringLiteral("场景调用"), m_hdPanel);
    // The SD panel stays out of sight for the whole run; its handlers work all the same.
    m_sdPanel->setVisible(false);
}

void ScenePage::createSceneButtons()
{
    if (m_buttonsMade)
        return;
    m_buttonsMade = true;

    struct Kind
    {
        const char *prefix;
        MatrixProfile::Kind profile;
        QGroupBox *group;
        void (ScenePage::*handler)(QPushButton *);
    };
    const Kind kinds[] = {
        {"Save", MatrixProfile::Kind::SD, m_sdSaveGroup, &ScenePage::saveSdScene},
        {"SaveV", MatrixProfile::Kind::HD, m_hdSaveGroup, &ScenePage::saveHdScene},
        {"Load", MatrixProfile::Kind::SD, m_sdRecallGroup, &ScenePage::recallSdScene},
        {"LoadV", MatrixProfile::Kind::HD, m_hdRecallGroup, &ScenePage::recallHdScene},
    };
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 5; ++j) {
            // Numbers run along the rows, 1 to 30: column i = 2 in row j = 3 gives 2 * 6 + 2 = 14,
            // placed at x 90, y 112.
            const int n = (j - 1) * 6 + i;
            for (const Kind &kind : kinds) {
                auto *button = new QPushButton(QStringLiteral("场景%1").arg(n), kind.group);
                button->setObjectName(QLatin1String(kind.prefix) + QString::number(n));
                // The save and recall buttons of one kind and number get the same section, so a
                // recall reads what the save wrote.
                button->setProperty("hint", SceneSettings::sceneName(kind.profile, n));
                button->setGeometry((i - 1) * 82 + 8, (j - 1) * 40 + 32, 80, 35);
                // Copied out because kind refers to a local array that is gone by the time a click
                // runs the lambda.
                const auto handler = kind.handler;
                connect(button, &QPushButton::clicked, this,
                        [this, button, handler] { (this->*handler)(button); });
                // A child added to a parent that is already on screen stays hidden until it is
                // shown explicitly.
                button->show();
            }
        }
    }
    for (QGroupBox *group : {m_sdRecallGroup, m_hdRecallGroup})
        for (QPushButton *button : group->findChildren<QPushButton *>())
            showStoredRoutes(button);
}

QPushButton *ScenePage::recallButtonFor(QPushButton *saveButton) const
{
    // "Save7" is recalled by "Load7", "SaveV7" by "LoadV7".
    QString name = saveButton->objectName();
    // Only the first four characters change, so every save prefix must begin with "Save"; the V
    // and the number carry over.
    name.replace(0, 4, QStringLiteral("Load"));
    return findChild<QPushButton *>(name);
}

void ScenePage::showStoredRoutes(QPushButton *recallButton)
{
    constexpr int Listed = 8;
    // One route more than is listed is asked for: a ninth is not shown but tells that the tip
    // needs its ellipsis.
    const QList<Scenes::Route> routes
        = m_scenes.storedRoutes(recallButton->property("hint").toString(), Listed + 1);
    // A button whose scene holds nothing keeps the font it inherits, as it always had.
    if (recallButton->font().bold() != !routes.isEmpty()) {
        QFont font = recallButton->font();
        font.setBold(!routes.isEmpty());
        recallButton->setFont(font);
    }
    QStringList listed;
    for (int k = 0; k < routes.size() && k < Listed; ++k)
        listed << QStringLiteral("%1←%2").arg(routes[k].output).arg(Gbk::decode(routes[k].entry));
    QString tip = listed.join(QStringLiteral(", "));
    if (routes.size() > Listed)
        tip += QStringLiteral(" …");
    recallButton->setToolTip(tip);
}

void ScenePage::saveScene(MatrixProfile::Kind kind, QPushButton *button)
{
    guarded(m_ctx.prompts, [&] {
        const QString section = button->property("hint").toString();
        if (m_scenes.holdsRoutes(section)
            && !m_ctx.prompts.yesNo(QStringLiteral("Vantrelo"),
                                    QStringLiteral("%1已保存过，是否覆盖？").arg(button->text())))
            return;
        // The look follows what is stored, also when a refused write ends the save half way.
        QPushButton *recall = recallButtonFor(button);
        // Set up only after the question, so answering no refreshes nothing, and before the save,
        // so that it also runs when save() throws.
        const auto refresh = qScopeGuard([this, recall] {
            if (recall)
                showStoredRoutes(recall);
        });
        m_scenes.save(kind, section);
    });
}

void ScenePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_sdPanel->setGeometry(0, 0, w, h / 2 - 1);
    // The SD panel sits at the top and the HD panel takes what is left; hidden, the SD panel
    // takes nothing.
    const int top = m_sdPanel->isVisibleTo(this) ? m_sdPanel->height() : 0;
    // At h = 600 the SD panel is 299 high; shown, it would leave 301 here, but hidden it leaves
    // all 600.
    m_hdPanel->setGeometry(0, top, w, h - top);
    // The groups are sized from their panel's current geometry, so this must follow both
    // setGeometry() calls.
    layoutPanel(m_sdPanel, m_sdSaveGroup, m_sdRecallGroup);
    layoutPanel(m_hdPanel, m_hdSaveGroup, m_hdRecallGroup);
}

void ScenePage::layoutPanel(QGroupBox *panel, QGroupBox *left, QGroupBox *right)
{
    // Clamped because a very small panel would give a negative height: 15 - 18 - 2 is -5.
    const int innerHeight = std::max(0, panel->height() - CaptionHeight - Frame);
    // At width 401 the left group gets 200 and the right one starts at 202 with 197, ending 2
    // short of the panel's edge.
    const int leftWidth = panel->width() / 2;
    left->setGeometry(Frame, CaptionHeight, leftWidth, innerHeight);
    right->setGeometry(Frame + leftWidth, CaptionHeight,
                       std::max(0, panel->width() - leftWidth - 2 * Frame), innerHeight);
}

void ScenePage::saveSdScene(QPushButton *button)
{
    saveScene(MatrixProfile::Kind::SD, button);
}

void ScenePage::saveHdScene(QPushButton *button)
{
    saveScene(MatrixProfile::Kind::HD, button);
}

void ScenePage::recallSdScene(QPushButton *button)
{
    guarded(m_ctx.prompts,
            [&] { m_scenes.recall(MatrixProfile::Kind::SD, button->property("hint").toString()); });
}

void ScenePage::recallHdScene(QPushButton *button)
{
    guarded(m_ctx.prompts,
            [&] { m_scenes.recall(MatrixProfile::Kind::HD, button->property("hint").toString()); });
}
