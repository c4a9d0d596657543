#pragma once

#include "cloud/examrecord.h"
#include "cloud/tikuexam.h"

#include <QString>

class ClassContext;
class ExamApi;

// Starting a class test on a paper of the question bank, without a screen: the paper's questions
// are fetched when the list did not bring them, then the class's earlier answering of it. The
// paper list sends nothing itself: it calls start() and hands each reply of the cloud client to
// the flow, which says what the reply means for the start. Replies that no start of this flow
// asked for (another window's) mean nothing.
class ExamStartFlow
{
public:
    ExamStartFlow(ExamApi &exams, const ClassContext &classContext);

    // Asks for what the paper still needs: its questions, or the class's record when the list
    // brought them already.
    void start(int examId);
    bool isPending() const { return mPending; }

    enum class Step {
        Ignored, // no start waits for this reply
        Asked,   // the next request went out
        Ready,   // exam() and record() are the test to run
        Failed   // the start is over; failure() says why
    };
    Step detailArrived(int code, const QString &msg);
    // A failed record request starts the test afresh (record id -1). `request` is the reply's
    // request number: the records of another caller's request (another paper, another class)
    // mean nothing here.
    Step recordArrived(int code, const QString &msg, int request);

    TikuExam exam() const { return mExam; }
    ExamRecord record() const { return mRecord; }
    QString failure() const { return mFailure; }

private:
    // The paper with the id in the cloud client's kept list; id 0 and no questions when it is gone.
    static TikuExam keptExam(const ExamApi &exams, int id);

    Step fail(const QString &text);

    ExamApi &mExams;
    const ClassContext &mClassContext;
    int mExamId = -1;
    // The number of the record request this start waits for (0: none).
    int mRecordRequest = 0;
    bool mPending = false;
    TikuExam mExam;
    ExamRecord mRecord;
    QString mFailure;
};
