#include "quiz/examuploadline.h"

#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/services.h"

#include <QDebug>

ExamUploadLine *ExamUploadLine::instance()
{
    return Services::instanceOf<ExamUploadLine>([] { return new ExamUploadLine(PlatMgr::instance()); });
}

ExamUploadLine::ExamUploadLine(PlatMgr *platform, QObject *parent) : QObject(parent), mPlatform(platform)
{
    mRetryTimer.setSingleShot(true);
    mRetryTimer.setInterval(30000);
    connect(&mRetryTimer, &QTimer::timeout, this, &ExamUploadLine::sendHead);

    connect(platform, &PlatMgr::upload_exam_answer_result, this,
            [this](int code, const QString &msg, int id) { onResult(Paper, code, msg, id); });
    connect(platform, &PlatMgr::upload_tiku_exam_answer_result, this,
            [this](int code, const QString &msg, int id) { onResult(QuestionBank, code, msg, id); });
    // A logout comes first in both cases; an invalid session logs out and then says so.
    connect(platform, &PlatMgr::logout_platform, this, &ExamUploadLine::onSessionEnded);
    connect(platform, &PlatMgr::session_invalid, this, &ExamUploadLine::onSessionEnded);
    // Queued: a receiver of the login result may end the session at once (an agent without
    // authority); the line goes on only when the login stands.
    connect(
        platform, &PlatMgr::login_result, this,
        [this](int code) {
            if (code == ReplyCode::Success)
                sendHead();
        },
        Qt::QueuedConnection);
}

ExamUploadLine::~ExamUploadLine()
{
    if (!mQueue.isEmpty())
        qWarning().noquote().nospace()
            << "exam upload line closes with " << mQueue.size() << " uploads not taken by the platform";
}

int ExamUploadLine::openAnswering(int examRecordId)
{
    const int answering = mNextAnswering++;
    mRecordIds.insert(answering, examRecordId > 0 ? examRecordId : -1);
    qInfo().noquote().nospace() << "exam upload answering " << answering
                                << " examRecordId: " << recordId(answering);
    return answering;
}

int ExamUploadLine::recordId(int answering) const
{
    return mRecordIds.value(answering, -1);
}

void ExamUploadLine::setRetryInterval(std::chrono::milliseconds interval)
{
    mRetryTimer.setInterval(int(interval.count()));
}

void ExamUploadLine::enqueue(const Entry &entry)
{
    mQueue.append(entry);
    qInfo().noquote().nospace() << "exam upload queued questionId: " << entry.questionId
                                << " answering: " << entry.answering << " answers: " << entry.answers.size()
                                << " waiting: " << mQueue.size();
    sendHead();
}

void ExamUploadLine::sendHead()
{
    if (mInFlight || mQueue.isEmpty())
        return;
    if (!mPlatform || !mPlatform->loggedIn()) {
        qInfo().noquote().nospace() << "exam upload waits for a login, waiting: " << mQueue.size();
        return;
    }
    mRetryTimer.stop();
    // A copy: the result may arrive (and the line move) before the call returns.
    const Entry e = mQueue.first();
    const int id = recordId(e.answering);
    mInFlight = true;
    qInfo().noquote().nospace() << "exam upload send questionId: " << e.questionId << " examRecordId: " << id
                                << " route: " << (e.route == Paper ? "paper" : "question bank");
    if (e.route == QuestionBank)
        mPlatform->upload_tiku_exam_answer(e.groupId, e.examId, id, e.questionId, e.answers,
                                           e.lastRecordData);
    else
        mPlatform->upload_exam_answer(e.groupId, e.examId, id, e.questionId, e.answers, e.lastRecordData);
}

// The result signals name no question: a result of the head's route is the head's.
void ExamUploadLine::onResult(Route route, int code, const QString &msg, int examRecordId)
{
    if (mQueue.isEmpty() || mQueue.first().route != route) {
        qInfo().noquote().nospace() << "exam upload result code: " << code
                                    << " for no upload of the line, ignored";
        return;
    }
    const Entry head = mQueue.first();
    // The head went again after a new login while the answer to its send of the ended session was
    // still out: the send in flight answers for it.
    if (mInFlight && mPlatform && mPlatform->answerOfEndedSession()) {
        qInfo().noquote().nospace() << "exam upload questionId: " << head.questionId << " code: " << code
                                    << " answers a send of an ended session; the new send decides";
        return;
    }
    const bool wasInFlight = mInFlight;
    mInFlight = false;

    if (code != ReplyCode::Success) {
        if (wasInFlight) {
            failHead(code, msg, true);
        } else {
            // The end of the session counted it as failed already.
            qInfo().noquote().nospace() << "exam upload questionId: " << head.questionId
                                        << " late failure code: " << code << ", still waiting";
        }
        return;
    }

    mQueue.removeFirst();
    mShownFailure.clear();
    mRetryTimer.stop();
    if (examRecordId > 0)
        mRecordIds.insert(head.answering, examRecordId);
    const int id = recordId(head.answering);
    qInfo().noquote().nospace() << "exam upload done questionId: " << head.questionId
                                << " examRecordId: " << id << " waiting: " << mQueue.size();
    Q_EMIT upload_result(head.answering, head.questionId, code, msg, id);
    sendHead();
}

void ExamUploadLine::onSessionEnded()
{
    if (!mInFlight || mQueue.isEmpty())
        return;
    mInFlight = false;
    // The login window tells the teacher; a box would only stand in its way.
    failHead(ReplyCode::SessionInvalid, QString(), false);
}

void ExamUploadLine::failHead(int code, const QString &msg, bool show)
{
    const Entry head = mQueue.first();
    const int id = recordId(head.answering);
    qWarning().noquote().nospace() << "exam upload failed questionId: " << head.questionId
                                   << " examRecordId: " << id << " code: " << code << " msg: " << msg
                                   << "; kept, waiting: " << mQueue.size();
    mRetryTimer.start();
    Q_EMIT upload_result(head.answering, head.questionId, code, msg, id);
    if (!show)
        return;
    const QString text =
        msg.isEmpty() ? QStringLiteral("答题结果上传失败(错误码 %1)，稍后自动重新上传").arg(code) : msg;
    // Retries that fail alike every interval would put the same box over the test again and again.
    if (text == mShownFailure)
        return;
    mShownFailure = text;
    // Last: the box runs its own event loop, in which the line may move on.
    AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("警告"), text, QMessageBox::Ok);
}
