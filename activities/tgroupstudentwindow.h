#pragma once

#include "cloud/badge.h"
#include "cloud/badgeres.h"
#include "foundation/shadowwindow.h"
#include "foundation/student.h"
#include "roster/awardrequest.h"
#include "shell/featureservices.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class ProgressDialog;
class QCheckBox;
class QPushButton;
class StudentItem;

// The students of the group competition who finished a task first for their team ("完成任务")
// or won a buzzer contest ("抢答成功"), as tiles that all start selected, and one button that
// awards them a badge together. The window closes once the platform has taken the award; a
// refused award leaves it open with the reason, for another try. It deletes itself when closed.
class TGroupStudentWindow : public ShadowWindow
{
    Q_OBJECT
public:
    // mode 1: a buzzer contest's winner; any other mode: a task contest's finishers.
    TGroupStudentWindow(const FeatureServices &services, QList<Student> students, int mode, QWidget *parent);
    ~TGroupStudentWindow() override;

    QList<Student> students() const { return mStudents; }
    int mode() const { return mMode; }
    QList<StudentItem *> items() const { return mItems; }
    // Indexes into students(), in the order they were selected.
    QList<int> selected() const { return mSelected; }
    bool awardPending() const { return mAward.pending(); }

public Q_SLOTS:
    void onMemberMapped(int index);
    void onSelectAllClicked(bool checked);
    void onBadgeIssue();
    void onBadgeSelected(Badge badge, BadgeRes res, QPoint ptSrc, int badgeCount);

private:
    void buildLayout();
    void updateIssueButton(int count);
    void onBadgeIssueResult(AwardFlow::Outcome outcome, int code, const QString &msg,
                            const QString &sentence);

    FeatureServices mServices;
    QList<Student> mStudents;
    int mMode;
    QList<StudentItem *> mItems;
    QList<int> mSelected;

    QCheckBox *mSelectAll = nullptr;
    QPushButton *mIssueButton = nullptr;
    // Whether an award of this window waits for the platform, and what is said once it is made.
    AwardRequest mAward;
};
