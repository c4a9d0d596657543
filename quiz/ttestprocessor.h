#pragma once

#include "cloud/badge.h"
#include "cloud/badgeres.h"
#include "cloud/teaminfo.h"
#include "quiz/answerentry.h"
#include "quiz/quickquestionflow.h"
#include "roster/awardrequest.h"
#include "shell/featureservices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class TResultWindow;
class TTestStartWindow;

// The quick question ("课堂答题"): the view side of its QuickQuestionFlow, without a window of
// its own. It owns the start window and the current result window, turns the teacher's presses
// into calls on the flow and shows what the flow signals: the question started, collected and
// ended at the station, then, with the right answer the teacher picked, the teams' points, the
// upload through the result upload line (which keeps the answers until the platform has taken
// them) and the school's badge for the right answerers, which it asks the teacher about. Made
// for every use without parent; it deletes itself when its start window closes.
class TTestProcessor : public QObject
{
    Q_OBJECT
public:
    explicit TTestProcessor(const FeatureServices &services, QObject *parent = nullptr);
    ~TTestProcessor() override;

    // Places the start window and the result window under it at the right screen edge and shows
    // both.
    void showWindows();

    TTestStartWindow *startWindow() const { return mStartWindow; }
    TResultWindow *resultWindow() const { return mResultWindow; }
    const QuickQuestionFlow &flow() const { return mFlow; }
    QList<AnswerEntry> answers() const { return mFlow.answers(); }
    bool isRunning() const { return mFlow.isRunning(); }
    int questionType() const { return mFlow.type(); }
    // The id that the start frame of the current or last question carried; 0 before any start.
    int questionId() const { return mFlow.questionId(); }
    Badge rewardBadge() const { return mFlow.rewardBadge(); }
    BadgeRes rewardReason() const { return mFlow.rewardReason(); }
    QList<TeamInfo *> teams() const { return mTeams; }

Q_SIGNALS:
    void exit_test();

public Q_SLOTS:
    void onExit();
    void onResultWindowDestroyed();
    void onTestDestroyed();
    void onTestStart(int type);
    void onTestStop();
    void uploadAnswer(QString rightAnswer);
    void showGroupWindow();
    void onGetTeamCompeteResult(int code, QString msg, int request);
    void onAwardResult(AwardFlow::Outcome outcome, int code, const QString &msg, const QString &sentence);
    void onSessionInvalid();

private:
    TResultWindow *createResultWindow(int type);
    void adoptResultWindow(TResultWindow *window);
    void placeUnderStartWindow(TResultWindow *window);
    // The question has ended on this side: no more answers; the window shows what came.
    void showCollectedAnswers();
    // The platform took the answers: the window says so, and the right answerers are offered the
    // badge.
    void onUploaded(const QList<int> &rewardable);
    void uploadAndReward(const QString &rightAnswer);
    void reofferUpload();
    void offerBadge(const QList<int> &students);
    void deleteTeams();

    FeatureServices mServices;
    QPointer<TTestStartWindow> mStartWindow;
    QPointer<TResultWindow> mResultWindow;
    QuickQuestionFlow mFlow;
    QList<TeamInfo *> mTeams;

    // The number of the team points request the window waits for (0: none).
    int mTeamPointsRequest = 0;
    // The window that asked for the upload gets its button back on a failure.
    QPointer<TResultWindow> mUploadWindow;
    // Within uploadAnswer(): a failure's offer to retry waits until the window is done.
    bool mInUpload = false;
    bool mReofferWanted = false;
    // The award of the right answerers, from the teacher's Yes to the platform's result.
    AwardRequest mAward;
    bool mEnded = false;
};
