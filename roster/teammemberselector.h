#pragma once

#include "cloud/team.h"
#include "foundation/maskwidget.h"

#include <QList>

class StudentData;
class StudentItem;

// The member picker laid over the roster when the teacher taps a team: the team's members who
// are in the roster as student cards, all checked at first, a "全选" box and the award button.
// Awarding reports the team, the chosen ids and whether all were chosen, then closes; closing
// any other way reports nothing. Deletes itself when closed.
class TeamMemberSelector : public MaskWidget
{
    Q_OBJECT
public:
    // Members missing from `roster` get no card.
    TeamMemberSelector(const StudentData &roster, const Team &team, QWidget *parent = nullptr);

    // The award button's caption and state for count checked cards.
    void updateIssueButton(int count);

    QList<StudentItem *> items() const { return mItems; }
    QList<int> selectedPositions() const { return mSelected; }
    QList<TeamMember> members() const { return mMembers; }

Q_SIGNALS:
    void students_selected(Team team, QList<int> student_list, bool is_all_selected);

public Q_SLOTS:
    void onMemberMapped(int index);
    void onSelectAllClicked(bool checked);
    void onBadgeIssue();

private:
    QList<StudentItem *> mItems;
    QList<int> mSelected;
    Team mTeam;
    // The members who got a card, in the cards' order.
    QList<TeamMember> mMembers;
};
