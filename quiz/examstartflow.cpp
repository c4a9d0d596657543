/*
 * Carries a question-bank test from the chosen paper to a paper and record ready to run. start()
 * asks for the questions or goes straight to the record request; detailArrived() and
 * recordArrived() move the start on, and mPending and mRecordRequest decide whether a reply still
 * counts.
 */
#include "quiz/examstartflow.h"

#include "cloud/examapi.h"
#include "foundation/classcontext.h"

#include <QDebug>

ExamStartFlow::ExamStartFlow(ExamApi &exams, const ClassContext &classContext)
    : mExams(exams), mClassContext(classContext)
{
}

// A paper that is gone and one without questions look alike to the callers, which test only for
// empty questions.
TikuExam ExamStartFlow::keptExam(const ExamApi &exams, int id)
{
    const QList<TikuExam> kept = exams.tikuExams();
    for (const TikuExam &exam : kept) {
        if (exam.id == id)
            return exam;
    }
    return TikuExam();
}

void ExamStartFlow::start(int examId)
{
    mExamId = examId;
    mPending = true;
    mFailure.clear();
    // Cleared so that a record reply to an earlier start no longer matches.
    mRecordRequest = 0;
    if (keptExam(mExams, examId).questions.isEmpty())
        mExams.get_tiku_exam_detail(examId);
    else
        mRecordRequest = mExams.get_tiku_exam_his_detail(examId, mClassContext.groupId());
}

ExamStartFlow::Step ExamStartFlow::fail(const QString &text)
{
    mPending = false;
    mFailure = text;
    return Step::Failed;
}

ExamStartFlow::Step ExamStartFlow::detailArrived(int code, const QString &msg)
{
    if (!mPending)
        return Step::Ignored;
    if (code != 0)
        return fail(QStringLiteral("获取试卷数据失败，") + msg);
    if (keptExam(mExams, mExamId).questions.isEmpty())
        return fail(QStringLiteral("启动测验失败，该试卷中无题目"));
    mRecordRequest = mExams.get_tiku_exam_his_detail(mExamId, mClassContext.groupId());
    return Step::Asked;
}

ExamStartFlow::Step ExamStartFlow::recordArrived(int code, const QString &msg, int request)
{
    // 0 is refused by itself because mRecordRequest is also 0 while the questions are still
    // awaited.
    if (!mPending || request == 0 || request != mRecordRequest)
        return Step::Ignored;
    mPending = false;
    if (code != 0)
        qWarning().nospace() << "get_tiku_exam_his_detail failed: " << code << " " << msg;
    // Looked up again, since the kept list may have changed while the record was on its way.
    mExam = keptExam(mExams, mExamId);
    if (mExam.questions.isEmpty())
        return fail(QStringLiteral("启动测验失败，该试卷中无题目"));
    const QList<ExamRecord> records = mExams.tikuExamRecords();
    mRecord = ExamRecord();
    if (!records.isEmpty())
        mRecord = records.first();
    else
        mRecord.examRecordId = -1;
    return Step::Ready;
}
