#pragma once

#include "cloud/badge.h"
#include "cloud/badgeres.h"
#include "rewards/badgechoice.h"
#include "rewards/badgedetailcontrols.h"

#include <QPoint>
#include <QWidget>

class BadgeApi;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The last step of choosing a badge, shown just below the badge picker: how many badges each
// recipient gets, the points each is worth within the reason's bounds, and a remark. "颁发"
// hands the choice on through badge_selected and closes the step; "保存至常用项" keeps the
// badge, reason, points and remark in the teacher's frequently used list.
class BadgeDetailSelector : public QWidget
{
    Q_OBJECT
public:
    // inUsedList hides the save button from the start: the pair is already among the frequent
    // ones (the picker passes true for a pick from its frequently used page). The frequently
    // used list is `badges`'.
    BadgeDetailSelector(BadgeApi &badges, const Badge &badge, const BadgeRes &res, QWidget *parent,
                        bool inUsedList);

    int count() const { return mChoice.count(); }
    int points() const { return mChoice.points(); }
    // The remark as it would be sent: trimmed.
    QString remark() const;

Q_SIGNALS:
    // res carries the chosen points and the trimmed remark; ptSrc is the global centre of
    // "颁发", where the flying badges start; badgeCount is per recipient.
    void badge_selected(Badge badge, BadgeRes res, QPoint ptSrc, int badgeCount);
    void used_bdage_updated();

public Q_SLOTS:
    void onSaveUsedClicked();
    void onIssueClicked();
    void onSubCount();
    void onAddCount();
    void onSubPoint();
    void onAddPoint();
    void onEditRemarkChanged();

private:
    void buildUi();
    void refreshCount();
    void refreshPoints();
    // The save button shows only while the list lacks this exact choice.
    void updateSaveButton();

    BadgeApi &mBadges;
    Badge mBadge;
    BadgeRes mRes;
    BadgeChoice mChoice;

    BadgeDetailControls::Stepper mCount;
    BadgeDetailControls::Stepper mPoints;
    QPushButton *mSaveUsed = nullptr;
    QPushButton *mIssue = nullptr;
    QLabel *mTitle = nullptr;
    QPlainTextEdit *mRemark = nullptr;
};
