/*
 * Fetches exam papers, question-bank material and earlier answerings from the platform, and
 * uploads students' answers. A fetch method builds a URL and gives it to mArea with a handler; the
 * handler passes the reply through takeReply(), writes what it read into mExams or mQuestionBank
 * and then emits the matching result signal. Listeners read the data through the getters after
 * that signal, which carries just a code, a text and sometimes ids. The uploads store nothing here
 * and answer by signal alone. Replies are taken as they arrive, so a later one overwrites an
 * earlier one's data.
 */
#include "cloud/examapi.h"

#include "cloud/examstore.h"
#include "cloud/platformarea.h"
#include "cloud/questionbankstore.h"
#include "cloud/studentanswer.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QJsonArray>

// Both stores are created once here and afterwards just change their contents, so the getters can
// return references into them for as long as this object lives.
ExamApi::ExamApi(PlatMgr &client)
    : mArea(std::make_unique<PlatformArea>(client, *this)), mExams(std::make_unique<ExamStore>()),
      mQuestionBank(std::make_unique<QuestionBankStore>())
{
}

// std::unique_ptr needs the complete type where it deletes its object; the includes above provide
// the stores and the area.
ExamApi::~ExamApi() = default;

bool ExamApi::outcomeUncertain() const
{
    return mArea->outcomeUncertain();
}

// The question bank is left alone at login: what its last replies stored stays readable until
// clearAtLogout().
void ExamApi::clearAtLogin()
{
    mExams->clear();
}

// mRecordRequests is not reset along with the stores, so a request number given out before the
// logout does not come back after it.
void ExamApi::clearAtLogout()
{
    mExams->clear();
    mQuestionBank->clear();
}

// ==== Exam papers ================================================================================
// The teacher's papers, one paper with its questions, and the answers a class gave to a paper in
// earlier lessons.

const QList<ExamPaperSummary> &ExamApi::examList() const
{
    // A reference into the store, not a snapshot: the next reply empties and refills the list, so
    // a caller that keeps entries across a request must copy them.
    return mExams->examList;
}

const ExamPaper &ExamApi::examDetail() const
{
    return mExams->examPaper;
}

const QList<ExamRecord> &ExamApi::examRecords() const
{
    // With overlapping requests these are the records of the reply handled last, which need not
    // belong to the request sent last; the request number in the signal tells them apart.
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
    // On false the failure has already gone out through the signal named here, so the handler must
    // leave without emitting a second result.
    if (!mArea->takeReply(guard, {QStringLiteral("exam list")}, &ExamApi::get_exam_list_result, &reply))
        return;
    // Qt turns a missing or wrongly typed key into an empty object or array, so an accepted reply
    // without "exams" ends as Success with an empty list.
    const QJsonArray exams =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("exams")).toArray();
    qDebug().noquote().nospace() << "array count: " << exams.size();
    for (const QJsonValue &exam : exams) {
        const ExamPaperSummary summary = ExamPaperSummary::fromJson(exam.toObject());
        qDebug().noquote().nospace() << "exam name : " << summary.name;
        mExams->examList.append(summary);
    }
    // Emitted after the loop because listeners fetch examList() in response and must find it
    // complete.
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

// Until a new paper is read, just the questions are dropped. If paper A with 10 questions is
// loaded and a request for paper B comes back with an error, examDetail() keeps A's name and start
// page but has 0 questions; after a time-out it still has all 10.
void ExamApi::onGetExamDetailFinished(QReplyTimeout *guard)
{
    if (!guard->isTimeout())
        mExams->examPaper.questions.clear();
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("exam detail")}, &ExamApi::get_exam_detail_result, &reply))
        return;
    const QJsonObject exam =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("exam")).toObject();
    // The whole paper is assigned at once, so no field of the previous paper survives beside the
    // new questions.
    mExams->examPaper = ExamPaper::fromJson(exam);
    qDebug().noquote().nospace() << "exam name: " << mExams->examPaper.name
                                 << " coursewareUrl: " << mExams->examPaper.coursewareUrl
                                 << " path: " << mExams->examPaper.coursewarePath
                                 << " name: " << mExams->examPaper.coursewareName;
    qDebug().noquote().nospace() << "startPage: " << mExams->examPaper.startPage;
    qDebug().noquote().nospace() << "array count: " << mExams->examPaper.questions.size();
    // This loop just logs. qAsConst keeps the range-for from detaching the shared list, which
    // would copy it.
    for (const ExamPaperQuestion &q : qAsConst(mExams->examPaper.questions)) {
        qDebug().noquote().nospace() << "question type: " << q.type << " typeName: " << q.typeName
                                     << " answer: " << q.answer << " fromPage: " << q.fromPage;
    }
    Q_EMIT get_exam_detail_result(ReplyCode::Success, QString());
}

