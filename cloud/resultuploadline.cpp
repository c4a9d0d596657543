#include "cloud/resultuploadline.h"

#include "cloud/examapi.h"
#include "cloud/examrecord.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "foundation/datadir.h"
#include "foundation/services.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace {

// The record among `records` that holds the entry's question with the same answers (the known
// record only, when its answering has one); -1 when none does.
int recordHolding(const ResultUploadLine::Entry &e, const QList<ExamRecord> &records, int knownId)
{
    QSet<QString> sent;
    for (const StudentAnswer &a : e.answers)
        sent.insert(QString::number(a.sid) + QLatin1Char('=') + a.answer);
    int found = -1;
    for (const ExamRecord &record : records) {
        if (knownId > 0 && record.examRecordId != knownId)
            continue;
        for (const ExamRecordQuestion &q : record.questions) {
            if (q.id != e.questionId)
                continue;
            QSet<QString> held;
            for (const StudentAnswer &a : q.answers)
                held.insert(QString::number(a.sid) + QLatin1Char('=') + a.answer);
            if (held == sent)
                found = qMax(found, record.examRecordId);
        }
    }
    return found;
}

} // namespace

ResultUploadLine *ResultUploadLine::instance()
{
    return Services::instanceOf<ResultUploadLine>([] { return new ResultUploadLine(PlatMgr::instance()); });
}

ResultUploadLine::ResultUploadLine(PlatMgr *platform, QObject *parent)
    : QObject(parent), mPlatform(platform), mRunKey(QString::number(QDateTime::currentMSecsSinceEpoch()))
{
    mRetryTimer.setSingleShot(true);
    mRetryTimer.setInterval(30000);
    connect(&mRetryTimer, &QTimer::timeout, this, &ResultUploadLine::sendHead);
    mOpenSendTimer.setSingleShot(true);
    connect(&mOpenSendTimer, &QTimer::timeout, this, &ResultUploadLine::sendHead);

    connect(platform->exams(), &ExamApi::upload_exam_answer_result, this,
            [this](int code, const QString &msg, int id) { onResult(Paper, code, msg, id); });
    connect(platform->exams(), &ExamApi::upload_tiku_exam_answer_result, this,
            [this](int code, const QString &msg, int id) { onResult(QuestionBank, code, msg, id); });
    connect(platform->exams(), &ExamApi::save_student_answer_result, this,
            [this](int code, const QString &msg) { onResult(QuickQuestion, code, msg, -1); });
    connect(platform->exams(), &ExamApi::get_exam_his_detail_result, this,
            [this](int code, const QString &msg, int, int, int request) {
                onCheckResult(Paper, code, msg, request);
            });
    connect(platform->exams(), &ExamApi::get_tiku_exam_his_detail_result, this,
            [this](int code, const QString &msg, int, int, int request) {
                onCheckResult(QuestionBank, code, msg, request);
            });
    // A logout comes first in both cases; an invalid session logs out and then says so.
    connect(platform, &PlatMgr::logout_platform, this, &ResultUploadLine::onSessionEnded);
    connect(platform, &PlatMgr::session_invalid, this, &ResultUploadLine::onSessionEnded);
    // Queued: a receiver of the login result may end the session at once (an agent without
    // authority); the line goes on only when the login stands.
    connect(
        platform, &PlatMgr::login_result, this,
        [this](int code) {
            if (code == ReplyCode::Success) {
                // A new session hears again what went wrong with stored results.
                mToldKeptAside = false;
                mToldNotStored = false;
                onLogin();
            }
        },
        Qt::QueuedConnection);
    // Made during a session: what that teacher's earlier runs left goes now.
    if (platform->loggedIn())
        QTimer::singleShot(0, this, [this] {
            if (currentTeacher() > 0)
                onLogin();
        });
}

ResultUploadLine::~ResultUploadLine()
{
    if (!mQueue.isEmpty())
        qWarning().noquote().nospace() << "result upload line closes with " << mQueue.size()
                                       << " uploads not taken by the platform; they stay stored";
}

