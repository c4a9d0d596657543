#pragma once

class FeatureRegistry;
struct FeatureServices;
class QWidget;
class StudentMainWindow;
class TeamSeatManageTypeSelectDialog;

// Provides the teacher shell the roster windows it opens. main runs install() once, before the
// teacher panel is built.
class RosterFeatures
{
public:
    static void install(FeatureRegistry &registry);

    // The badge roster for the panel: `kept` restored when there is one, else a new roster in
    // badge mode with the panel's floating badge button as its minimise target, placed where the
    // panel puts it, shown, and the button hidden. A new roster works with `services`.
    static StudentMainWindow *openBadgeRoster(const FeatureServices &services, QWidget *button,
                                              StudentMainWindow *kept);

    // The team type choice of the current class, shown as a window of its own; null when it
    // closed at once (no class chosen).
    static TeamSeatManageTypeSelectDialog *openTeamSeatManage(const FeatureServices &services);
};