// ---- Earlier answerings -------------------------------------------------------------------------

int ExamApi::get_exam_his_detail(int examId, int groupId)
{
    // Emptied when the request is made, so that nobody reads another class's records while the
    // reply is on its way.
    mExams->examRecords.clear();
    // The counter is shared with get_tiku_exam_his_detail(), so a number stands for one request
    // across both kinds: if a paper request gets 4, a question-bank request made next gets 5.
    const int request = ++mRecordRequests;
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/exam/his/detail.htm"),
                                 {{QStringLiteral("examId"), QString::number(examId)},
                                  {QStringLiteral("groupId"), QString::number(groupId)}});
    qDebug().noquote() << u;
    // A lambda instead of a plain handler pointer, because the ids and the number have to travel
    // with the request and come back in the result signal.
    mArea->sendGet(u, [this, examId, groupId, request](QReplyTimeout *guard) {
        onGetExamHisDetailFinished(guard, examId, groupId, request);
    });
    return request;
}

void ExamApi::onGetExamHisDetailFinished(QReplyTimeout *guard, int examId, int groupId, int request)
{
    // Cleared again, even after a time-out, because the loop below appends and another reply may
    // have filled the list since the request. If two overlapping requests bring 3 and then 2
    // records, the list ends with 2, not 5.
    mExams->examRecords.clear();
    PlatformArea::ReplyRules rules{QStringLiteral("exam his detail")};
    // A -2 here goes back to the caller like any other failure; it does not end the session.
    rules.checkSession = false;
    PlatformArea::Reply reply;
    // The arguments after &reply complete the signal's parameters, so a failure also names the
    // exam, the group and the request it belongs to.
    if (!mArea->takeReply(guard, rules, &ExamApi::get_exam_his_detail_result, &reply, examId, groupId,
                          request))
        return;
    qDebug().noquote().nospace() << "code: " << reply.code;
    const QJsonArray records =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("examRecords")).toArray();
    // The source has to match the kind of record; the otherwise similar question-bank handler
    // passes QuestionBankRecord, so the two loops are not interchangeable.
    for (const QJsonValue &record : records)
        mExams->examRecords.append(
            ExamRecord::fromJson(record.toObject(), StudentAnswer::Source::PaperRecord));
    Q_EMIT get_exam_his_detail_result(ReplyCode::Success, QString(), examId, groupId, request);
}

// ==== Question bank ==============================================================================
// The filter vocabulary, the textbooks of a subject and level, one page of exams matching a
// filter, the questions of one exam and a class's earlier answerings of it.

const QList<TikuOption> &ExamApi::tikuSubjects() const
{
    // Subjects, levels, tags and the user's textbook come from one reply to get_tiku_basicinfo()
    // and are replaced together.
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
    // Holds the books of the last reply that was read. The list does not record its subject and
    // level, so the caller has to remember what it asked for.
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
    // Turns one array of the reply into options. The list name selects the array and nameKey the
    // field of each entry that is passed on for its name, which differs between the three lists.
    // It captures datas by reference and is therefore usable just within this handler.
    const auto options = [&datas](const char *list, const QString &nameKey) {
        QList<TikuOption> out;
        for (const QJsonValue &v : datas.value(QLatin1String(list)).toArray())
            out.append(TikuOption::fromJson(v.toObject(), nameKey));
        return out;
    };
    // Reached after a successful takeReply() alone, so a failed refresh keeps the earlier
    // vocabulary. A list absent from the reply becomes empty.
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
    // Unlike the paper list, the books are cleared after the reply was accepted, so any failure
    // leaves the former ones in place. Here "datas" is itself the array, with no object around it.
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
    // Paging is sent with every request, while the filters below are optional.
    PlatformParams query{
        {QStringLiteral("page"), QString::number(page)},
        {QStringLiteral("pageSize"), QString::number(pageSize)},
    };
    const QList<QPair<const char *, int>> filters{
        {"type", type},     {"subjectId", subjectId}, {"levelId", levelId}, {"textbookId", textbookId},
        {"unitId", unitId}, {"tagId", tagId},
    };
    // A negative value means that the filter is not set and its parameter is left out; zero counts
    // as a value and is sent. With page 1, pageSize 20, type 0, subjectId 3 and the rest -1, the
    // query holds page=1, pageSize=20, type=0 and subjectId=3.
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
    // Questions that get_tiku_exam_detail() stored in the old entries go with them, so the detail
    // must be requested again even for an exam that is on both lists.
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
    // The id is taken from the reply, not from the request, so when several detail requests
    // overlap each reply still finds its own exam.
    const int examId = jsonWholeInt(datas.value(QLatin1String("id")));
    const QList<TikuQuestion> questions =
        TikuQuestion::listFromDetail(datas.value(QLatin1String("questionDetail")).toArray());
    // The questions belong to an exam of the current list; an exam no longer listed (a newer
    // list replaced it) has nowhere to keep them.
    for (TikuExam &exam : mQuestionBank->exams) {
        // The first entry with this id takes the questions; the search ends there, so a duplicate
        // further down would stay unchanged.
        if (exam.id == examId) {
            exam.questions = questions;
            break;
        }
    }
    // Also emitted when no listed exam matched, so Success says that the reply was read, not that
    // an entry of tikuExams() received questions.
    Q_EMIT get_tiku_exam_detail_result(ReplyCode::Success, QString());
}