QString ResultUploadLine::folder()
{
    return DataDir::instance()->path + QStringLiteral("/uploads");
}

QString ResultUploadLine::keptFolder()
{
    return folder() + QStringLiteral("/kept");
}

int ResultUploadLine::openAnswering(int examRecordId)
{
    const int answering = mNextAnswering++;
    mRecordIds.insert(answering, examRecordId > 0 ? examRecordId : -1);
    qInfo().noquote().nospace() << "exam upload answering " << answering
                                << " examRecordId: " << recordId(answering);
    return answering;
}

int ResultUploadLine::recordId(int answering) const
{
    return mRecordIds.value(answering, -1);
}

void ResultUploadLine::setRetryInterval(std::chrono::milliseconds interval)
{
    mRetryTimer.setInterval(int(interval.count()));
}

int ResultUploadLine::teacher() const
{
    return currentTeacher();
}

int ResultUploadLine::lessonNow() const
{
    return mPlatform->timetable()->current_lesson();
}

int ResultUploadLine::currentTeacher() const
{
    return mPlatform && mPlatform->loggedIn() ? mPlatform->teacherUserId() : 0;
}

int ResultUploadLine::indexOf(qint64 id) const
{
    for (int i = 0; i < mQueue.size(); ++i) {
        if (mQueue.at(i).id == id)
            return i;
    }
    return -1;
}

int ResultUploadLine::headIndex() const
{
    const int teacher = currentTeacher();
    if (teacher <= 0)
        return -1;
    for (int i = 0; i < mQueue.size(); ++i) {
        if (mQueue.at(i).teacher == teacher)
            return i;
    }
    return -1;
}

qint64 ResultUploadLine::enqueue(const Entry &entry)
{
    Entry e = entry;
    // The stored entries of this teacher come first: the file about to be written holds them too.
    if (e.teacher > 0 && !mLoadedTeachers.contains(e.teacher))
        loadStored(e.teacher);
    // Ascending in queue order, across runs of the program as well.
    e.id = qMax(mLastId + 1, QDateTime::currentMSecsSinceEpoch() * 1000);
    mLastId = e.id;
    if (e.teacher <= 0 || e.groupId <= 0) {
        // Sent under whoever logs in next, it would land in another teacher's records or in no
        // class; it stays on this computer instead.
        qWarning().noquote().nospace()
            << "result upload of no teacher or no class kept aside route: " << routeName(e.route)
            << " questionId: " << e.questionId << " teacher: " << e.teacher << " groupId: " << e.groupId;
        keepAside(QJsonArray{storedJson(e, answeringKey(e.answering), recordId(e.answering))},
                  fileKey(e.teacher, e.groupId));
        tellKeptAside();
        QTimer::singleShot(0, this, [this, e] {
            const QString msg = QStringLiteral("答题结果缺少教师或班级，未上传");
            Q_EMIT upload_result(e.answering, e.questionId, KeptAside, msg, recordId(e.answering));
            Q_EMIT entry_result(e.id, KeptAside, msg);
        });
        return e.id;
    }
    mQueue.append(e);
    save();
    qInfo().noquote().nospace() << "result upload queued route: " << routeName(e.route)
                                << " questionId: " << e.questionId << " answering: " << e.answering
                                << " groupId: " << e.groupId
                                << " answers: " << (e.route == QuickQuestion ? -1 : int(e.answers.size()))
                                << " waiting: " << mQueue.size();
    sendHead();
    return e.id;
}

bool ResultUploadLine::contains(qint64 id) const
{
    return indexOf(id) >= 0;
}

bool ResultUploadLine::replace(qint64 id, const Entry &entry)
{
    const int i = indexOf(id);
    if (i < 0 || ((mInFlight || mSendOpen) && mSentId == id))
        return false;
    Entry e = entry;
    e.id = id;
    e.teacher = mQueue.at(i).teacher;
    e.sentAt = mQueue.at(i).sentAt;
    mQueue.replace(i, e);
    save();
    sendHead();
    return true;
}

