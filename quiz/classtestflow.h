#pragma once

#include "cloud/examrecord.h"
#include "cloud/examrecordquestion.h"
#include "cloud/resultuploadline.h"
#include "quiz/examrunquestion.h"
#include "station/stationround.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

class ClassContext;
class R2208Comunicator;
class StudentData;

// The run of a class test without its windows: the paper's questions and the class's record of
// them, the station armed question by question by the question's type, one answer per student
// (a later answer replaces the earlier one and the right/wrong counts follow), each question's
// answers queued on the upload line when it ends and kept in the record (a question run again
// replaces its entry), the station's finish report moving the run on, and the record id the
// platform gives the answering. While a test is open the flow hears the station's answers, its
// finish report and its link itself, and the upload line's outcomes always, and signals what
// they did. ClassTestCore turns the teacher's presses into calls and shows the run in its
// windows: every step returns or signals what the windows have to show, and the boxes are the
// core's.
//
// A start or end command that did not go out while a question runs counts as the station lost:
// the run stops at once and the step says so; the view closes the test.
class ClassTestFlow : public QObject
{
    Q_OBJECT
public:
    // What a start press or the station's finish report did to the run.
    struct Step
    {
        enum Kind {
            None,        // nothing changed: no open test, or no question running
            Started,     // question `index` is current, the station armed for it
            StationLost, // question `index` is current, but its start did not go out
            Failed,      // the station reported a failure: the run stopped
            Done,        // the last question finished: the run is over
        };
        Kind kind = None;
        int index = -1;
        // A new answering from the first question: the record was emptied.
        bool restarted = false;
        // The question before paused the test: the countdown waits for the teacher.
        bool paused = false;
    };

    // What ending the running question did.
    struct End
    {
        enum Kind {
            NotRunning,  // no question runs
            NoCards,     // nothing was put to the cards: the question finishes now
            StationLost, // the end command did not go out
            NoAnswers,   // ended; nobody answered, so nothing is uploaded or recorded
            Queued,      // ended; the answers are queued for upload and in the record
        };
        Kind kind = NotRunning;
        // The queued answers, right and wrong.
        int right = 0;
        int wrong = 0;
    };

    // NotRunning: no question of this test is on the cards, or another feature's question has
    // replaced it on the station.
    enum class Intake { Taken, NotOpen, NotRunning, UnknownCard };

    // The test runs for the class in `classContext`, which it marks running while it is open.
    ClassTestFlow(R2208Comunicator &station, const StudentData &roster, ClassContext &classContext,
                  ResultUploadLine &line, QObject *parent = nullptr);
    // A flow that goes while its test is open frees the class.
    ~ClassTestFlow() override;

    // The paper to run: its questions, the class's earlier record of it and the exam id the
    // uploads name.
    void load(const QList<ExamRunQuestion> &questions, const ExamRecord &record, int examId);
    // Opens a test over the loaded paper, its answers going up on `route`: nothing runs yet, and
    // the next start is the first.
    void open(ResultUploadLine::Route route);
    // Closes the open test: the class is free and the station stops collecting. False when no
    // test was open.
    bool close();

    // Makes question `index` the current one; false, changing nothing, when no test is open or
    // there is no such question.
    bool select(int index);
    // The recorded answers of question `index`, null while it has none in the record.
    const ExamRecordQuestion *recorded(int index) const;

    // Whether the first start offers to go on with the earlier record: it has a record id and
    // leaves questions unanswered.
    bool offersResume() const;
    // The start press while no question runs. The first start goes on with the earlier record
    // when `resume` is set and it offers to (from the first question the cards answer that it
    // has not recorded), else starts over with a new answering. A later start runs the current
    // question again while it has no answers, else the next one; after the last it starts over.
    Step start(bool resume);
    // The start press while a question runs: pauses or goes on; true when now paused.
    bool togglePause();

