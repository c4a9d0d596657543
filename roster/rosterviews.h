#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class GroupSelector;
class RosterPetPage;
class StudentMainWindow;
class StudentSelector;
class TeamSelector;

// The roster's views: the student grid and, in mode 0, the team tiles, the seat chart and the pet
// page made on first use. Which of them is on screen (the bottom bar switches), the title bar's
// centred label for it, and the bottom bar's selection buttons routed to the view on screen.
class RosterViews : public QObject
{
    Q_OBJECT
public:
    // The selectors are the roster's panel's; the team tiles and the seat chart are null in mode 1.
    RosterViews(StudentMainWindow &roster, StudentSelector *students, GroupSelector *groups,
                TeamSelector *seats);

    // Mode 0: the bottom bar's switches and counts and the views' picks, connected.
    void connectViews();

    // Null until the pet page was first shown.
    RosterPetPage *petPage() const;
    QWidget *petWidget() const { return mPetWidget; }
    bool petPageVisible() const;
    // The centred label of the student grid.
    QString studentsLabel() const;

public Q_SLOTS:
    void onTypeSwitched(int type);
    void onViewTypeSwitched(int viewType);
    void onMultiSelectMode(int type, bool enabled);
    void onSelectAll(int type, bool selected);
    void onBadgeIssue(int type);

private:
    // The centred label of the team tiles.
    QString teamsLabel(int teamCount) const;
    // Makes the pet page on first use; false when there is none to make.
    bool ensurePetPage();
    void showSeatChart();

    StudentMainWindow &mRoster;
    StudentSelector *mStudentSelector = nullptr;
    GroupSelector *mGroupSelector = nullptr;
    TeamSelector *mTeamSelector = nullptr;
    // The page is a child of the panel; the guard tells whether it is still there.
    RosterPetPage *mPetView = nullptr;
    QPointer<QWidget> mPetWidget;
};
