#include "activities/activitiesfeatures.h"

#include "activities/randomselector.h"
#include "activities/shakeselector.h"
#include "activities/tattencewindow.h"
#include "activities/tgroupcompete.h"
#include "activities/toolswindow.h"
#include "activities/toplistwindow.h"
#include "foundation/shadowwindow.h"
#include "roster/rosteractivities.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/tmainwindow.h"

namespace {

// The panel's roll call: students only, no reward buttons, in a frame window that the title bar
// drags. The panel places and shows it.
QWidget *openRollCallWindow(TMainWindow *panel)
{
    auto *frame = new ShadowWindow(nullptr);
    frame->setObjectName(QStringLiteral("rollCallWindow"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    auto *selector = new RandomSelector(0, nullptr, false);
    frame->setContentWidget(selector);
    selector->setDraggable(true);
    QObject::connect(selector, &QObject::destroyed, frame, &QWidget::close);
    QObject::connect(panel, &TMainWindow::close_old_win, frame, &QWidget::close);
    frame->resize(selector->width() + 20, selector->height() + 20);
    return frame;
}

// The panel keeps the menu, toggles and places it; a chosen tool hides the panel.
QWidget *createToolsMenu(TMainWindow *panel)
{
    auto *tools = new ToolsWindow(nullptr);
    QObject::connect(tools, &ToolsWindow::tool_selected, panel, &TMainWindow::onHide);
    QObject::connect(panel, &TMainWindow::close_old_win, tools, &QWidget::close);
    QObject::connect(panel, &TMainWindow::hide_main, tools, &QWidget::hide);
    return tools;
}

// The roster's roll call with its award buttons, over the whole panel.
QWidget *openRosterRollCall(int type, QWidget *panel, std::function<void(QList<int>)> students,
                            std::function<void(QList<Team>)> teams)
{
    auto *selector = new RandomSelector(type, panel, true);
    QObject::connect(selector, &RandomSelector::students_selected, panel, std::move(students));
    QObject::connect(selector, &RandomSelector::teams_selected, panel, std::move(teams));
    selector->setGeometry(0, 0, panel->width(), panel->height());
    selector->showAnimation();
    return selector;
}

QWidget *openRosterShakePick(QWidget *panel, std::function<void(QList<int>)> students)
{
    auto *selector = new ShakeSelector(panel);
    QObject::connect(selector, &ShakeSelector::students_selected, panel, std::move(students));
    selector->setGeometry(0, 0, panel->width(), panel->height());
    selector->showAnimation();
    return selector;
}

class Tools : public ToolsMenu
{
public:
    QWidget *create(TMainWindow &panel) override { return createToolsMenu(&panel); }
};

FeatureEntry activityEntry(int id, FeatureChecks checks, FeatureEntry::Placement placement,
                           std::function<QWidget *(TMainWindow *panel)> open)
{
    FeatureEntry feature;
    feature.id = id;
    feature.checks = checks;
    feature.placement = placement;
    feature.open = [open = std::move(open)](const FeatureContext &context) { return open(&context.panel); };
    return feature;
}

class RosterClassroomActivities : public RosterActivities
{
public:
    QWidget *openTopList(int board, int height, std::function<void()> closed) override
    {
        return TopListWindow::openForRoster(board, height, std::move(closed));
    }
    QWidget *openRollCall(int type, QWidget *panel, std::function<void(QList<int>)> students,
                          std::function<void(QList<Team>)> teams) override
    {
        return openRosterRollCall(type, panel, std::move(students), std::move(teams));
    }
    QWidget *openShakePick(QWidget *panel, std::function<void(QList<int>)> students) override
    {
        return openRosterShakePick(panel, std::move(students));
    }
};

} // namespace

void ActivitiesFeatures::install(FeatureRegistry &registry)
{
    // Attendance and the group competition need the cards answering through the station.
    const FeatureChecks withCards = FeatureChecks().station().loggedIn().cards().exclusive();
    registry.add(activityEntry(FeatureId::kAttendance, withCards, FeatureEntry::Placement::RightHigh,
                               [](TMainWindow *panel) -> QWidget * {
                                   auto *window = new TAttenceWindow(nullptr);
                                   QObject::connect(panel, &TMainWindow::close_old_win, window,
                                                    &QWidget::close);
                                   return window;
                               }));
    registry.add(activityEntry(
        FeatureId::kGroupCompete, withCards, FeatureEntry::Placement::RightHigh,
        [](TMainWindow *panel) -> QWidget * {
            auto *compete = new TGroupCompete(nullptr);
            QObject::connect(panel, &TMainWindow::close_old_win, compete, &QWidget::close);
            QObject::connect(panel, &TMainWindow::close_all, compete, &TGroupCompete::onCloseClicked);
            return compete;
        }));
    // The roll call works from the local roster, so a configured class does without a login.
    registry.add(activityEntry(FeatureId::kRollCall,
                               FeatureChecks().loggedInOrConfiguredClass().students().exclusive(),
                               FeatureEntry::Placement::BottomRight, &openRollCallWindow));
    registry.provide<ToolsMenu>(std::make_unique<Tools>());
    registry.provide<RosterActivities>(std::make_unique<RosterClassroomActivities>());
}