void ResultUploadLine::retry()
{
    sendHead();
}

void ResultUploadLine::sendHead()
{
    if (mInFlight)
        return;
    if (mSendOpen) {
        // The answer to the send of an ended session may still come: nothing goes again before
        // that connection has ended, at the latest when the cloud client would have given it up.
        const qint64 limit =
            (mPlatform ? qint64(mPlatform->replyTimeout().count()) : 30000) + 1000 - mSentClock.elapsed();
        if (limit > 0) {
            qInfo().noquote().nospace()
                << "result upload waits " << limit << " ms for the connection of the last send";
            mOpenSendTimer.start(int(limit));
            return;
        }
        mSendOpen = false;
    }
    if (!mPlatform || !mPlatform->loggedIn()) {
        if (!mQueue.isEmpty())
            qInfo().noquote().nospace() << "result upload waits for a login, waiting: " << mQueue.size();
        return;
    }
    // Nothing goes while the files are behind the line: a taken entry still stored would go again
    // after the next login.
    if (!storedUpToDate()) {
        qInfo().noquote().nospace() << "result upload waits for the data folder, waiting: " << mQueue.size();
        return;
    }
    const int index = headIndex();
    if (index < 0)
        return;
    mRetryTimer.stop();
    if (mQueue.at(index).sentAt > 0 && mQueue.at(index).route != QuickQuestion) {
        // An earlier send of it may have been taken: the records say so before it goes again.
        checkHead(mQueue.at(index));
        return;
    }
    const qint64 sentBefore = mQueue.at(index).sentAt;
    // Marked before the request leaves: a program ended from here on asks first after its restart.
    // A mark that cannot be stored sends nothing: the entry waits for the folder.
    mQueue[index].sentAt = QDateTime::currentMSecsSinceEpoch();
    if (!save()) {
        mQueue[index].sentAt = sentBefore;
        qWarning().noquote().nospace() << "result upload questionId: " << mQueue.at(index).questionId
                                       << " waits: its sent mark cannot be stored";
        return;
    }
    if (sentBefore > 0) {
        qWarning().noquote().nospace()
            << "result upload questionId: " << mQueue.at(index).questionId
            << " goes again after a send of unknown outcome; it may be saved twice";
        mSentAgain.insert(mQueue.at(index).id);
    }
    // A copy: the result may arrive (and the line move) before the call returns.
    const Entry e = mQueue.at(index);
    const int id = recordId(e.answering);
    mInFlight = true;
    mSentId = e.id;
    mSentClock.start();
    qInfo().noquote().nospace() << "result upload send route: " << routeName(e.route)
                                << " questionId: " << e.questionId << " examRecordId: " << id;
    switch (e.route) {
    case QuickQuestion:
        mPlatform->exams()->save_student_answer(
            e.questionId, e.answerInfo, e.course, e.uploadTime, e.rightAnswer, e.groupId,
            e.teacherSid > 0 ? e.teacherSid : mPlatform->teacherSid(), 1, e.lesson);
        break;
    case QuestionBank:
        mPlatform->exams()->upload_tiku_exam_answer(e.groupId, e.examId, id, e.questionId, e.answers,
                                                    e.lastRecordData, lessonOf(e));
        break;
    case Paper:
        mPlatform->exams()->upload_exam_answer(e.groupId, e.examId, id, e.questionId, e.answers,
                                               e.lastRecordData, lessonOf(e));
        break;
    }
}

