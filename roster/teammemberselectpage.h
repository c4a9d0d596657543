#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

class QPushButton;
class StudentData;
class StudentDisplayWidget;
class TeamMemberDisplayWidget;
struct SeatGroup;
struct StudentDisplayItem;

// The wizard's member step: the teams are filled one after another. The seat block of the team
// being filled stands on the left, the class roster on the right with filter buttons for gender
// and name initial; tapping a student seats the student at the team's first free desk, tapping a
// member takes the member off again. finished(true) tells the wizard that every student sits.
class TeamMemberSelectPage : public QWidget
{
    Q_OBJECT
public:
    // Pixel sizes.
    // The students to seat are those of `roster`, which outlives the page.
    TeamMemberSelectPage(const StudentData &roster, int width, int height, QWidget *parent = nullptr);

    // No filter, and every filter button up.
    void resetFilters();
    // Nobody is seated and no team is shown; the complete flag stays as it was.
    void clearSelection();
    // Marks the students already seated in the teams.
    void setSelectedStudents(const QList<int> &sids);
    // The team is not owned.
    void showTeam(SeatGroup *team, int teamCount);

    SeatGroup *currentTeam() const { return mCurrentTeam; }
    int teamCount() const { return mTeamCount; }
    bool isComplete() const { return mComplete; }
    TeamMemberDisplayWidget *seatBlock() const { return mSeatBlock; }
    StudentDisplayWidget *grid() const { return mGrid; }
    // In the order of the grid's initials.
    const QList<QPushButton *> &initialButtons() const { return mInitialButtons; }

Q_SIGNALS:
    void finished(bool complete);

public Q_SLOTS:
    void onStudentSelected(StudentDisplayItem *item, QRect rect);
    void onPinyinMapped(QString head_py);
    void onMaleChecked(bool checked);
    void onFemaleChecked(bool checked);
    void onUncheckStudent(int sid);

private:
    const StudentData &mRoster;
    void flyPhoto(const StudentDisplayItem *item, const QRect &cell, const QRect &target);

    SeatGroup *mCurrentTeam = nullptr;
    int mTeamCount = 0;
    TeamMemberDisplayWidget *mSeatBlock = nullptr;
    StudentDisplayWidget *mGrid = nullptr;
    QList<QPushButton *> mInitialButtons;
    int mWidth = 0;
    int mHeight = 0;
    bool mComplete = false;
};
