#pragma once

#include "cloud/studentanswer.h"

#include <QList>
#include <QString>

// One class result on its way to the platform: a class test's question of one answering, or a
// quick question's result. The upload line queues and sends it; its store keeps it on disk.
struct ResultUpload
{
    // Which upload of the cloud client it goes through.
    enum Route {
        Paper,         // ExamApi::upload_exam_answer, "/exam/answer.htm"
        QuestionBank,  // ExamApi::upload_tiku_exam_answer, "/tiku/exam/answer.htm"
        QuickQuestion, // ExamApi::save_student_answer, "/student/answer/save.htm"
    };

    static constexpr int kLessonAtSend = -1000;

    Route route = Paper;
    // From ResultUploadLine::openAnswering(): says which record id the upload names (class tests only).
    int answering = 0;
    int groupId = 0;
    int examId = 0;
    int questionId = 0;
    QList<StudentAnswer> answers;
    // 1 for the paper's last question, else 0.
    int lastRecordData = 0;

    // A quick question's form: the answers as JSON text, the lesson's course, the question's
    // start ("yyyy-MM-dd hh:mm:ss"), the right answer, the teacher's id (0: the session's at the
    // send). The lesson number is every entry's, stamped when the run started (kLessonAtSend:
    // a class test's entry stored before runs were stamped; it takes the lesson at its send).
    QString answerInfo;
    QString course;
    QString uploadTime;
    QString rightAnswer;
    int teacherSid = 0;
    int lesson = 0;

    // The platform user id of the teacher whose run took the entry, stamped when the run
    // started (0: nobody was logged in; the entry is kept aside, never sent).
    int teacher = 0;
    // Set by the line: the handle enqueue() returned.
    qint64 id = 0;
    // Set by the line, stored before the request leaves: when the entry's last send began
    // (ms since the epoch); 0 when none has, or when the platform's answer settled it.
    qint64 sentAt = 0;
};
