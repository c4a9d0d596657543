#pragma once

#include "cloud/studentanswer.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

class PlatMgr;

// The class tests' upload line: each question's answers go to the platform through it, one upload
// at a time, in the order they were queued, and stay queued until the platform has them.
//
// Why a line: the platform's replies to answer uploads name no question, and the first upload of an
// answering (one run of a paper by a class) creates the record that the later ones must name. Sent
// side by side, two uploads of a new answering would both go without the record id and split it
// into two records, and a failed upload would lose its question's answers. Here only the head of
// the line is in flight, every reply belongs to it, and an answering's later entries carry the
// record id that its first entry's reply gave, also when they were queued before that reply came.
//
// One line serves the whole program (instance(), made on first use). No test processor owns it:
// a processor may be deleted while its answers wait (the panel drops the paper processor after a
// pre-check login, the question-bank processor deletes itself when its test closes); they are
// sent all the same.
//
// Failures: the platform's message is shown in a self-closing warning box ("警告"), once per entry
// and message (a retry that fails alike is only logged), and the entry stays first in line. It is
// sent again when the next entry is queued, and every retry interval (30 s) while it waits; the
// entries behind it keep their order. The line sends only while the cloud client is logged in: the
// end of the session (a logout, an invalid session) counts the upload in flight as failed, and the
// line goes on after the next login. A reply that comes while nothing is in flight (the answer to
// an upload sent before a logout) still belongs to the head.
//
// Use from a test processor:
//
//     ExamUploadLine *line = ExamUploadLine::instance();
//     mAnswering = line->openAnswering(mRecord.examRecordId);   // again after a fresh start
//     connect(line, &ExamUploadLine::upload_result, this,
//             [this](int answering, int questionId, int code, const QString &msg, int recordId) {
//                 if (answering == mAnswering && code == 0)
//                     mRecord.examRecordId = recordId;
//             });
//     line->enqueue({ExamUploadLine::Paper, mAnswering, groupId, examId, questionId, answers, last});
class ExamUploadLine : public QObject
{
    Q_OBJECT
public:
    // Which upload of the cloud client an entry goes through.
    enum Route {
        Paper,        // PlatMgr::upload_exam_answer, "/exam/answer.htm"
        QuestionBank, // PlatMgr::upload_tiku_exam_answer, "/tiku/exam/answer.htm"
    };

    // One question's upload of one answering.
    struct Entry
    {
        Route route = Paper;
        // From openAnswering(): says which record id the upload names.
        int answering = 0;
        int groupId = 0;
        int examId = 0;
        int questionId = 0;
        QList<StudentAnswer> answers;
        // 1 for the paper's last question, else 0.
        int lastRecordData = 0;
    };

    // The program's line, over PlatMgr::instance().
    static ExamUploadLine *instance();

    explicit ExamUploadLine(PlatMgr *platform, QObject *parent = nullptr);
    ~ExamUploadLine() override;

    // Starts an answering. A record id above 0 continues an earlier record: every entry names it.
    // Otherwise the first entry goes without one and the platform's reply gives the id that the
    // later entries carry. Returns the answering's handle for enqueue() and upload_result().
    int openAnswering(int examRecordId);
    // The record id the answering's next upload names; -1 while there is none.
    int recordId(int answering) const;

    // Queues one question's answers behind the entries queued before; a failed head goes again now.
    void enqueue(const Entry &entry);

    // The entries not yet taken by the platform, the head (in flight or failed) first.
    QList<Entry> pending() const { return mQueue; }
    bool inFlight() const { return mInFlight; }

    // How long a failed head waits before it goes again (30 s).
    void setRetryInterval(std::chrono::milliseconds interval);

Q_SIGNALS:
    // One upload's outcome: code 0 when the platform has the entry (it leaves the line), else the
    // failure's code and message (the entry stays first; ReplyCode::SessionInvalid when the session
    // ended while it was in flight). examRecordId is the record id that the answering's next
    // uploads name (-1 while there is none).
    void upload_result(int answering, int questionId, int code, QString msg, int examRecordId);

private:
    void sendHead();
    void onResult(Route route, int code, const QString &msg, int examRecordId);
    void onSessionEnded();
    void failHead(int code, const QString &msg, bool show);

    QPointer<PlatMgr> mPlatform;
    QList<Entry> mQueue;
    bool mInFlight = false;
    // The failure message already shown for the head.
    QString mShownFailure;
    QMap<int, int> mRecordIds;
    int mNextAnswering = 1;
    QTimer mRetryTimer;
};
