#include "activities/activitiesfeatures.h"

#include "activities/randomselector.h"
#include "activities/shakeselector.h"
#include "activities/tattencewindow.h"
#include "activities/tgroupcompete.h"
#include "activities/toolswindow.h"
#include "activities/toplistwindow.h"
#include "foundation/shadowwindow.h"
#include "roster/rosteractivities.h"
#include "shell/featurepanel.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"

namespace {

// The panel's roll call: students only, no reward buttons, in a frame window that the title bar
// drags. The panel places and shows it.
QWidget *openRollCallWindow(FeaturePanel &panel)
{
    auto *frame = new ShadowWindow(nullptr);
    frame->setObjectName(QStringLiteral("rollCallWindow"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    auto *selector = new RandomSelector(0, nullptr, false);
    frame->setContentWidget(selector);
    selector->setDraggable(true);
    QObject::connect(selector, &QObject::destroyed, frame, &QWidget::close);
    panel.whenAnotherFeatureOpens(frame, [frame] { frame->close(); });
    frame->resize(selector->width() + 20, selector->height() + 20);
    return frame;
}

// The panel keeps the menu, toggles and places it; a chosen tool hides the panel.
QWidget *createToolsMenu(FeaturePanel &panel)
{
    auto *tools = new ToolsWindow(nullptr);
    QObject::connect(tools, &ToolsWindow::tool_selected, panel.widget(), [&panel] { panel.makeWay(); });
    panel.whenAnotherFeatureOpens(tools, [tools] { tools->close(); });
    panel.whenPanelHides(tools, [tools] { tools->hide(); });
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
    QWidget *create(FeaturePanel &panel) override { return createToolsMenu(panel); }
};

FeatureEntry activityEntry(int id, const char *name, FeatureChecks checks, FeatureEntry::Placement placement,
                           std::function<QWidget *(FeaturePanel &panel)> open)
{
    FeatureEntry feature;
    feature.id = id;
    feature.name = QString::fromLatin1(name);
    feature.checks = checks;
    feature.placement = placement;
    feature.open = [open = std::move(open)](const FeatureContext &context) { return open(context.panel); };
    return feature;
}

class RosterClassroomActivities : public RosterActivities
{
public:
    QWidget *openTopList(const FeatureServices &, int board, int height,
                         std::function<void()> closed) override
    {
        return TopListWindow::openForRoster(board, height, std::move(closed));
    }
    QWidget *openRollCall(const FeatureServices &, int type, QWidget *panel,
                          std::function<void(QList<int>)> students,
                          std::function<void(QList<Team>)> teams) override
    {
        return openRosterRollCall(type, panel, std::move(students), std::move(teams));
    }
    QWidget *openShakePick(const FeatureServices &, QWidget *panel,
                           std::function<void(QList<int>)> students) override
    {
        return openRosterShakePick(panel, std::move(students));
    }
};

} // namespace

void ActivitiesFeatures::install(FeatureRegistry &registry)
{
    // Attendance and the group competition need the cards answering through the station.
    const FeatureChecks withCards = FeatureChecks().station().loggedIn().cards().exclusive();
    registry.add(activityEntry(FeatureId::kAttendance, "attendance", withCards,
                               FeatureEntry::Placement::RightHigh, [](FeaturePanel &panel) -> QWidget * {
                                   auto *window = new TAttenceWindow(nullptr);
                                   panel.whenAnotherFeatureOpens(window, [window] { window->close(); });
                                   return window;
                               }));
    registry.add(activityEntry(FeatureId::kGroupCompete, "group competition", withCards,
                               FeatureEntry::Placement::RightHigh, [](FeaturePanel &panel) -> QWidget * {
                                   auto *compete = new TGroupCompete(nullptr);
                                   panel.whenAnotherFeatureOpens(compete, [compete] { compete->close(); });
                                   panel.whenAllClose(compete, [compete] { compete->onCloseClicked(); });
                                   return compete;
                               }));
    // The roll call works from the local roster, so a configured class does without a login.
    registry.add(activityEntry(FeatureId::kRollCall, "random roll call",
                               FeatureChecks().loggedInOrConfiguredClass().students().exclusive(),
                               FeatureEntry::Placement::BottomRight, &openRollCallWindow));
    registry.provide<ToolsMenu>(std::make_unique<Tools>());
    registry.provide<RosterActivities>(std::make_unique<RosterClassroomActivities>());
}
