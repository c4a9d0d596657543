#pragma once

class QWidget;
class TMainWindow;
class StudentMainWindow;

// Hands the teacher shell the roster windows it opens, through the shell's hooks. main runs
// install() once, before the teacher panel is built.
class RosterHooks
{
public:
    static void install();

    // The badge roster for the panel: `kept` restored when there is one, else a new roster in
    // badge mode with the panel's floating badge button as its minimise target, placed where the
    // panel puts it, shown, and the button hidden.
    static StudentMainWindow *openBadgeRoster(TMainWindow *panel, QWidget *kept);
};
