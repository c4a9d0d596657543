#pragma once

#include "cloud/resultrecordcheck.h"
#include "cloud/resultstore.h"
#include "cloud/resultupload.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>

class PlatMgr;

// The upload line of class results: a quick question's answers and each question's answers of a
// class test go to the platform through it, one upload at a time, in the order they were queued,
// and stay queued until the platform has taken them.
//
// Why a line: the platform's replies to answer uploads name no question, and the first upload of an
// answering (one run of a paper by a class) creates the record that the later ones must name. Sent
// side by side, two uploads of a new answering would both go without the record id and split it
// into two records, and a failed upload would lose its question's answers. Here only one entry is
// in flight, every reply belongs to it, and an answering's later entries carry the record id that
// its first entry's reply gave, also when they were queued before that reply came.
//
// Whose results: an entry carries the teacher (platform user id) and the class of the run that
// took it, stamped by the caller when the run starts (teacher() gives the session's teacher), and
// goes out only in that teacher's session, whoever logs in meanwhile. An entry without a teacher
// or without a class is never sent under anyone: it is kept aside (below) and the teacher is told.
//
// Nothing is lost: an entry is written to the data directory before it is first sent, in
// "uploads/<teacher>_<class>.json" (ResultStore keeps the files and what cannot be sent). It leaves
// the file only once the platform has taken it.
//
// Nothing is sent twice for a folder that cannot be written: an entry goes only once its file holds
// it marked as sent ("sentAt"), and nothing goes while the files are behind the line (a taken
// entry whose removal failed, a save refused). Where the data folder cannot be written (a
// read-only or full disk, a folder another program holds: DataFolderLock) the line waits, the
// teacher is told once, and it goes on by itself at a retry once the folder takes the files
// again; a taken entry still in a file it could not rewrite is never read back as waiting. After
// every login the files of that teacher are read again, so that a program ended with uploads
// waiting sends them after its next login; every file read is then rewritten from the line or
// removed.
//
// One upload in flight: an entry goes again only once the connection of its last send has ended
// (answered, failed or timed out). When the session ends under a send, its answer may still come:
// the entry waits for it, at most the cloud client's reply time-out after the send. What the line
// cannot prevent: the platform takes no idempotency key. A class test's send whose outcome is
// uncertain is therefore not repeated blindly. Uncertain is a time-out, a connection cut after the
// request went out, an empty, unreadable or codeless answer, a server error, a success that names
// no record for a new answering, and a send begun by a run of the program that ended before its
// answer (each entry is stored marked "sentAt" before its request leaves). Then the class's records
// of the paper are asked first (by a request of the line's own; replies to other readers' record
// requests are not taken), and an entry they hold (its question with the same answers, in its
// answering's record) counts as taken, with that record's id; only one they do not hold goes
// again. A quick question's save has no such record to ask: a save the platform processed but
// whose answer was lost is sent once more and may be saved twice.
//
// One line serves the whole program (instance(); the program makes it at start-up, so that it
// hears every login and sends what an earlier run left within seconds of it). No window owns it:
// a processor may be deleted while its answers wait (a logout closes the quiz windows, the panel
// drops the paper processor after a pre-check login); they are sent all the same.
//
// Failures: the platform's message is shown in a self-closing warning box ("警告"), once per entry
// and message (a retry that fails alike is only logged), and the entry stays first in line. It is
// sent again when the next entry is queued, on retry(), and every retry interval (30 s) while it
// waits; the entries behind it keep their order. The line sends only while the cloud client is
// logged in: the end of the session (a logout, an invalid session) counts the upload in flight as
// failed, and the line goes on after the next login.
//
// Use from a test processor:
//
//     ResultUploadLine *line = ResultUploadLine::instance();
//     mAnswering = line->openAnswering(mRecord.examRecordId);   // again after a fresh start
//     connect(line, &ResultUploadLine::upload_result, this,
//             [this](int answering, int questionId, int code, const QString &msg, int recordId) {
//                 if (answering == mAnswering && code == 0)
//                     mRecord.examRecordId = recordId;
//             });
//     ResultUploadLine::Entry entry{ResultUploadLine::Paper, mAnswering, groupId, examId, questionId,
//                                   answers, last};
//     entry.teacher = mTeacher;                     // line->teacher() when the run started
//     line->enqueue(entry);
class ResultUploadLine : public QObject
{
    Q_OBJECT
public:
    // One upload (cloud/resultupload.h) and the upload of the cloud client it goes through.
    using Entry = ResultUpload;
    using Route = ResultUpload::Route;
    static constexpr Route Paper = ResultUpload::Paper;
    static constexpr Route QuestionBank = ResultUpload::QuestionBank;
    static constexpr Route QuickQuestion = ResultUpload::QuickQuestion;
    static constexpr int kLessonAtSend = ResultUpload::kLessonAtSend;

    // The code of upload_result() and entry_result() for an entry kept aside: it has no teacher
    // or no class and is never sent.
    static constexpr int KeptAside = -100;

    // The program's line, over PlatMgr::instance().
    static ResultUploadLine *instance();

    explicit ResultUploadLine(PlatMgr *platform, QObject *parent = nullptr);
    ~ResultUploadLine() override;