    // One card's answer to the current question, as the station reports it (heard by the flow
    // itself while the test is open).
    Intake take(const QString &card, const QString &answer, int time);
    // Ends the running question: the station stops collecting, the answers are queued on the
    // upload line (the last question's with lastRecordData 1) and recorded. `pressed`: the
    // teacher's next press, which also ends a pause; otherwise the countdown ran out.
    End end(bool pressed);
    // The running question finished (the station's finish report, heard by the flow itself, or a
    // question the cards do not answer that the teacher ended): the next question is armed
    // (paused when the question before pauses the test), or the run is done, or it failed with
    // the station's code.
    Step finish(int code, const QString &msg);

    // The station's link state changed (heard by the flow itself while the test is open); true
    // when it went down under a running question: the run stopped, and the view closes the test.
    bool connectStateChanged(int state);
    // The station is lost: the run stops at once, so nothing that comes meanwhile moves it on.
    void loseStation()
    {
        mRound.stop();
        mRunning = false;
    }

    // An upload outcome of the line (heard by the flow itself); true when it is this test's
    // answering (code 0 takes the record id the platform gave).
    bool uploadResult(int answering, int code, const QString &msg, int examRecordId);

    const QList<ExamRunQuestion> &questions() const { return mQuestions; }
    const ExamRecord &record() const { return mRecord; }
    const ExamRecordQuestion &currentAnswers() const { return mCurrentAnswers; }
    const ExamRunQuestion &current() const { return mQuestions.at(mCurrentIndex); }
    int currentIndex() const { return mCurrentIndex; }
    int rightCount() const { return mRightCount; }
    int wrongCount() const { return mWrongCount; }
    // The roster's students, and those of them that have not answered the current question.
    int classSize() const;
    int unanswered() const;
    bool isRunning() const { return mRunning; }
    bool isPaused() const { return mPaused; }
    bool isTestOpen() const { return mTestOpen; }
    int examId() const { return mExamId; }
    ResultUploadLine::Route route() const { return mRoute; }
    // The upload line's handle of the answering this test adds to; 0 before the first start.
    int answering() const { return mAnswering; }

Q_SIGNALS:
    // A card's answer to the current question was taken: the counts changed.
    void answer_taken();
    // The station's finish report moved the run: `step` says how, `msg` is the station's failure
    // message.
    void finished(const ClassTestFlow::Step &step, const QString &msg);
    // The station's link went down under a running question: the run stopped.
    void station_lost();

private:
    void onAnswer(const QString &card, const QString &answer, int time);
    void onFinish(int code, const QString &msg);
    void onConnectState(int state);
    void startOver(Step *step);
    void openAnswering();
    // The current question starts: no answers yet, the class busy, the station armed.
    void startCurrent(Step *step);
    // Arms the station for the current question; a start that did not go out loses the station.
    void armCurrent(Step *step);
    // Arms the station for the question's type; false when the start did not go out.
    bool armStation(const ExamRunQuestion &question);
    void clearAnswers();
    void recordCurrent();
    // The record's entry for the question of this record id, -1 when it has none.
    int recordEntryOf(int recordId) const;

    ClassContext &mClassContext;
    ResultUploadLine &mLine;
    StationRound mRound;

    QList<ExamRunQuestion> mQuestions;
    ExamRecord mRecord;
    int mExamId = 0;
    ResultUploadLine::Route mRoute = ResultUploadLine::Paper;
    int mCurrentIndex = 0;
    ExamRecordQuestion mCurrentAnswers;
    int mRightCount = 0;
    int mWrongCount = 0;
    bool mFirstStart = true;
    // From the first question's start until the last finished, the run failed or the test closed:
    // an update waits for it (between questions too), not for a test only open.
    ActiveRuns::Running mRunning;
    bool mPaused = false;
    bool mTestOpen = false;
    int mAnswering = 0;
    // The teacher, class and lesson of the current run, stamped when it started.
    int mTeacher = 0;
    int mGroupId = 0;
    int mLesson = -1;
};

Q_DECLARE_METATYPE(ClassTestFlow::Step)
