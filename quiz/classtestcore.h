#pragma once

#include "cloud/examrecord.h"
#include "cloud/examrecordquestion.h"
#include "quiz/examrunquestion.h"
#include "quiz/resultuploadline.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class ExamQuestionListBase;
class TExamFloatWindow;
class TExamStartWindow;
class QWidget;

// The run of a class test, shared by the paper test and the question-bank test: the control
// window, the question list and the floating indicator, the paper shown through the paper viewer
// and turned to each question, the station armed question by question with its countdown, one
// answer per student, each question's answers queued on the upload line when it ends, the choice
// to go on with an earlier unfinished answering, the result and badge windows afterwards, and
// the teardown when the control window goes.
//
// A subclass supplies the paper: it fills the questions, the record, the paper's path and the
// exam id, then calls openTestWindows(); it makes the two windows of its kind, names the upload
// route and opens its badge window.
//
// A station command that did not go out while a question runs counts as the station lost: the
// test closes with the lost-station box and the running question's answers are dropped (the
// station either never armed the question or still collects for it).
class ClassTestCore : public QObject
{
    Q_OBJECT
public:
    explicit ClassTestCore(QObject *parent = nullptr);
    ~ClassTestCore() override;

    // The test windows of the open test; null while none is open.
    TExamStartWindow *controlWindow() const { return mStartWindow; }
    ExamQuestionListBase *questionList() const { return mQuestionList; }
    TExamFloatWindow *floatWindow() const { return mFloatWindow; }
    // The paper viewer made for this test's papers; null while the viewer hook is unset.
    QObject *viewer() const { return mViewer; }

    const QList<ExamRunQuestion> &runQuestions() const { return mQuestions; }
    const ExamRecord &record() const { return mRecord; }
    const ExamRecordQuestion &currentAnswers() const { return mCurrentAnswers; }
    int currentIndex() const { return mCurrentIndex; }
    int rightCount() const { return mRightCount; }
    int wrongCount() const { return mWrongCount; }
    bool isRunning() const { return mRunning; }
    bool isPaused() const { return mPaused; }
    bool isTestOpen() const { return mTestOpen; }
    QString shownPaperPath() const { return mShownPaperPath; }

    // The class group id sent to the platform: the current class's id as a number, else 0.
    static int classGroupId();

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
    void onAnswerOne(const QString &card, const QString &answer, int time);
    void onQaFinish(int code, const QString &msg);
    void onAnswerTimeOut();
    void onConnectStateChanged(int state);
    void onUploadExamAnswerResult(int code, const QString &msg, int examRecordId);
    void onBadgeIssueClicked();
    void onMiniClicked();
    void onMaxiClicked();

protected:
    // Opens the windows of a new test over mQuestions, mRecord, mShownPaperPath and mExamId.
    void openTestWindows();
    // Closes the open test as its close icon does; the teardown runs now.
    void closeTest();

    virtual TExamStartWindow *makeControlWindow() = 0;
    virtual ExamQuestionListBase *makeQuestionList() = 0;
    virtual QString testTitle() const = 0;
    virtual ResultUploadLine::Route uploadRoute() const = 0;
    // The badge window of this paper and mRecord, unshown; null when there is none to open.
    virtual QWidget *makeBadgeWindow() = 0;
    // The test's windows are gone.
    virtual void testClosed() {}
    // Whether the answer to "继续上次测验?" (a QMessageBox::StandardButton) goes on with the
    // earlier record.
    virtual bool resumesOn(int button) const;

    QList<ExamRunQuestion> mQuestions;
    ExamRecord mRecord;
    QString mShownPaperPath;
    int mExamId = 0;

private:
    // Ends the open test and closes its windows; `controlWindowGone` when the control window is
    // being destroyed.
    void endTest(bool controlWindowGone);
    void startCurrent();
    void startOver();
    // Arms the station for the question's type; false when the start did not go out.
    bool armStation(const ExamRunQuestion &question);
    void stationLost();
    void endCurrent();
    void openAnswering();
    void recordCurrent();
    const ExamRunQuestion &current() const { return mQuestions.at(mCurrentIndex); }
    int rosterSize() const;
    void viewerPlay();
    void viewerExamination(int page);
    void viewerClose();

    QObject *mViewer = nullptr;
    QPointer<TExamStartWindow> mStartWindow;
    QPointer<ExamQuestionListBase> mQuestionList;
    QPointer<TExamFloatWindow> mFloatWindow;
    int mCurrentIndex = 0;
    ExamRecordQuestion mCurrentAnswers;
    int mRightCount = 0;
    int mWrongCount = 0;
    bool mFirstStart = true;
    bool mRunning = false;
    bool mPaused = false;
    bool mTestOpen = false;
    // The upload line's handle of the answering this test adds to.
    int mAnswering = 0;
    QList<QMetaObject::Connection> mStationLinks;
};
