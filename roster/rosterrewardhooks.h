#pragma once

#include "cloud/team.h"

#include <QList>

#include <functional>

class QWidget;
class StudentMainWindow;

// The calls by which the roster reaches the badge windows of the rewards folder above it. Each
// starts empty; the rewards folder sets them through its install function, which main runs
// before the teacher panel is built. While one is empty the roster logs and nothing opens. Tests
// set them directly.
//
// An opener lays its window over `panel` (the roster's inner panel) and connects it to the
// roster itself, so that the roster never names a rewards type.
struct RosterRewardHooks
{
    // The badge picker for these students; its choice goes to StudentMainWindow::onBadgeSelected.
    inline static std::function<void(StudentMainWindow *roster, const QList<int> &students, QWidget *panel)>
        openStudentBadgePicker;
    // The badge picker in its form for whole teams; its choice goes to
    // StudentMainWindow::onBadgeSelected.
    inline static std::function<void(StudentMainWindow *roster, const QList<Team> &teams, QWidget *panel)>
        openTeamBadgePicker;
};
