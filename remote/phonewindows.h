#pragma once

#include "quiz/answerstatistics.h"
#include "remote/phonewindowplacement.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class BadgeWindow;
class BaseWindow;
class GroupResultWindow2;
class QTimer;
class QWidget;
class ResultListWindow;
class ResultWindow;
class StudentData;
class TestStartWindow;

// The windows the phone's questions, results, team scores and badge awards open: five slots
// (question start, result, answer list, group start, team scores) that the phone's commands fill
// and empty, and the badge notice strip, kept once made. Emptying a slot fades its window out and
// forgets it at once; hiding keeps it in its slot for a later show-all. The windows stand in a
// column that starts from the hub's hidden floating button (the anchor), and those still in their
// slots go with this object.
class PhoneWindows : public QObject
{
    Q_OBJECT
public:
    PhoneWindows(StudentData &students, const QWidget &anchor, QObject *parent = nullptr);
    ~PhoneWindows() override;

    // The windows as the slots hold them now (null when empty).
    TestStartWindow *testStartWindow() const;
    ResultWindow *resultWindow() const;
    ResultListWindow *resultListWindow() const;
    TestStartWindow *groupStartWindow() const;
    GroupResultWindow2 *groupResultWindow() const;
    BadgeWindow *badgeWindow() const;

    // Shows or hides every window in a slot (the badge notices aside).
    void setAllVisible(bool visible);
    // Whether the team scores show; hidden, they still follow the phone's commands.
    void setShowTeam(bool show);

public Q_SLOTS:
    void onTestStart(QString type);
    void onTestReport(int respondents, int no);
    void onIqaResult(QString uploadTime, QString rightAnswer, QString studentAnswerInfo,
                     QString question_type, QString show_type, QString show_list);
    void onShowResultView(QString view);
    void showResultView(const QString &view);
    void onShowResultList(QString result);
    void onCloseResultList();
    void onIQA_exit();
    void onLeaveTest();
    void onShowExamination(QString filename, int question_id, QString question_type, int time);
    void onExamniationEnd(QString type);
    void onGroupInfo(QString teamInfos, QString type);
    void onGroupResult(int teamId, int rank, int totalScore, int currentScore, bool hasCompleted,
                       QString type);
    void onGroupExit();
    void onHideGroupInfo();
    void onExitInteractive();
    void onSetFullscreenMode(bool is_fullscreen);
    void onBadgeIssue(QString badgeId, QString bonuspoint, QString count, QString origin, QString remark,
                      QString resId, QString studentIds, QString title);

private:
    // The desktop's available size, where the phone's windows go.
    QRect availableArea() const;
    // Where the phone's windows stand on this screen, and one of them put there.
    PhoneWindowPlacement::Layout phoneLayout() const;
    static void place(BaseWindow *window, const QRect &area);
    int studentCount() const;

    StudentData &mStudents;
    const QWidget &mAnchor;
    // Guarded: a window the window system closes deletes itself and its slot empties.
    QPointer<TestStartWindow> mTestStartWindow;
    QPointer<ResultWindow> mResultWindow;
    QPointer<ResultListWindow> mResultListWindow;
    QPointer<TestStartWindow> mGroupStartWindow;
    QPointer<GroupResultWindow2> mGroupResultWindow;
    QPointer<BadgeWindow> mBadgeWindow;
    QTimer *mResultViewDelay = nullptr;
    QString mPendingResultView;
    QString mQuestionType;
    AnswerStatistics mAnswerStatistics;
    bool mShowTeam = true;
};
