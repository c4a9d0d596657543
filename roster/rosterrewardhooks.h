#pragma once

#include "cloud/team.h"

#include <QList>

#include <functional>

class QWidget;
class RosterPetPage;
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

    // The badge issue history, a parentless window of `width` × `height` content pixels (the
    // roster's panel), unshown. Its back(bool) goes to StudentMainWindow::onBadgeDetailBack, its
    // minimise to onMiniClicked and its close to onCloseClicked; the roster places and shows it.
    inline static std::function<QWidget *(StudentMainWindow *roster, int width, int height)> openBadgeHistory;
    // The class's badge quota over the whole of `panel`, shown at once.
    inline static std::function<void(QWidget *panel)> openBadgeLimit;
    // What the numbers on the tiles mean, over the whole of `panel`, shown at once; `petMode`
    // explains the pet cards instead of the student tiles.
    inline static std::function<void(bool petMode, QWidget *panel)> openScoreHelp;
    // The pet rules sheet, a parentless window, shown at once (the bottom bar's "萌宠规则").
    inline static std::function<void()> openPetRules;
    // The pet page, made on `panel` and unshown, with its selection count, select-all and chosen
    // students wired to the roster's bottom bar and award, and its level-up wait to
    // StudentMainWindow::onWaitHideCelebrate. The roster keeps it for its life.
    inline static std::function<RosterPetPage *(StudentMainWindow *roster, QWidget *panel)> createPetPage;
};