    // Starts an answering. A record id above 0 continues an earlier record: every entry names it.
    // Otherwise the first entry goes without one and the platform's reply gives the id that the
    // later entries carry. Returns the answering's handle for enqueue() and upload_result().
    int openAnswering(int examRecordId);
    // The record id the answering's next upload names; -1 while there is none.
    int recordId(int answering) const;

    // The teacher of the session in use, 0 when nobody is logged in: the stamp of a run starting.
    int teacher() const;
    // The lesson under way by the class's timetable (-1 out of lessons): a run stamps it at its start.
    int lessonNow() const;

    // Writes the entry to its file, queues it behind the entries queued before and returns its
    // handle; a failed first entry goes again now. An entry without a teacher or a class is kept
    // aside instead and its result (KeptAside) follows from the event loop.
    qint64 enqueue(const Entry &entry);
    // Whether the entry is still waiting for the platform to take it.
    bool contains(qint64 id) const;
    // The entry's content replaced (a quick question's right answer changed before a retry), kept
    // in its place, and a failed head sent again now. False, changing nothing, while the entry is
    // in flight or when it is gone.
    bool replace(qint64 id, const Entry &entry);
    // The teacher asks for the failed uploads now: the first one goes again unless one is in flight.
    void retry();

    // The entries not yet taken by the platform, in line order (the one in flight or failed first).
    QList<Entry> pending() const { return mQueue; }
    bool inFlight() const { return mInFlight; }

    // How long a failed head waits before it goes again (30 s).
    void setRetryInterval(std::chrono::milliseconds interval);

    // The folder of the stored entries: "<data>/uploads"; what cannot be sent goes to its "kept".
    static QString folder();
    static QString keptFolder();

Q_SIGNALS:
    // One upload's outcome: code 0 when the platform has the entry (it leaves the line), else the
    // failure's code and message (the entry stays first; ReplyCode::SessionInvalid when the session
    // ended while it was in flight). examRecordId is the record id that the answering's next
    // uploads name (-1 while there is none).
    void upload_result(int answering, int questionId, int code, QString msg, int examRecordId);
    // The same outcome by the entry's handle.
    void entry_result(qint64 id, int code, QString msg);
    // Something the teacher must be told (a title and its text): an upload that failed, a result
    // kept aside, results that cannot be stored, a result that may show twice. `staysUntilClosed`
    // for what must be read rather than counted away. The shell shows it.
    void notice(QString title, QString text, bool staysUntilClosed);

private:
    int currentTeacher() const;
    // The index of the first entry the session in use may send, -1 when none.
    int headIndex() const;
    int indexOf(qint64 id) const;
    void sendHead();
    // The lesson number an entry goes up with.
    int lessonOf(const Entry &e) const { return e.lesson == kLessonAtSend ? lessonNow() : e.lesson; }
    void onResult(Route route, int code, const QString &msg, int examRecordId);
    // The entry at `index` is the platform's: it leaves the line.
    void taken(int index, int examRecordId, const QString &msg);
    // Asks the class's records whether the head's uncertain send was taken.
    void checkHead(const Entry &head);
    void onCheckResult(Route route, int code, const QString &msg, const QList<ExamRecord> &records);
    // The entry's send is settled (answered, or known not taken): no longer marked as begun.
    void clearSent(qint64 id);
    QString uncertainText() const;
    void onSessionEnded();
    void onLogin();
    void failHead(const Entry &head, int code, const QString &msg, bool show);

    // Storage: every file the queue's entries belong to written anew, the emptied ones removed.
    // False (the teacher told once, a retry due) when any of it failed: the files are behind.
    bool save();
    // Whether the files hold the line as it stands, saving again where they are behind.
    bool storedUpToDate();
    // Reads the files of the teacher, adding the entries not yet queued.
    void loadStored(int teacher);
    // The teacher hears once which result went again after a send of unknown outcome, once it is
    // taken: it may be on the platform twice.
    void tellMaybeTwice(const Entry &e);
    QString answeringKey(int answering) const;
    int answeringOfKey(const QString &key, int storedRecordId);

    QPointer<PlatMgr> mPlatform;
    QList<Entry> mQueue;
    // An answer of the platform is awaited for this entry (mSentId).
    bool mInFlight = false;
    qint64 mSentId = 0;
    // The connection of the last send may still be open (the session ended under it) until its
    // answer comes or the cloud client's reply time-out has passed since the send.
    bool mSendOpen = false;
    // The question to the class's records over an uncertain send; the failure text of that send,
    // shown when the records do not hold the entry.
    ResultRecordCheck mCheck;
    QString mUncertainText;
    QElapsedTimer mSentClock;
    // The failure message already shown for the head.
    QString mShownFailure;
    QMap<int, int> mRecordIds;
    int mNextAnswering = 1;
    qint64 mLastId = 0;
    QTimer mRetryTimer;
    QTimer mOpenSendTimer;
    ResultStore mStore;
    // Answerings as stored ("<run>-<handle>") and the handles given to those read back.
    QString mRunKey;
    QHash<QString, int> mStoredAnswerings;
    // The teachers whose files were read.
    QSet<int> mLoadedTeachers;
    // The files are behind the line (a save failed); taken entries still in them.
    bool mSaveOwed = false;
    QSet<qint64> mTakenUnstored;
    // Entries that went again after a send of unknown outcome.
    QSet<qint64> mSentAgain;
};