// The result signals name no upload: a result of the route of the last send is that send's.
void ResultUploadLine::onResult(Route route, int code, const QString &msg, int examRecordId)
{
    const int index = indexOf(mSentId);
    if (mChecking || index < 0 || mQueue.at(index).route != route || !(mInFlight || mSendOpen)) {
        qInfo().noquote().nospace() << "result upload result code: " << code
                                    << " for no upload of the line, ignored";
        return;
    }
    const Entry head = mQueue.at(index);
    // The entry went again after a new login while the answer to its send of the ended session was
    // still out: the send in flight answers for it.
    if (mInFlight && mPlatform && mPlatform->answerOfEndedSession()) {
        qInfo().noquote().nospace() << "result upload questionId: " << head.questionId << " code: " << code
                                    << " answers a send of an ended session; the new send decides";
        return;
    }
    const bool wasInFlight = mInFlight;
    mInFlight = false;
    mSendOpen = false;
    mOpenSendTimer.stop();

    const bool uncertain = mPlatform && mPlatform->outcomeUncertain();
    if (code != ReplyCode::Success) {
        if (wasInFlight && uncertain && head.route != QuickQuestion) {
            // The platform may have taken it all the same: the records say so before anything
            // is sent again or the class hears of a failure.
            mUncertainText = msg;
            checkHead(head);
        } else if (wasInFlight) {
            // The platform's own refusal: it did not take it.
            if (!uncertain)
                clearSent(head.id);
            failHead(head, code, msg, true);
        } else {
            // The end of the session counted it as failed already.
            qInfo().noquote().nospace() << "result upload questionId: " << head.questionId
                                        << " late failure code: " << code << ", still waiting";
            sendHead();
        }
        return;
    }
    if (head.route != QuickQuestion && examRecordId <= 0 && recordId(head.answering) <= 0) {
        // Taken, but the answer names no record for the answering's later questions: the
        // records name it.
        qWarning().noquote().nospace() << "result upload questionId: " << head.questionId
                                       << " taken without a record id; asking the class's records";
        mUncertainText = QStringLiteral("数据格式错误");
        checkHead(head);
        return;
    }

    taken(index, examRecordId, msg);
}

void ResultUploadLine::clearSent(qint64 id)
{
    const int index = indexOf(id);
    if (index < 0 || mQueue.at(index).sentAt == 0)
        return;
    mQueue[index].sentAt = 0;
    save();
}

void ResultUploadLine::taken(int index, int examRecordId, const QString &msg)
{
    const Entry head = mQueue.takeAt(index);
    mShownFailure.clear();
    mUncertainText.clear();
    mRetryTimer.stop();
    if (examRecordId > 0)
        mRecordIds.insert(head.answering, examRecordId);
    // Its file may still hold it (a folder turned read-only): it is never read back as waiting,
    // and the file is rewritten before anything else goes.
    mTakenUnstored.insert(head.id);
    save();
    if (mSentAgain.remove(head.id))
        tellMaybeTwice(head);
    const int id = recordId(head.answering);
    qInfo().noquote().nospace() << "result upload done questionId: " << head.questionId
                                << " examRecordId: " << id << " waiting: " << mQueue.size();
    Q_EMIT upload_result(head.answering, head.questionId, ReplyCode::Success, msg, id);
    Q_EMIT entry_result(head.id, ReplyCode::Success, msg);
    sendHead();
}

void ResultUploadLine::checkHead(const Entry &head)
{
    mInFlight = true;
    mChecking = true;
    mSentId = head.id;
    mSentClock.start();
    qInfo().noquote().nospace() << "result upload questionId: " << head.questionId
                                << " of unknown outcome; asking the class's records examId: " << head.examId
                                << " groupId: " << head.groupId;
    mCheckRequest = head.route == Paper
                        ? mPlatform->exams()->get_exam_his_detail(head.examId, head.groupId)
                        : mPlatform->exams()->get_tiku_exam_his_detail(head.examId, head.groupId);
}

