#pragma once

#include "cloud/classdataapi.h"
#include "cloud/team.h"
#include "foundation/cardselection.h"
#include "shell/featureservices.h"

#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>

struct Badge;
struct TeamCompeteResult;
struct TeamInfo;
class GroupItem;
class TouchScrollArea;

// The roster's team view: a row of team cards, one per team of the current class and team
// kind, scrolled sideways by dragging. A tap opens the member picker for that team; in
// multiple-selection mode taps check cards for an award to whole teams started from the
// roster's bottom bar. Whenever the lesson's team points arrive the cards show them and the
// team score panel of the quizzes gets the totals.
//
// Cards are built once and referred to by position: position p stands for the team at index p
// of ClassDataApi::current_team_data(), which is read again whenever positions turn into teams.
class GroupSelector : public QWidget
{
    Q_OBJECT
public:
    GroupSelector(const FeatureServices &services, QWidget *parent = nullptr);

    // Shows or hides the cards' check marks (hiding unchecks them) and empties the selection.
    void setMultiSelectMode(bool on);
    bool multiSelectMode() const { return mMultiSelect; }
    // Checks or unchecks every card and selects all or nothing; reports only the count.
    void selectAll(bool on);
    // teams_selected with the teams of the selection, in selection order.
    void emitSelectedTeams();
    // Flies the badge's picture from globalFrom onto every selected card.
    void playBadgeIssueAnimation(const Badge &badge, QPoint globalFrom);

    QList<GroupItem *> items() const { return mItems; }
    QList<int> selectedPositions() const { return mSelection.selected(); }

    // A team's points: the first entry with its id in the first result, else 0.
    static int teamBonusPoint(const QList<TeamCompeteResult> &results, int teamId);
    // The score panel's records for these teams and results (see showTeamPoints); the
    // caller owns them.
    static QList<TeamInfo *> buildTeamInfos(const QList<Team> &teams,
                                            const QList<TeamCompeteResult> &results);
    // The cards' points from the lesson's results, and the score panel's records with them.
    void showTeamPoints(const QList<TeamCompeteResult> &results);

Q_SIGNALS:
    void select_count_changed(int count);
    void all_selected(bool is_all_selected);
    // Relayed from the member picker: the team, the chosen student ids and whether all of them
    // were chosen.
    void students_selected(Team team, QList<int> student_list, bool is_all_selected);
    void teams_selected(QList<Team> team_list);

public Q_SLOTS:
    // Makes the teams with these ids the selection (for the award animation); check marks are
    // not changed and nothing is emitted.
    void onWillBadgeToTeams(const QList<Team> &teams);
    void onTeamMapped(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    FeatureServices mServices;
    bool mMultiSelect = false;
    QList<GroupItem *> mItems;
    CardSelection mSelection;

    TouchScrollArea *mScrollArea = nullptr;
    QWidget *mContent = nullptr;
};
