#pragma once

#include "cloud/badge.h"
#include "foundation/maskwidget.h"
#include "rewards/badgechoice.h"
#include "rewards/badgedetailcontrols.h"

#include <QList>
#include <QString>

class BadgeApi;
class QPlainTextEdit;
class QPushButton;

// Changes the points and the remark of an award (or of several, or of a whole batch) in the
// badge history. The points step one at a time within the bounds of the award's reason, or
// within 0..20 (-20..0 for a negative award) when the reason is no longer in the school's list;
// "保存" refuses points outside them. The remark keeps to 64 characters and goes out trimmed.
// A release outside the white panel closes it without an answer. Deletes itself when closed.
class BadgeDetailModifyWidget : public MaskWidget
{
    Q_OBJECT
public:
    // remark and bonuspoint: the award's; resId: its reason, whose bounds apply, looked up in the
    // school's badges as `badges` lists them.
    BadgeDetailModifyWidget(const BadgeApi &badges, const QString &remark, int bonuspoint, int resId,
                            QWidget *parent);

    int points() const { return mChoice.points(); }
    int minimum() const { return mChoice.minPoints(); }
    int maximum() const { return mChoice.maxPoints(); }

    // The points an award may be changed to: those of the first reason with the id in the
    // badges (in list order), else 0..20 for awards of 0 points and more and -20..0 below.
    static BadgeChoice pointRange(int bonuspoint, int resId, const QList<Badge> &badges);

Q_SIGNALS:
    void badge_detail_modified(int bonuspoint, QString remark);

public Q_SLOTS:
    void onIssueClicked();
    void onSubPoint();
    void onAddPoint();
    void onEditRemarkChanged();

private:
    void buildUi();
    void refreshPoints();

    BadgeChoice mChoice;
    BadgeDetailControls::Stepper mPoints;
    QPushButton *mIssue = nullptr;
    QPlainTextEdit *mRemark = nullptr;
};
