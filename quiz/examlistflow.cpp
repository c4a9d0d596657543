/*
 * Asks the platform client for the lists behind the paper list and passes on only the answers it
 * waits for. Each request raises the counter of its kind before it is sent, and an answer is taken
 * only while that counter is above zero, which lowers it again; both changes are signalled. The
 * lists themselves stay in the client and are read from there. A start takes two requests, the
 * paper and then the class's record, and counts as one waiting request until ExamStartFlow has
 * both or fails.
 */
#include "quiz/examlistflow.h"

#include "cloud/examapi.h"
#include "cloud/tikuoption.h"
#include "cloud/tikutextbook.h"
#include "cloud/usertextbook.h"

ExamListFlow::ExamListFlow(ExamApi &exams, const ClassContext &classContext, QObject *parent)
    : QObject(parent), mExams(exams), mStart(exams, classContext)
{
    connect(&exams, &ExamApi::get_tiku_basicinfo_result, this, &ExamListFlow::onBasicInfo);
    connect(&exams, &ExamApi::get_tiku_textbooks_result, this, &ExamListFlow::onTextbooks);
    connect(&exams, &ExamApi::get_tiku_exam_list_result, this, &ExamListFlow::onExamList);
    connect(&exams, &ExamApi::get_tiku_exam_detail_result, this, &ExamListFlow::onExamDetail);
    // The three numbers in between are dropped; the request number goes on so that ExamStartFlow
    // can tell whether the record answers its own request.
    connect(
        &exams, &ExamApi::get_tiku_exam_his_detail_result, this,
        [this](int code, const QString &msg, int, int, int request) { onExamRecord(code, msg, request); });
}

int ExamListFlow::pendingRequests() const
{
    int count = 0;
    for (int waiting : mWaiting)
        count += waiting;
    return count;
}

void ExamListFlow::asked(Kind kind)
{
    // Counted before the caller sends the request, so that even an answer given during the call
    // finds it waiting.
    ++mWaiting[kind];
    Q_EMIT pending_changed(pendingRequests());
}

bool ExamListFlow::answered(Kind kind)
{
    // Keeps the counter from going below zero when an answer comes that nobody here waits for.
    if (mWaiting[kind] <= 0)
        return false;
    --mWaiting[kind];
    Q_EMIT pending_changed(pendingRequests());
    return true;
}

const QList<TikuOption> &ExamListFlow::subjects() const
{
    return mExams.tikuSubjects();
}

const QList<TikuOption> &ExamListFlow::levels() const
{
    return mExams.tikuLevels();
}

const QList<TikuOption> &ExamListFlow::tags() const
{
    return mExams.tikuTags();
}

const QList<TikuTextbook> &ExamListFlow::textbooks() const
{
    return mExams.tikuTextbooks();
}

const UserTextbook &ExamListFlow::userTextbook() const
{
    return mExams.userTextbook();
}

const QList<TikuExam> &ExamListFlow::exams() const
{
    return mExams.tikuExams();
}

bool ExamListFlow::loadFilters()
{
    // The subjects stand for all the filter lists: once they are there, nothing is asked again.
    if (!mExams.tikuSubjects().isEmpty())
        return false;
    asked(BasicInfo);
    mExams.get_tiku_basicinfo();
    return true;
}

void ExamListFlow::onBasicInfo(int code, const QString &msg)
{
    if (!answered(BasicInfo))
        return;
    if (code == 0)
        Q_EMIT filters_arrived();
    else if (code != -2)
        Q_EMIT failed(QStringLiteral("获取信息失败，") + msg);
}

void ExamListFlow::askTextbooks(int subjectAt, int levelAt)
{
    const QList<TikuOption> &subjectList = subjects();
    const QList<TikuOption> &levelList = levels();
    if (subjectAt < 0 || levelAt < 0 || subjectAt >= subjectList.size() || levelAt >= levelList.size())
        return;
    asked(Textbooks);
    mExams.get_tiku_textbooks(subjectList.at(subjectAt).id, levelList.at(levelAt).id);
}

void ExamListFlow::onTextbooks(int code, const QString &msg)
{
    if (!answered(Textbooks))
        return;
    if (code != 0)
        Q_EMIT failed(QStringLiteral("获取教材失败，") + msg);
    else
        Q_EMIT textbooks_arrived();
}

void ExamListFlow::query(const Query &query)
{
    // A place outside its list, such as the -1 for "any", becomes the id -1.
    const auto optionId = [](int at, const QList<TikuOption> &options) {
        return at >= 0 && at < options.size() ? options.at(at).id : -1;
    };
    int textbookId = -1;
    int unitId = -1;
    const QList<TikuTextbook> &textbookList = textbooks();
    if (query.textbookAt >= 0 && query.textbookAt < textbookList.size()) {
        const TikuTextbook &textbook = textbookList.at(query.textbookAt);
        textbookId = textbook.id;
        // A unit's place counts within the chosen textbook, so without a textbook the unit stays
        // -1 whatever unitAt says.
        if (query.unitAt >= 0 && query.unitAt < textbook.units.size())
            unitId = textbook.units.at(query.unitAt).id;
    }
    asked(ExamList);
    // The first page of at most 100 papers: the list has no paging.
    mExams.get_tiku_exam_list(1, 100, query.type, optionId(query.subjectAt, subjects()),
                              optionId(query.levelAt, levels()), textbookId, unitId,
                              optionId(query.tagAt, tags()));
}

void ExamListFlow::onExamList(int code, const QString &msg)
{
    if (!answered(ExamList))
        return;
    if (code != 0)
        Q_EMIT failed(QStringLiteral("查询试卷列表失败，") + msg);
    else
        Q_EMIT exams_arrived();
}

void ExamListFlow::startExam(int examId)
{
    // A start asked again while one runs replaces it: the earlier one's answers count no more.
    mWaiting[Start] = 0;
    // With the counter just cleared, this leaves exactly one waiting start however often the
    // teacher asks.
    asked(Start);
    mStart.start(examId);
}

void ExamListFlow::onExamDetail(int code, const QString &msg)
{
    // The counter is only looked at, not lowered: when the paper has come and the record is asked
    // for next, the start goes on waiting.
    if (mWaiting[Start] <= 0)
        return;
    switch (mStart.detailArrived(code, msg)) {
    case ExamStartFlow::Step::Asked:
        // The record's request takes the place of the paper's.
        break;
    case ExamStartFlow::Step::Failed:
        answered(Start);
        Q_EMIT failed(mStart.failure());
        break;
    case ExamStartFlow::Step::Ignored:
    case ExamStartFlow::Step::Ready:
        answered(Start);
        break;
    }
}

void ExamListFlow::onExamRecord(int code, const QString &msg, int request)
{
    // ExamStartFlow judges by the request number first; a record it ignores must leave the waiting
    // start untouched.
    const ExamStartFlow::Step step = mStart.recordArrived(code, msg, request);
    if (step == ExamStartFlow::Step::Ignored)
        return;
    // The wait ends before the result is signalled, so a listener that hides its progress display
    // on pending_changed has done so before it shows a message or opens the test.
    answered(Start);
    if (step == ExamStartFlow::Step::Failed)
        Q_EMIT failed(mStart.failure());
    else if (step == ExamStartFlow::Step::Ready)
        Q_EMIT exam_ready(mStart.exam(), mStart.record());
}
