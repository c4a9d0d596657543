#pragma once

#include "cloud/badge.h"
#include "cloud/badgeres.h"
#include "cloud/exampaperquestion.h"
#include "cloud/examrecordquestion.h"
#include "cloud/tikuquestion.h"
#include "foundation/shadowwindow.h"
#include "rewards/exambadgequalifier.h"
#include "roster/awardrequest.h"
#include "shell/featureservices.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// The small floating window a class test opens to reward the students who did well: it finds
// who scored at least so many points, or answered at least so many questions right, names them,
// and opens the badge picker for exactly those students; the chosen badge goes to all of them
// in one award.
//
// The window closes once the platform has made the award. A refused award leaves it open with
// the reason, for another try; the end of the session closes it. It deletes itself when closed.
class TExamBadgeIssueWindow : public QWidget
{
    Q_OBJECT
public:
    // After a test from an exam paper (mode 0). The award goes through `services`.
    TExamBadgeIssueWindow(const FeatureServices &services, QList<ExamPaperQuestion> questions,
                          QList<ExamRecordQuestion> answers, QWidget *parent);
    // After a test from the question bank (mode 1).
    TExamBadgeIssueWindow(const FeatureServices &services, QList<TikuQuestion> questions,
                          QList<ExamRecordQuestion> answers, QWidget *parent);
    ~TExamBadgeIssueWindow() override;

    int mode() const { return mMode; }
    // The students who qualify now, in ascending order of id.
    QList<int> qualifying() const { return mQualifying; }
    bool awardPending() const { return mAward.pending(); }
    // The picker's window while it is open.
    ShadowWindow *pickerWindow() const { return mPickerWindow; }

public Q_SLOTS:
    void onSelectBadge();
    void onBadgeSelected(Badge badge, BadgeRes res, QPoint ptSrc, int badgeCount);
    void onByPointChecked(bool checked);
    void onMinPointChanged(int value);
    void onByCountChecked(bool checked);
    void onMinCountChanged(int value);

private:
    TExamBadgeIssueWindow(const FeatureServices &services, int mode,
                          const QList<ExamBadgeQualifier::Question> &questions,
                          const QList<ExamRecordQuestion> &answers, QWidget *parent);
    void buildLayout();
    void recompute();
    void onBadgeIssueResult(AwardFlow::Outcome outcome, int code, const QString &msg,
                            const QString &sentence);
    void onLogout();

    FeatureServices mServices;
    int mMode;
    ExamBadgeQualifier mQualifier;
    QList<int> mQualifying;
    AwardRequest mAward;
    QPointer<ShadowWindow> mPickerWindow;
};