// ---- Earlier answerings -------------------------------------------------------------------------

int ExamApi::get_tiku_exam_his_detail(int examId, int groupId)
{
    // The previous class's records go at once, as in get_exam_his_detail(), and the number comes
    // from the same counter.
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

// Differs from the paper's handler in two ways: the reply rules keep their default session check,
// and the stored list is not touched on failure. After a failure it is thus as the request left
// it, empty, unless another reply filled it meanwhile.
void ExamApi::onGetTikuExamHisDetail(QReplyTimeout *guard, int examId, int groupId, int request)
{
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QString()}, &ExamApi::get_tiku_exam_his_detail_result, &reply, examId,
                          groupId, request))
        return;
    // Replaced: the list holds the records of this reply only.
    QList<ExamRecord> read;
    const QJsonArray records =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("examRecords")).toArray();
    for (const QJsonValue &record : records)
        read.append(ExamRecord::fromJson(record.toObject(), StudentAnswer::Source::QuestionBankRecord));
    // Assigned as a whole after the loop, so records from an earlier overlapping reply are
    // replaced and not added to.
    mQuestionBank->examRecords = read;
    Q_EMIT get_tiku_exam_his_detail_result(ReplyCode::Success, QString(), examId, groupId, request);
}

// ==== Answer uploads =============================================================================
// A quick question's result, and the answers to one question of a test from an exam paper or from
// the question bank.

// ---- Quick question -----------------------------------------------------------------------------

void ExamApi::save_student_answer(int questionId, const QString &studentAnswerInfo, const QString &course,
                                  const QString &uploadTime, const QString &rightAnswer, int groupId,
                                  int teacherId, int calTeamBonusPoint, int lesson)
{
    qDebug().noquote().nospace() << "save_student_answer questionId: " << questionId
                                 << " groupId: " << groupId;
    // This is the one request of the class built on the CmdClient base; the others use Platform.
    const QString u = mArea->url(PlatformArea::Base::CmdClient, QStringLiteral("/student/answer/save.htm"));
    // The answer text is JSON; encoded like every other value, it reaches the platform byte for byte.
    const QByteArray form = encodeParams({
        {QStringLiteral("questionId"), QString::number(questionId)},
        {QStringLiteral("studentAnswerInfo"), studentAnswerInfo},
        {QStringLiteral("course"), course},
        {QStringLiteral("uploadTime"), uploadTime},
        {QStringLiteral("rightAnswer"), rightAnswer},
        {QStringLiteral("groupId"), QString::number(groupId)},
        {QStringLiteral("teacherId"), QString::number(teacherId)},
        {QStringLiteral("calTeamBonusPoint"), QString::number(calTeamBonusPoint)},
        {QStringLiteral("lesson"), QString::number(lesson)},
    });
    qDebug().noquote() << u;
    qDebug().noquote() << QString::fromLatin1(form);
    // The result signal carries neither question nor group, so a caller with several saves under
    // way cannot tell from it which one has finished.
    mArea->sendPost(u, form, &ExamApi::onSaveStudentAnswerFinished);
}

void ExamApi::onSaveStudentAnswerFinished(QReplyTimeout *guard)
{
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("save student answer")},
                          &ExamApi::save_student_answer_result, &reply))
        return;
    Q_EMIT save_student_answer_result(ReplyCode::Success, QString());
}

// ---- Test questions -----------------------------------------------------------------------------

void ExamApi::upload_exam_answer(int groupId, int examId, int examRecordId, int questionId,
                                 const QList<StudentAnswer> &answers, int lastRecordData, int lesson)
{
    // The leading false selects the paper form, with converted answers and times; the outcome
    // arrives through upload_exam_answer_result.
    uploadAnswers(false, groupId, examId, examRecordId, questionId, answers, lastRecordData, lesson);
}

