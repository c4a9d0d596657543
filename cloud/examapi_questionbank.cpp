// Question bank: the filter vocabulary, the textbooks of a subject and level, one page of exams
// matching a filter, the questions of one exam and a class's earlier answerings of it.
#include "cloud/examapi.h"

#include "cloud/platformarea.h"
#include "cloud/questionbankstore.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QJsonArray>

const QList<TikuOption> &ExamApi::tikuSubjects() const
{
    return mQuestionBank->subjects;
}

const QList<TikuOption> &ExamApi::tikuLevels() const
{
    return mQuestionBank->levels;
}

const QList<TikuOption> &ExamApi::tikuTags() const
{
    return mQuestionBank->tags;
}

const UserTextbook &ExamApi::userTextbook() const
{
    return mQuestionBank->userTextbook;
}

const QList<TikuTextbook> &ExamApi::tikuTextbooks() const
{
    return mQuestionBank->textbooks;
}

const QList<TikuExam> &ExamApi::tikuExams() const
{
    return mQuestionBank->exams;
}

const QList<ExamRecord> &ExamApi::tikuExamRecords() const
{
    return mQuestionBank->examRecords;
}

// ---- Filter vocabulary --------------------------------------------------------------------------

void ExamApi::get_tiku_basicinfo()
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/tiku/basicinfo.htm"));
    qDebug().noquote() << u;
    mArea->sendGet(u, &ExamApi::onGetTikuBasicInfo);
}

void ExamApi::onGetTikuBasicInfo(QReplyTimeout *guard)
{
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("query subjects")}, &ExamApi::get_tiku_basicinfo_result,
                          &reply))
        return;
    const QJsonObject datas = reply.object.value(QLatin1String("datas")).toObject();
    const auto options = [&datas](const char *list, const QString &nameKey) {
        QList<TikuOption> out;
        for (const QJsonValue &v : datas.value(QLatin1String(list)).toArray())
            out.append(TikuOption::fromJson(v.toObject(), nameKey));
        return out;
    };
    mQuestionBank->subjects = options("subjects", QStringLiteral("subject"));
    mQuestionBank->levels = options("levels", QStringLiteral("level"));
    mQuestionBank->tags = options("tags", QStringLiteral("name"));
    mQuestionBank->userTextbook =
        UserTextbook::fromJson(datas.value(QLatin1String("userTextbookInfo")).toObject());
    Q_EMIT get_tiku_basicinfo_result(ReplyCode::Success, QString());
}

// ---- Textbooks ----------------------------------------------------------------------------------

void ExamApi::get_tiku_textbooks(int subjectId, int levelId)
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/tiku/textbooks.htm"),
                                 {{QStringLiteral("subjectId"), QString::number(subjectId)},
                                  {QStringLiteral("levelId"), QString::number(levelId)}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &ExamApi::onGetTikuTextbooks);
}

void ExamApi::onGetTikuTextbooks(QReplyTimeout *guard)
{
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("query textbooks")}, &ExamApi::get_tiku_textbooks_result,
                          &reply))
        return;
    qDebug() << "textbook get begin";
    mQuestionBank->textbooks.clear();
    for (const QJsonValue &v : reply.object.value(QLatin1String("datas")).toArray())
        mQuestionBank->textbooks.append(TikuTextbook::fromJson(v.toObject()));
    qDebug() << "textbook get end";
    Q_EMIT get_tiku_textbooks_result(ReplyCode::Success, QString());
}

// ---- Exams --------------------------------------------------------------------------------------

void ExamApi::get_tiku_exam_list(int page, int pageSize, int type, int subjectId, int levelId, int textbookId,
                                 int unitId, int tagId)
{
    PlatformParams query{
        {QStringLiteral("page"), QString::number(page)},
        {QStringLiteral("pageSize"), QString::number(pageSize)},
    };
    const QList<QPair<const char *, int>> filters{
        {"type", type},     {"subjectId", subjectId}, {"levelId", levelId}, {"textbookId", textbookId},
        {"unitId", unitId}, {"tagId", tagId},
    };
    for (const auto &f : filters) {
        if (f.second >= 0)
            query.append({QLatin1String(f.first), QString::number(f.second)});
    }
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/tiku/exam/list.htm"), query);
    qDebug().noquote() << u;
    mArea->sendGet(u, &ExamApi::onGetTikuExamList);
}

void ExamApi::onGetTikuExamList(QReplyTimeout *guard)
{
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QString()}, &ExamApi::get_tiku_exam_list_result, &reply))
        return;
    mQuestionBank->exams.clear();
    for (const QJsonValue &v : reply.object.value(QLatin1String("datas")).toArray()) {
        const TikuExam exam = TikuExam::fromJson(v.toObject());
        qDebug().noquote().nospace() << "exam name : " << exam.title;
        mQuestionBank->exams.append(exam);
    }
    Q_EMIT get_tiku_exam_list_result(ReplyCode::Success, QString());
}

void ExamApi::get_tiku_exam_detail(int examId)
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/tiku/exam/detail.htm"),
                                 {{QStringLiteral("examId"), QString::number(examId)}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &ExamApi::onGetTikuExamDetail);
}

void ExamApi::onGetTikuExamDetail(QReplyTimeout *guard)
{
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QString()}, &ExamApi::get_tiku_exam_detail_result, &reply))
        return;
    const QJsonObject datas = reply.object.value(QLatin1String("datas")).toObject();
    const int examId = jsonWholeInt(datas.value(QLatin1String("id")));
    const QList<TikuQuestion> questions =
        TikuQuestion::listFromDetail(datas.value(QLatin1String("questionDetail")).toArray());
    // The questions belong to an exam of the current list; an exam no longer listed (a newer
    // list replaced it) has nowhere to keep them.
    for (TikuExam &exam : mQuestionBank->exams) {
        if (exam.id == examId) {
            exam.questions = questions;
            break;
        }
    }
    Q_EMIT get_tiku_exam_detail_result(ReplyCode::Success, QString());
}

// ---- Earlier answerings -------------------------------------------------------------------------

int ExamApi::get_tiku_exam_his_detail(int examId, int groupId)
{
    mQuestionBank->examRecords.clear();
    const int request = ++mRecordRequests;
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/tiku/exam/his/detail.htm"),
                                 {{QStringLiteral("examId"), QString::number(examId)},
                                  {QStringLiteral("groupId"), QString::number(groupId)}});
    qDebug().noquote() << u;
    mArea->sendGet(u, [this, examId, groupId, request](QReplyTimeout *guard) {
        onGetTikuExamHisDetail(guard, examId, groupId, request);
    });
    return request;
}

void ExamApi::onGetTikuExamHisDetail(QReplyTimeout *guard, int examId, int groupId, int request)
{
    PlatformArea::Reply reply;
    const auto failed = [this, examId, groupId, request](int code, const QString &msg) {
        Q_EMIT get_tiku_exam_his_detail_result(code, msg, examId, groupId, request);
    };
    if (!mArea->takeReply(guard, {QString()}, failed, &reply))
        return;
    // Replaced: the list holds the records of this reply only.
    QList<ExamRecord> read;
    const QJsonArray records =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("examRecords")).toArray();
    for (const QJsonValue &record : records)
        read.append(ExamRecord::fromJson(record.toObject(), StudentAnswer::Source::QuestionBankRecord));
    mQuestionBank->examRecords = read;
    Q_EMIT get_tiku_exam_his_detail_result(ReplyCode::Success, QString(), examId, groupId, request);
}