void ResultUploadLine::onCheckResult(Route route, int code, const QString &msg, int request)
{
    // Only the answer to the line's own request: another reader's records are of another paper,
    // class or moment.
    if (!mChecking || request != mCheckRequest)
        return;
    const int index = indexOf(mSentId);
    if (index < 0 || mQueue.at(index).route != route)
        return;
    mChecking = false;
    mInFlight = false;
    const Entry head = mQueue.at(index);
    if (code != ReplyCode::Success) {
        // Still unknown: asked again before the next send.
        qWarning().noquote().nospace() << "result upload records not read code: " << code << " msg: " << msg;
        failHead(head, ReplyCode::Timeout, uncertainText(), true);
        return;
    }
    const QList<ExamRecord> &records =
        route == Paper ? mPlatform->exams()->examRecords() : mPlatform->exams()->tikuExamRecords();
    const int held = recordHolding(head, records, recordId(head.answering));
    if (held > 0) {
        qInfo().noquote().nospace() << "result upload questionId: " << head.questionId
                                    << " is held by the platform in record " << held;
        taken(index, held, QString());
        return;
    }
    qWarning().noquote().nospace() << "result upload questionId: " << head.questionId
                                   << " is not held by the platform; it goes again";
    clearSent(head.id);
    if (mUncertainText.isEmpty()) {
        // A send of an earlier run of the program (or of an ended session) that never arrived:
        // nothing failed here, it simply goes now.
        sendHead();
        return;
    }
    const QString text = uncertainText();
    mUncertainText.clear();
    failHead(head, ReplyCode::Timeout, text, true);
}

QString ResultUploadLine::uncertainText() const
{
    return mUncertainText.isEmpty() ? QStringLiteral("网络超时") : mUncertainText;
}

void ResultUploadLine::onSessionEnded()
{
    if (mChecking) {
        // No send is open; the entry stays uncertain and is asked about after the next login.
        mChecking = false;
        mInFlight = false;
        const int index = indexOf(mSentId);
        if (index >= 0)
            failHead(mQueue.at(index), ReplyCode::SessionInvalid, QString(), false);
        return;
    }
    const int index = indexOf(mSentId);
    // Whether it is the last send's own answer that found the session gone: its connection ended.
    const QString ending = mPlatform ? mPlatform->sessionEndingPath() : QString();
    const bool ownAnswer =
        index >= 0 && !ending.isEmpty() && ending.endsWith(QLatin1String(routePath(mQueue.at(index).route)));
    if (ownAnswer) {
        mSendOpen = false;
        // The platform refused the send for the session: it took nothing.
        if (mInFlight)
            clearSent(mSentId);
    }
    if (!mInFlight)
        return;
    mInFlight = false;
    // Else its answer may still come over the connection that is open.
    mSendOpen = !ownAnswer;
    if (index < 0)
        return;
    // The login window tells the teacher; a box would only stand in its way.
    failHead(mQueue.at(index), ReplyCode::SessionInvalid, QString(), false);
}

void ResultUploadLine::onLogin()
{
    const int teacher = currentTeacher();
    if (teacher <= 0)
        return;
    mLoadedTeachers.remove(teacher);
    loadStored(teacher);
    sendHead();
}

void ResultUploadLine::failHead(const Entry &head, int code, const QString &msg, bool show)
{
    const int id = recordId(head.answering);
    qWarning().noquote().nospace() << "result upload failed questionId: " << head.questionId
                                   << " examRecordId: " << id << " code: " << code << " msg: " << msg
                                   << "; kept, waiting: " << mQueue.size();
    mRetryTimer.start();
    Q_EMIT upload_result(head.answering, head.questionId, code, msg, id);
    Q_EMIT entry_result(head.id, code, msg);
    if (!show)
        return;
    const QString text =
        msg.isEmpty() ? QStringLiteral("答题结果上传失败(错误码 %1)，稍后自动重新上传").arg(code) : msg;
    // Retries that fail alike every interval would put the same box over the class again and again.
    if (text == mShownFailure)
        return;
    mShownFailure = text;
    Q_EMIT notice(QStringLiteral("警告"), text, false);
}