void ExamApi::upload_tiku_exam_answer(int groupId, int examId, int examRecordId, int questionId,
                                      const QList<StudentAnswer> &answers, int lastRecordData, int lesson)
{
    // The leading true selects the question-bank form; the outcome arrives through
    // upload_tiku_exam_answer_result.
    uploadAnswers(true, groupId, examId, examRecordId, questionId, answers, lastRecordData, lesson);
}

// The two uploads share their form. The paper upload sends true and false as "对" and "错" and
// the times in whole seconds, and asks for the teams' bonus points; the question-bank upload
// sends answers and milliseconds as they are.
void ExamApi::uploadAnswers(bool questionBank, int groupId, int examId, int examRecordId, int questionId,
                            const QList<StudentAnswer> &answers, int lastRecordData, int lesson)
{
    qDebug().noquote().nospace() << (questionBank ? "upload_tiku_exam_answer" : "upload_exam_answer")
                                 << " groupId: " << groupId << " examId: " << examId
                                 << " examRecordId: " << examRecordId << " questionId: " << questionId;
    qDebug().noquote().nospace() << "exam answer count: " << answers.size();

    PlatformParams params{
        {QStringLiteral("groupId"), QString::number(groupId)},
        {QStringLiteral("examId"), QString::number(examId)},
        {QStringLiteral("questionId"), QString::number(questionId)},
    };
    // The first question of a new answering has no record yet; the platform makes one.
    if (examRecordId > 0)
        params.append({QStringLiteral("examRecordId"), QString::number(examRecordId)});
    params.append({QStringLiteral("lesson"), QString::number(lesson)});
    if (!questionBank)
        params.append({QStringLiteral("calTeamBonusPoint"), QStringLiteral("1")});
    // Every answer adds the same three names again, so what ties an answer and its time to a
    // student is their position. For students 7 and 9 the form runs sid=7, answer, answerTime,
    // sid=9, answer, answerTime; the three appends must stay together and in step. With no answers
    // the form is still sent, without such a group.
    for (const StudentAnswer &a : answers) {
        params.append({QStringLiteral("sid"), QString::number(a.sid)});
        params.append(
            {QStringLiteral("answer"), questionBank ? a.answer : StudentAnswer::toPlatformAnswer(a.answer)});
        // The integer division drops the fraction: in a paper upload 12500 ms is sent as 12 and
        // 900 ms as 0, while the question bank gets 12500 and 900.
        params.append({QStringLiteral("answerTime"),
                       QString::number(questionBank ? a.answerTime : a.answerTime / 1000)});
    }
    params.append({QStringLiteral("lastRecordData"), QString::number(lastRecordData)});

    const QString u =
        mArea->url(PlatformArea::Base::Platform, questionBank ? QStringLiteral("/tiku/exam/answer.htm")
                                                              : QStringLiteral("/exam/answer.htm"));
    const QByteArray form = encodeParams(params);
    qDebug().noquote() << u;
    if (questionBank)
        qDebug().noquote() << QString::fromLatin1(form);
    // The handler must match the kind of upload, since it alone decides which of the two result
    // signals the caller receives.
    mArea->sendPost(u, form,
                    questionBank ? &ExamApi::onUploadTikuExamAnswer : &ExamApi::onUploadExamAnswerFinished);
}

void ExamApi::onUploadExamAnswerFinished(QReplyTimeout *guard)
{
    takeUploadReply(guard, &ExamApi::upload_exam_answer_result);
}

void ExamApi::onUploadTikuExamAnswer(QReplyTimeout *guard)
{
    takeUploadReply(guard, &ExamApi::upload_tiku_exam_answer_result);
}

// A failed upload carries no record id (-1), so the caller never files answers under a record
// the platform did not confirm.
void ExamApi::takeUploadReply(QReplyTimeout *guard, void (ExamApi::*result)(int, QString, int))
{
    // Shared by both uploads, which works because their result signals have the same parameters:
    // code, text and record id. The signal arrives as a member pointer and serves the failure path
    // in takeReply() as well as the success below.
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("upload exam answer")}, result, &reply, -1))
        return;
    const int examRecordId = jsonWholeInt(
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("examRecordId")));
    // The id lets the caller continue the same answering. A first upload with examRecordId 0 omits
    // that parameter; if the reply names record 512, passing 512 with the next question sends
    // examRecordId=512.
    Q_EMIT(this->*result)(ReplyCode::Success, QString(), examRecordId);
}
