// Exam papers: the teacher's papers, one paper with its questions, and the answers a class gave to
// a paper in earlier lessons.
#include "cloud/examapi.h"

#include "cloud/examstore.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "cloud/questionbankstore.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QJsonArray>

ExamApi::ExamApi(PlatMgr &client)
    : mArea(std::make_unique<PlatformArea>(client, *this)), mExams(std::make_unique<ExamStore>()),
      mQuestionBank(std::make_unique<QuestionBankStore>())
{
}

ExamApi::~ExamApi() = default;

bool ExamApi::outcomeUncertain() const
{
    return mArea->outcomeUncertain();
}

void ExamApi::clearAtLogin()
{
    mExams->clear();
}

void ExamApi::clearAtLogout()
{
    mExams->clear();
    mQuestionBank->clear();
}

const QList<ExamPaperSummary> &ExamApi::examList() const
{
    return mExams->examList;
}

const ExamPaper &ExamApi::examDetail() const
{
    return mExams->examPaper;
}

const QList<ExamRecord> &ExamApi::examRecords() const
{
    return mExams->examRecords;
}

// ---- Paper list ---------------------------------------------------------------------------------

void ExamApi::get_exam_list()
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/exam/list.htm"));
    qDebug().noquote() << u;
    mArea->sendGet(u, &ExamApi::onGetExamListFinished);
}

void ExamApi::onGetExamListFinished(QReplyTimeout *guard)
{
    // A list that was read, whatever it held, replaces the previous one; a time-out keeps it.
    if (!guard->isTimeout())
        mExams->examList.clear();
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("exam list")}, &ExamApi::get_exam_list_result, &reply))
        return;
    const QJsonArray exams =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("exams")).toArray();
    qDebug().noquote().nospace() << "array count: " << exams.size();
    for (const QJsonValue &exam : exams) {
        const ExamPaperSummary summary = ExamPaperSummary::fromJson(exam.toObject());
        qDebug().noquote().nospace() << "exam name : " << summary.name;
        mExams->examList.append(summary);
    }
    Q_EMIT get_exam_list_result(ReplyCode::Success, QString());
}

// ---- Paper detail -------------------------------------------------------------------------------

void ExamApi::get_exam_detail(int examId)
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/exam/exam.htm"),
                                 {{QStringLiteral("id"), QString::number(examId)}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &ExamApi::onGetExamDetailFinished);
}

void ExamApi::onGetExamDetailFinished(QReplyTimeout *guard)
{
    if (!guard->isTimeout())
        mExams->examPaper.questions.clear();
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("exam detail")}, &ExamApi::get_exam_detail_result, &reply))
        return;
    const QJsonObject exam =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("exam")).toObject();
    mExams->examPaper = ExamPaper::fromJson(exam);
    qDebug().noquote().nospace() << "exam name: " << mExams->examPaper.name
                                 << " coursewareUrl: " << mExams->examPaper.coursewareUrl
                                 << " path: " << mExams->examPaper.coursewarePath
                                 << " name: " << mExams->examPaper.coursewareName;
    qDebug().noquote().nospace() << "startPage: " << mExams->examPaper.startPage;
    qDebug().noquote().nospace() << "array count: " << mExams->examPaper.questions.size();
    for (const ExamPaperQuestion &q : qAsConst(mExams->examPaper.questions)) {
        qDebug().noquote().nospace() << "question type: " << q.type << " typeName: " << q.typeName
                                     << " answer: " << q.answer << " fromPage: " << q.fromPage;
    }
    Q_EMIT get_exam_detail_result(ReplyCode::Success, QString());
}

// ---- Earlier answerings -------------------------------------------------------------------------

int ExamApi::get_exam_his_detail(int examId, int groupId)
{
    mExams->examRecords.clear();
    const int request = ++mRecordRequests;
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/exam/his/detail.htm"),
                                 {{QStringLiteral("examId"), QString::number(examId)},
                                  {QStringLiteral("groupId"), QString::number(groupId)}});
    qDebug().noquote() << u;
    mArea->sendGet(u, [this, examId, groupId, request](QReplyTimeout *guard) {
        onGetExamHisDetailFinished(guard, examId, groupId, request);
    });
    return request;
}

void ExamApi::onGetExamHisDetailFinished(QReplyTimeout *guard, int examId, int groupId, int request)
{
    mExams->examRecords.clear();
    PlatformArea::ReplyRules rules{QStringLiteral("exam his detail")};
    // A -2 here goes back to the caller like any other failure; it does not end the session.
    rules.checkSession = false;
    PlatformArea::Reply reply;
    const auto failed = [this, examId, groupId, request](int code, const QString &msg) {
        Q_EMIT get_exam_his_detail_result(code, msg, examId, groupId, request);
    };
    if (!mArea->takeReply(guard, rules, failed, &reply))
        return;
    qDebug().noquote().nospace() << "code: " << reply.code;
    const QJsonArray records =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("examRecords")).toArray();
    for (const QJsonValue &record : records)
        mExams->examRecords.append(
            ExamRecord::fromJson(record.toObject(), StudentAnswer::Source::PaperRecord));
    Q_EMIT get_exam_his_detail_result(ReplyCode::Success, QString(), examId, groupId, request);
}
