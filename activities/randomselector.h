#pragma once

#include "cloud/team.h"
#include "foundation/maskwidget.h"
#include "shell/featureservices.h"

#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class PickedStudentGrid;
class QTimer;
class SoundEffect;
class StudentItem;

// The random roll call: picks 1 to 10 students (never more than the class has) or one team of
// the current class with a short roll, a 150 ms tick that flashes a candidate and plays a tick
// sound; the candidate of the last tick is the (first) pick. With rewards the picks are handed
// on through students_selected or teams_selected, and the selector closes. Closing deletes it.
//
// Mode 0 picks students; any other mode picks a team, and mode 2 starts rolling at once.
class RandomSelector : public MaskWidget
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 150;
    static constexpr int kStudentColumns = 5;

    RandomSelector(const FeatureServices &services, int mode, QWidget *parent, bool badgeEnabled);
    ~RandomSelector() override;

    // Lets the title bar move the window it sits in.
    void setDraggable(bool draggable);

    int count() const { return mCount; }
    bool isRolling() const;
    int tickCount() const { return mTickCount; }
    int tickLimit() const { return mTickLimit; }
    QList<int> selectedIds() const;
    QList<int> pickedIds() const;
    QList<Team> pickedTeams() const { return mPickedTeams; }
    QList<StudentItem *> resultItems() const;

Q_SIGNALS:
    void students_selected(QList<int> student_list);
    void teams_selected(QList<Team> team_list);

public Q_SLOTS:
    void onSubClicked();
    void onAddClicked();
    void onStartSelectStudent();
    void onReselectStudent();
    void onSelectStudentBadgeIssue();
    void onReselectGroup();
    void onSelectGroupBadgeIssue();
    void onTimerout();
    void onSelectAllClicked(bool checked);
    void onStudentMapped(int sid);

private:
    void buildTitleBar();
    void buildCountPage();
    void buildRollPage();
    void buildResultPage();
    void buildTeamPage();
    QWidget *newPage(const QString &name);
    QPushButton *newButton(const QString &text, const QString &name, QWidget *page, const QRect &designRect);
    QLabel *newLabel(const QString &name, QWidget *page, const QRect &designRect, int fontPx);
    void startTeamRoll();
    void studentTick();
    void teamTick();
    void showPicks();
    QString badgeWord() const;

    FeatureServices mServices;
    QWidget *mCountPage = nullptr;
    QWidget *mRollPage = nullptr;
    QWidget *mResultPage = nullptr;
    QWidget *mTeamPage = nullptr;
    int mMode = 0;
    bool mBadgeEnabled = false;
    int mMaxCount = 10;
    int mCount = 1;
    QLabel *mCountLabel = nullptr;
    QTimer *mTimer = nullptr;
    int mTickCount = 0;
    int mTickLimit = 0;
    QList<Team> mPickedTeams;
    SoundEffect *mSound = nullptr;
    QString mButtonStyle;
    // The picked students, ticked or not (the last roll's picks also when it picked one only).
    PickedStudentGrid *mGrid = nullptr;
};
