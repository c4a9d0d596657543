#include "cloud/resultuploadline.h"

#include "cloud/examapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "foundation/services.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>

#include <algorithm>

ResultUploadLine *ResultUploadLine::instance()
{
    return Services::instanceOf<ResultUploadLine>([] { return new ResultUploadLine(PlatMgr::instance()); });
}

ResultUploadLine::ResultUploadLine(PlatMgr *platform, QObject *parent)
    : QObject(parent), mPlatform(platform), mCheck(platform),
      mRunKey(QString::number(QDateTime::currentMSecsSinceEpoch()))
{
    mRetryTimer.setSingleShot(true);
    mRetryTimer.setInterval(30000);
    connect(&mRetryTimer, &QTimer::timeout, this, &ResultUploadLine::sendHead);
    mOpenSendTimer.setSingleShot(true);
    connect(&mOpenSendTimer, &QTimer::timeout, this, &ResultUploadLine::sendHead);
    connect(&mStore, &ResultStore::notice, this, &ResultUploadLine::notice);

    connect(platform->exams(), &ExamApi::upload_exam_answer_result, this,
            [this](int code, const QString &msg, int id) { onResult(Paper, code, msg, id); });
    connect(platform->exams(), &ExamApi::upload_tiku_exam_answer_result, this,
            [this](int code, const QString &msg, int id) { onResult(QuestionBank, code, msg, id); });
    connect(platform->exams(), &ExamApi::save_student_answer_result, this,
            [this](int code, const QString &msg) { onResult(QuickQuestion, code, msg, -1); });
    connect(&mCheck, &ResultRecordCheck::answered, this, &ResultUploadLine::onCheckResult);
    // A logout comes first in both cases; an invalid session logs out and then says so.
    connect(platform, &PlatMgr::logout_platform, this, &ResultUploadLine::onSessionEnded);
    connect(platform, &PlatMgr::session_invalid, this, &ResultUploadLine::onSessionEnded);
    // Queued: a receiver of the login result may end the session at once (an agent without
    // authority); the line goes on only when the login stands.
    connect(
        platform, &PlatMgr::login_result, this,
        [this](int code) {
            if (code == ReplyCode::Success) {
                mStore.resetNotices();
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
    return ResultStore::folder();
}

QString ResultUploadLine::keptFolder()
{
    return ResultStore::keptFolder();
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
            << "result upload of no teacher or no class kept aside route: " << ResultStore::routeName(e.route)
            << " questionId: " << e.questionId << " teacher: " << e.teacher << " groupId: " << e.groupId;
        mStore.keepAside({e, answeringKey(e.answering), recordId(e.answering)});
        QTimer::singleShot(0, this, [this, e] {
            const QString msg = QStringLiteral("答题结果缺少教师或班级，未上传");
            Q_EMIT upload_result(e.answering, e.questionId, KeptAside, msg, recordId(e.answering));
            Q_EMIT entry_result(e.id, KeptAside, msg);
        });
        return e.id;
    }
    mQueue.append(e);
    save();
    qInfo().noquote().nospace() << "result upload queued route: " << ResultStore::routeName(e.route)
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
    qInfo().noquote().nospace() << "result upload send route: " << ResultStore::routeName(e.route)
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
    if (mCheck.asking() || index < 0 || mQueue.at(index).route != route || !(mInFlight || mSendOpen)) {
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
    mSentId = head.id;
    mSentClock.start();
    mCheck.ask(head);
}

void ResultUploadLine::onCheckResult(Route route, int code, const QString &msg,
                                     const QList<ExamRecord> &records)
{
    const int index = indexOf(mSentId);
    if (index < 0 || mQueue.at(index).route != route)
        return;
    mCheck.end();
    mInFlight = false;
    const Entry head = mQueue.at(index);
    if (code != ReplyCode::Success) {
        // Still unknown: asked again before the next send.
        qWarning().noquote().nospace() << "result upload records not read code: " << code << " msg: " << msg;
        failHead(head, ReplyCode::Timeout, uncertainText(), true);
        return;
    }
    const int held = ResultRecordCheck::recordHolding(head, records, recordId(head.answering));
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
    if (mCheck.asking()) {
        // No send is open; the entry stays uncertain and is asked about after the next login.
        mCheck.end();
        mInFlight = false;
        const int index = indexOf(mSentId);
        if (index >= 0)
            failHead(mQueue.at(index), ReplyCode::SessionInvalid, QString(), false);
        return;
    }
    const int index = indexOf(mSentId);
    // Whether it is the last send's own answer that found the session gone: its connection ended.
    const QString ending = mPlatform ? mPlatform->sessionEndingPath() : QString();
    const bool ownAnswer = index >= 0 && !ending.isEmpty() &&
                           ending.endsWith(QLatin1String(ResultStore::routePath(mQueue.at(index).route)));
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

// ---- Storage --------------------------------------------------------------------------------------

QString ResultUploadLine::answeringKey(int answering) const
{
    const QString stored = mStoredAnswerings.key(answering);
    return stored.isEmpty() ? mRunKey + QLatin1Char('-') + QString::number(answering) : stored;
}

int ResultUploadLine::answeringOfKey(const QString &key, int storedRecordId)
{
    auto it = mStoredAnswerings.constFind(key);
    if (it != mStoredAnswerings.cend()) {
        if (storedRecordId > 0 && recordId(it.value()) < 0)
            mRecordIds.insert(it.value(), storedRecordId);
        return it.value();
    }
    const int answering = openAnswering(storedRecordId);
    mStoredAnswerings.insert(key, answering);
    return answering;
}

bool ResultUploadLine::save()
{
    if (!mStore.mayWrite()) {
        qWarning().noquote() << QStringLiteral(
            "result upload not stored: the data folder is another program's");
        mSaveOwed = true;
        mRetryTimer.start();
        return false;
    }
    // A file is written whole from the line: what is stored for its teacher is read into it first
    // (not read while the folder was another program's).
    QSet<int> unread;
    for (const Entry &e : qAsConst(mQueue)) {
        if (e.teacher > 0 && !mLoadedTeachers.contains(e.teacher))
            unread.insert(e.teacher);
    }
    if (currentTeacher() > 0 && !mLoadedTeachers.contains(currentTeacher()))
        unread.insert(currentTeacher());
    for (const int teacher : qAsConst(unread))
        loadStored(teacher);
    // Grouped only now: a file written without what was just read into the line would lose it.
    QMap<QString, QList<ResultStore::StoredEntry>> files;
    for (const Entry &e : qAsConst(mQueue))
        files[ResultStore::fileKey(e.teacher, e.groupId)].append(
            {e, answeringKey(e.answering), recordId(e.answering)});
    mSaveOwed = !mStore.write(files);
    if (mSaveOwed) {
        mRetryTimer.start();
        return false;
    }
    mTakenUnstored.clear();
    return true;
}

bool ResultUploadLine::storedUpToDate()
{
    return !mSaveOwed || save();
}

void ResultUploadLine::loadStored(int teacher)
{
    if (teacher <= 0)
        return;
    // The waiting results of the program that holds the data folder are its own to send.
    if (!mStore.mayWrite()) {
        mSaveOwed = true;
        mRetryTimer.start();
        return;
    }
    mLoadedTeachers.insert(teacher);
    QList<ResultStore::StoredEntry> stored;
    if (!mStore.read(teacher, &stored))
        return;
    int added = 0;
    for (const ResultStore::StoredEntry &s : qAsConst(stored)) {
        Entry e = s.entry;
        // A taken entry whose file could not be rewritten is the platform's already.
        if (contains(e.id) || mTakenUnstored.contains(e.id))
            continue;
        if (e.route != QuickQuestion)
            e.answering = answeringOfKey(s.answeringKey, s.recordId);
        mLastId = qMax(mLastId, e.id);
        mQueue.append(e);
        ++added;
    }
    std::stable_sort(mQueue.begin(), mQueue.end(),
                     [](const Entry &a, const Entry &b) { return a.id < b.id; });
    qInfo().noquote().nospace() << "result upload took " << added
                                << " stored uploads, waiting: " << mQueue.size();
    // Every file read is written anew from the line, or removed.
    save();
}

void ResultUploadLine::tellMaybeTwice(const Entry &e)
{
    const QString what = e.route == QuickQuestion
                             ? QStringLiteral("%1 %2 的提问结果").arg(e.course, e.uploadTime)
                             : QStringLiteral("试卷第 %1 题的答题结果").arg(e.questionId);
    const QString text = QStringLiteral("%1上次上传时没有收到平台的答复，已再次上传，"
                                        "在平台上可能出现两次（如有重复，请在平台上删除其中一条）。")
                             .arg(what);
    Q_EMIT notice(QStringLiteral("提示"), text, true);
}
