#pragma once

#include "cloud/team.h"

#include <QList>

class QWidget;
class RosterPetPage;
class StudentMainWindow;
struct FeatureServices;

// What the roster asks of the badge windows of the rewards folder above it. The rewards folder
// implements it and provides it to the feature registry through its install function; while none
// is provided the roster logs and nothing opens.
//
// An opener lays its window over `panel` (the roster's inner panel) and connects it to the
// roster itself, so that the roster never names a rewards type. The windows work with the
// services they are given: the roster's own (StudentMainWindow::services()) where the roster is
// passed.
class RosterRewards
{
public:
    virtual ~RosterRewards() = default;

    // The badge picker for these students; its choice goes to StudentMainWindow::onBadgeSelected.
    virtual void openStudentBadgePicker(StudentMainWindow *roster, const QList<int> &students,
                                        QWidget *panel) = 0;
    // The badge picker in its form for whole teams; its choice goes to
    // StudentMainWindow::onBadgeSelected.
    virtual void openTeamBadgePicker(StudentMainWindow *roster, const QList<Team> &teams, QWidget *panel) = 0;
    // The badge issue history, a parentless window of `width` × `height` content pixels (the
    // roster's panel), unshown. Its back(bool) goes to StudentMainWindow::onBadgeDetailBack, its
    // minimise to onMiniClicked and its close to onCloseClicked; the roster places and shows it.
    virtual QWidget *openBadgeHistory(StudentMainWindow *roster, int width, int height) = 0;
    // The class's badge quota over the whole of `panel`, shown at once.
    virtual void openBadgeLimit(const FeatureServices &services, QWidget *panel) = 0;
    // What the numbers on the tiles mean, over the whole of `panel`, shown at once; `petMode`
    // explains the pet cards instead of the student tiles.
    virtual void openScoreHelp(const FeatureServices &services, bool petMode, QWidget *panel) = 0;
    // The pet rules sheet, a parentless window, shown at once (the bottom bar's "萌宠规则").
    virtual void openPetRules(const FeatureServices &services) = 0;
    // The pet page, made on `panel` and unshown, with its selection count, select-all and chosen
    // students wired to the roster's bottom bar and award, and its level-up wait to
    // StudentMainWindow::onWaitHideCelebrate. The roster keeps it for its life.
    virtual RosterPetPage *createPetPage(StudentMainWindow *roster, QWidget *panel) = 0;
};
