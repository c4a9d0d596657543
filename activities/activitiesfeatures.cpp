/*
 * Registers attendance, the group competition and the random roll call as panel features, and
 * provides the tools menu and the roster's activities through two interface objects. install()
 * creates only entries and those two objects; a window is built when an entry's open function or
 * an interface method is called. Panel features take their panel and services from the feature
 * context, are built without a parent and tie their closing to events of the panel. The roster's
 * two pickers are instead children of the widget they cover and report back through callbacks.
 */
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
QWidget *openRollCallWindow(FeaturePanel &panel, const FeatureServices &services)
{
    auto *frame = new ShadowWindow(nullptr);
    frame->setObjectName(QStringLiteral("rollCallWindow"));
    // The frame has no parent that would delete it, so closing it is what frees it.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    auto *selector = new RandomSelector(services, 0, nullptr, false);
    frame->setContentWidget(selector);
    selector->setDraggable(true);
    // Once the selector is destroyed the frame closes as well, so no empty frame stays on screen.
    QObject::connect(selector, &QObject::destroyed, frame, &QWidget::close);
    panel.whenAnotherFeatureOpens(frame, [frame] { frame->close(); });
    // Leaves 20 pixels beyond the selector in each direction: a 400 by 300 selector gets a 420 by
    // 320 frame.
    frame->resize(selector->width() + 20, selector->height() + 20);
    return frame;
}

// The panel keeps the menu, toggles and places it; a chosen tool hides the panel.
QWidget *createToolsMenu(FeaturePanel &panel, const FeatureServices &services)
{
    auto *tools = new ToolsWindow(services, nullptr);
    // The panel's widget is the context object, so Qt drops this connection when that widget is
    // destroyed. The lambda holds the panel itself by reference.
    QObject::connect(tools, &ToolsWindow::tool_selected, panel.widget(), [&panel] { panel.makeWay(); });
    panel.whenAnotherFeatureOpens(tools, [tools] { tools->close(); });
    // The two events differ on purpose: a feature that opens closes the menu, while a panel that
    // hides only hides it.
    panel.whenPanelHides(tools, [tools] { tools->hide(); });
    return tools;
}

// The roster's roll call with its award buttons, over the whole panel.
QWidget *openRosterRollCall(const FeatureServices &services, int type, QWidget *panel,
                            std::function<void(QList<int>)> students, std::function<void(QList<Team>)> teams)
{
    auto *selector = new RandomSelector(services, type, panel, true);
    // The callbacks move into the connections with the panel as context object, so neither is
    // called after the panel is destroyed.
    QObject::connect(selector, &RandomSelector::students_selected, panel, std::move(students));
    QObject::connect(selector, &RandomSelector::teams_selected, panel, std::move(teams));
    // The selector is a child of the panel, so 0, 0 is the panel's own top left corner. The size
    // is read once, at opening.
    selector->setGeometry(0, 0, panel->width(), panel->height());
    selector->showAnimation();
    return selector;
}

// Works like the roll call over the panel, but reports students only, so it takes neither a type
// nor a callback for teams.
QWidget *openRosterShakePick(const FeatureServices &services, QWidget *panel,
                             std::function<void(QList<int>)> students)
{
    auto *selector = new ShakeSelector(services, panel);
    QObject::connect(selector, &ShakeSelector::students_selected, panel, std::move(students));
    selector->setGeometry(0, 0, panel->width(), panel->height());
    selector->showAnimation();
    return selector;
}

// Lets the shell get the tools menu through the ToolsMenu interface, without knowing the window
// behind it.
class Tools : public ToolsMenu
{
public:
    QWidget *create(FeaturePanel &panel, const FeatureServices &services) override
    {
        return createToolsMenu(panel, services);
    }
};

// Builds the entry shared by the features below. The name is read as Latin-1, so names passed here
// must stay within that character set.
FeatureEntry
activityEntry(int id, const char *name, FeatureChecks checks, FeatureEntry::Placement placement,
              std::function<QWidget *(FeaturePanel &panel, const FeatureServices &services)> open)
{
    FeatureEntry feature;
    feature.id = id;
    feature.name = QString::fromLatin1(name);
    feature.checks = checks;
    feature.placement = placement;
    // The open function is moved into the lambda, so the entry keeps its own copy and stays usable
    // after this call returns. The lambda unpacks the context into the two arguments that the
    // window functions take.
    feature.open = [open = std::move(open)](const FeatureContext &context) {
        return open(context.panel, context.services);
    };
    return feature;
}

// Gives the roster its activities through an interface. The callbacks are taken by value and moved
// on at each step, down to the connection or window that uses them.
class RosterClassroomActivities : public RosterActivities
{
public:
    QWidget *openTopList(const FeatureServices &services, int board, int height,
                         std::function<void()> closed) override
    {
        return TopListWindow::openForRoster(services, board, height, std::move(closed));
    }
    QWidget *openRollCall(const FeatureServices &services, int type, QWidget *panel,
                          std::function<void(QList<int>)> students,
                          std::function<void(QList<Team>)> teams) override
    {
        return openRosterRollCall(services, type, panel, std::move(students), std::move(teams));
    }
    QWidget *openShakePick(const FeatureServices &services, QWidget *panel,
                           std::function<void(QList<int>)> students) override
    {
        return openRosterShakePick(services, panel, std::move(students));
    }
};

} // namespace

void ActivitiesFeatures::install(FeatureRegistry &registry)
{
    // Attendance and the group competition need the cards answering through the station.
    const FeatureChecks withCards = FeatureChecks().station().loggedIn().cards().exclusive();
    registry.add(activityEntry(FeatureId::kAttendance, "attendance", withCards,
                               FeatureEntry::Placement::RightHigh,
                               [](FeaturePanel &panel, const FeatureServices &services) -> QWidget * {
                                   auto *window = new TAttenceWindow(services, nullptr);
                                   panel.whenAnotherFeatureOpens(window, [window] { window->close(); });
                                   return window;
                               }));
    registry.add(activityEntry(FeatureId::kGroupCompete, "group competition", withCards,
                               FeatureEntry::Placement::RightHigh,
                               [](FeaturePanel &panel, const FeatureServices &services) -> QWidget * {
                                   auto *compete = new TGroupCompete(services, nullptr);
                                   panel.whenAnotherFeatureOpens(compete, [compete] { compete->close(); });
                                   // Closing everything goes through onCloseClicked(), not through
                                   // the plain close() used when another feature opens.
                                   panel.whenAllClose(compete, [compete] { compete->onCloseClicked(); });
                                   return compete;
                               }));
    // The roll call works from the local roster, so a configured class does without a login.
    registry.add(activityEntry(FeatureId::kRollCall, "random roll call",
                               FeatureChecks().loggedInOrConfiguredClass().students().exclusive(),
                               FeatureEntry::Placement::BottomRight, &openRollCallWindow));
    // The registry receives both objects as unique pointers, so their ownership passes to it here.
    registry.provide<ToolsMenu>(std::make_unique<Tools>());
    registry.provide<RosterActivities>(std::make_unique<RosterClassroomActivities>());
}
