#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class PlatMgr;
class PlatformArea;
class QReplyTimeout;

struct ExamPaper;
struct ExamPaperSummary;
struct ExamRecord;
struct StudentAnswer;
struct TikuExam;
struct TikuOption;
struct TikuTextbook;
struct UserTextbook;

class ExamStore;
class QuestionBankStore;

// Exam papers, answer uploads and the question bank: the requests of the class tests and the
// quick question's result. The lists read here are the stores' own, valid until the next reply
// of the same request (or a login or logout) changes them; callers copy what they keep.
class ExamApi : public QObject
{
    Q_OBJECT
public:
    explicit ExamApi(PlatMgr &client);
    ~ExamApi() override;

    // While a failure of a request is emitted: whether the platform may have acted on it all the
    // same (PlatMgr::outcomeUncertain()).
    bool outcomeUncertain() const;

    // Exam papers: the teacher's papers, one paper with its questions, a class's earlier answerings.
    void get_exam_list();
    void get_exam_detail(int examId);
    // Returns the request's number, which its result carries: several callers ask for records,
    // and each takes only the replies to its own requests.
    int get_exam_his_detail(int examId, int groupId);
    const QList<ExamPaperSummary> &examList() const;
    const ExamPaper &examDetail() const;
    const QList<ExamRecord> &examRecords() const;

    // Uploads of the answers of one question. examRecordId 0 or less: the first question of a new
    // answering; lastRecordData 1 for the paper's last question, else 0.
    void save_student_answer(int questionId, const QString &studentAnswerInfo, const QString &course,
                             const QString &uploadTime, const QString &rightAnswer, int groupId,
                             int teacherId, int calTeamBonusPoint, int lesson);
    // `lesson`: the lesson number of the run, taken when it started (one record, one lesson).
    void upload_exam_answer(int groupId, int examId, int examRecordId, int questionId,
                            const QList<StudentAnswer> &answers, int lastRecordData, int lesson);
    void upload_tiku_exam_answer(int groupId, int examId, int examRecordId, int questionId,
                                 const QList<StudentAnswer> &answers, int lastRecordData, int lesson);

    // Question bank. A negative filter of get_tiku_exam_list is left out; 0 is a real value.
    void get_tiku_basicinfo();
    void get_tiku_textbooks(int subjectId, int levelId);
    void get_tiku_exam_list(int page, int pageSize, int type, int subjectId, int levelId, int textbookId,
                            int unitId, int tagId);
    void get_tiku_exam_detail(int examId);
    int get_tiku_exam_his_detail(int examId, int groupId);
    const QList<TikuOption> &tikuSubjects() const;
    const QList<TikuOption> &tikuLevels() const;
    const QList<TikuOption> &tikuTags() const;
    const UserTextbook &userTextbook() const;
    const QList<TikuTextbook> &tikuTextbooks() const;
    const QList<TikuExam> &tikuExams() const;
    const QList<ExamRecord> &tikuExamRecords() const;

Q_SIGNALS:
    void get_exam_list_result(int code, QString msg);
    void get_exam_detail_result(int code, QString msg);
    // The records of one request: the exam and class it asked for and its number. The list
    // (examRecords(), tikuExamRecords()) holds that reply's records while the signal is emitted.
    void get_exam_his_detail_result(int code, QString msg, int examId, int groupId, int request);
    void save_student_answer_result(int code, QString msg);
    // examRecordId: the platform's id of the answering on success, -1 on every failure.
    void upload_exam_answer_result(int code, QString msg, int examRecordId);
    void upload_tiku_exam_answer_result(int code, QString msg, int examRecordId);
    void get_tiku_basicinfo_result(int code, QString msg);
    void get_tiku_textbooks_result(int code, QString msg);
    void get_tiku_exam_list_result(int code, QString msg);
    void get_tiku_exam_detail_result(int code, QString msg);
    void get_tiku_exam_his_detail_result(int code, QString msg, int examId, int groupId, int request);

private:
    // Builds, sends and takes the family's requests (cloud/platformarea.h).
    const std::unique_ptr<PlatformArea> mArea;
    friend class PlatMgr;
    // What a login (papers only) or a logout forgets.
    void clearAtLogin();
    void clearAtLogout();

    void onGetExamListFinished(QReplyTimeout *guard);
    void onGetExamDetailFinished(QReplyTimeout *guard);
    void onGetExamHisDetailFinished(QReplyTimeout *guard, int examId, int groupId, int request);

    void uploadAnswers(bool questionBank, int groupId, int examId, int examRecordId, int questionId,
                       const QList<StudentAnswer> &answers, int lastRecordData, int lesson);
    void onSaveStudentAnswerFinished(QReplyTimeout *guard);
    void onUploadExamAnswerFinished(QReplyTimeout *guard);
    void onUploadTikuExamAnswer(QReplyTimeout *guard);
    void takeUploadReply(QReplyTimeout *guard, void (ExamApi::*result)(int, QString, int));

    void onGetTikuBasicInfo(QReplyTimeout *guard);
    void onGetTikuTextbooks(QReplyTimeout *guard);
    void onGetTikuExamList(QReplyTimeout *guard);
    void onGetTikuExamDetail(QReplyTimeout *guard);
    void onGetTikuExamHisDetail(QReplyTimeout *guard, int examId, int groupId, int request);

    // The number of the last records request.
    int mRecordRequests = 0;
    const std::unique_ptr<ExamStore> mExams;
    const std::unique_ptr<QuestionBankStore> mQuestionBank;
};
