#pragma once

#include "quiz/classtestflow.h"
#include "shell/featureservices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ExamQuestionListBase;
class TExamFloatWindow;
class TExamStartWindow;
class PaperShow;
class QWidget;

// The windows of a class test, shared by the paper test and the question-bank test: the control
// window, the question list and the floating indicator, the paper shown through the paper viewer
// and turned to each question, the choice to go on with an earlier unfinished answering, the
// result and badge windows afterwards, and the teardown when the control window goes. The run
// itself (the station armed question by question, one answer per student, each question's
// answers queued on the upload line when it ends) is its ClassTestFlow's, which hears the
// station and the upload line itself; this class turns the teacher's presses into calls on it and
// shows what each step did and what the flow signals.
//
// A subclass supplies the paper: it loads the questions, the record and the exam id with
// setPaper(), then calls openTestWindows(); it makes the two windows of its kind, names the upload
// route and opens its badge window.
//
// A station command that did not go out while a question runs counts as the station lost: the
// test closes with the lost-station box and the running question's answers are dropped (the
// station either never armed the question or still collects for it).
class ClassTestCore : public QObject
{
    Q_OBJECT
public:
    explicit ClassTestCore(const FeatureServices &services, QObject *parent = nullptr);
    ~ClassTestCore() override;

    // The test windows of the open test; null while none is open.
    TExamStartWindow *controlWindow() const { return mStartWindow; }
    ExamQuestionListBase *questionList() const { return mQuestionList; }
    TExamFloatWindow *floatWindow() const { return mFloatWindow; }
    // The paper viewer made for this test's papers; null while the viewer hook is unset.
    PaperShow *viewer() const { return mViewer.get(); }

    const ClassTestFlow &flow() const { return mFlow; }
    const QList<ExamRunQuestion> &runQuestions() const { return mFlow.questions(); }
    const ExamRecord &record() const { return mFlow.record(); }
    const ExamRecordQuestion &currentAnswers() const { return mFlow.currentAnswers(); }
    int currentIndex() const { return mFlow.currentIndex(); }
    int rightCount() const { return mFlow.rightCount(); }
    int wrongCount() const { return mFlow.wrongCount(); }
    bool isRunning() const { return mFlow.isRunning(); }
    bool isPaused() const { return mFlow.isPaused(); }
    bool isTestOpen() const { return mFlow.isTestOpen(); }
    QString shownPaperPath() const { return mShownPaperPath; }

Q_SIGNALS:
    // A result window is about to open: the earlier result and analysis windows close.
    void show_result_window();
    // The test closes: its badge windows close.
    void close_all();

public Q_SLOTS:
    void onQuestionSelected(int index);
    void onOperate();
    void onNext();
    void onViewResult();
    void onAnswerTimeOut();
    void onBadgeIssueClicked();
    void onMiniClicked();
    void onMaxiClicked();

protected:
    FeatureServices mServices;

    // The paper the next test runs: its questions, the class's earlier record of it, the exam id
    // its uploads name and what the paper viewer shows.
    void setPaper(const QList<ExamRunQuestion> &questions, const ExamRecord &record, int examId,
                  const QString &shownPaperPath);
    // Opens the windows of a new test over the paper set last.
    void openTestWindows();
    // Closes the open test as its close icon does; the teardown runs now.
    void closeTest();

    virtual TExamStartWindow *makeControlWindow() = 0;
    virtual ExamQuestionListBase *makeQuestionList() = 0;
    virtual QString testTitle() const = 0;
    virtual ResultUploadLine::Route uploadRoute() const = 0;
    // The badge window of this paper and record(), unshown; null when there is none to open.
    virtual QWidget *makeBadgeWindow() = 0;
    // The test's windows are gone.
    virtual void testClosed() {}
    // Whether the answer to "继续上次测验?" (a QMessageBox::StandardButton) goes on with the
    // earlier record.
    virtual bool resumesOn(int button) const;

private:
    // Ends the open test and closes its windows; `controlWindowGone` when the control window is
    // being destroyed.
    void endTest(bool controlWindowGone);
    // Shows question `index` as the current one: its time, type and answers so far, the paper
    // turned to it.
    void showQuestion(int index);
    // Shows what a start press or a finish report did, with `msg` the station's failure message.
    void showStep(const ClassTestFlow::Step &step, const QString &msg = QString());
    // Shows the current question's counts after a card's answer.
    void showAnswerCounts();
    void stationLost();
    // Another teacher logged in while the test is open: its answers so far stay the opening
    // teacher's (sent in that teacher's session), and the test ends, saying so.
    void onLogin(int code);
    void endCurrent(bool pressed);
    void viewerPlay();
    void viewerExamination(int page);
    void viewerClose();

    ClassTestFlow mFlow;
    QString mShownPaperPath;
    std::unique_ptr<PaperShow> mViewer;
    QPointer<TExamStartWindow> mStartWindow;
    QPointer<ExamQuestionListBase> mQuestionList;
    QPointer<TExamFloatWindow> mFloatWindow;
    // The teacher whose session opened the test.
    int mOpenTeacher = 0;
};
