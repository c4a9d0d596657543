#include "quiz/resultuploadline.h"

#include "cloud/examapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/datadir.h"
#include "foundation/services.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr int kFileFormat = 1;

// Each route's word in the stored files and the path of its request below the platform's base.
struct RouteInfo
{
    ResultUploadLine::Route route;
    const char *name;
    const char *path;
};
constexpr RouteInfo kRoutes[] = {
    {ResultUploadLine::Paper, "paper", "/exam/answer.htm"},
    {ResultUploadLine::QuestionBank, "questionBank", "/tiku/exam/answer.htm"},
    {ResultUploadLine::QuickQuestion, "quickQuestion", "/student/answer/save.htm"},
};

const RouteInfo &infoOf(ResultUploadLine::Route route)
{
    for (const RouteInfo &info : kRoutes) {
        if (info.route == route)
            return info;
    }
    return kRoutes[0];
}

const char *routeName(ResultUploadLine::Route route)
{
    return infoOf(route).name;
}

const char *routePath(ResultUploadLine::Route route)
{
    return infoOf(route).path;
}

bool routeOf(const QString &name, ResultUploadLine::Route *route)
{
    for (const RouteInfo &info : kRoutes) {
        if (name == QLatin1String(info.name)) {
            *route = info.route;
            return true;
        }
    }
    return false;
}

QString fileKey(int teacher, int groupId)
{
    return QStringLiteral("%1_%2").arg(teacher).arg(groupId);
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
    // A logout comes first in both cases; an invalid session logs out and then says so.
    connect(platform, &PlatMgr::logout_platform, this, &ResultUploadLine::onSessionEnded);
    connect(platform, &PlatMgr::session_invalid, this, &ResultUploadLine::onSessionEnded);
    // Queued: a receiver of the login result may end the session at once (an agent without
    // authority); the line goes on only when the login stands.
    connect(
        platform, &PlatMgr::login_result, this,
        [this](int code) {
            if (code == ReplyCode::Success)
                onLogin();
        },
        Qt::QueuedConnection);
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
    for (int i = 0; i < mQueue.size(); ++i) {
        if (mQueue.at(i).teacher == 0 || mQueue.at(i).teacher == teacher)
            return i;
    }
    return -1;
}

qint64 ResultUploadLine::enqueue(const Entry &entry)
{
    Entry e = entry;
    e.teacher = currentTeacher();
    // The stored entries of this teacher come first: the file about to be written holds them too.
    if (!mLoadedTeachers.contains(e.teacher))
        loadStored(e.teacher);
    // Ascending in queue order, across runs of the program as well.
    e.id = qMax(mLastId + 1, QDateTime::currentMSecsSinceEpoch() * 1000);
    mLastId = e.id;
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
    const int index = headIndex();
    if (index < 0)
        return;
    mRetryTimer.stop();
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
                                                    e.lastRecordData);
        break;
    case Paper:
        mPlatform->exams()->upload_exam_answer(e.groupId, e.examId, id, e.questionId, e.answers,
                                               e.lastRecordData);
        break;
    }
}

// The result signals name no upload: a result of the route of the last send is that send's.
void ResultUploadLine::onResult(Route route, int code, const QString &msg, int examRecordId)
{
    const int index = indexOf(mSentId);
    if (index < 0 || mQueue.at(index).route != route || !(mInFlight || mSendOpen)) {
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

    if (code != ReplyCode::Success) {
        if (wasInFlight) {
            failHead(head, code, msg, true);
        } else {
            // The end of the session counted it as failed already.
            qInfo().noquote().nospace() << "result upload questionId: " << head.questionId
                                        << " late failure code: " << code << ", still waiting";
            sendHead();
        }
        return;
    }

    mQueue.removeAt(index);
    mShownFailure.clear();
    mRetryTimer.stop();
    if (examRecordId > 0)
        mRecordIds.insert(head.answering, examRecordId);
    save();
    const int id = recordId(head.answering);
    qInfo().noquote().nospace() << "result upload done questionId: " << head.questionId
                                << " examRecordId: " << id << " waiting: " << mQueue.size();
    Q_EMIT upload_result(head.answering, head.questionId, code, msg, id);
    Q_EMIT entry_result(head.id, code, msg);
    sendHead();
}

void ResultUploadLine::onSessionEnded()
{
    const int index = indexOf(mSentId);
    // Whether it is the last send's own answer that found the session gone: its connection ended.
    const QString ending = mPlatform ? mPlatform->sessionEndingPath() : QString();
    const bool ownAnswer =
        index >= 0 && !ending.isEmpty() && ending.endsWith(QLatin1String(routePath(mQueue.at(index).route)));
    if (ownAnswer)
        mSendOpen = false;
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
    loadStored(currentTeacher());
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
    // Last: the box runs its own event loop, in which the line may move on.
    AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("警告"), text, QMessageBox::Ok);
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

void ResultUploadLine::save()
{
    QMap<QString, QJsonArray> files;
    for (const Entry &e : qAsConst(mQueue)) {
        QJsonArray answers;
        for (const StudentAnswer &a : e.answers)
            answers.append(QJsonObject{{QStringLiteral("sid"), a.sid},
                                       {QStringLiteral("answer"), a.answer},
                                       {QStringLiteral("answerTime"), a.answerTime}});
        QJsonObject o{{QStringLiteral("id"), QString::number(e.id)},
                      {QStringLiteral("route"), QLatin1String(routeName(e.route))},
                      {QStringLiteral("groupId"), e.groupId},
                      {QStringLiteral("questionId"), e.questionId}};
        if (e.route == QuickQuestion) {
            o.insert(QStringLiteral("studentAnswerInfo"), e.answerInfo);
            o.insert(QStringLiteral("course"), e.course);
            o.insert(QStringLiteral("uploadTime"), e.uploadTime);
            o.insert(QStringLiteral("rightAnswer"), e.rightAnswer);
            o.insert(QStringLiteral("teacherId"), e.teacherSid);
            o.insert(QStringLiteral("lesson"), e.lesson);
        } else {
            o.insert(QStringLiteral("answering"), answeringKey(e.answering));
            o.insert(QStringLiteral("examRecordId"), recordId(e.answering));
            o.insert(QStringLiteral("examId"), e.examId);
            o.insert(QStringLiteral("lastRecordData"), e.lastRecordData);
            o.insert(QStringLiteral("answers"), answers);
        }
        files[fileKey(e.teacher, e.groupId)].append(o);
    }

    const QString dir = folder();
    if (!files.isEmpty() && !QDir().mkpath(dir))
        qWarning().noquote() << QStringLiteral("result upload folder not made: ") + dir;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QJsonObject document{{QStringLiteral("format"), kFileFormat},
                                   {QStringLiteral("entries"), it.value()}};
        const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Compact);
        // Replaced whole: a program ended mid-write leaves the last complete file.
        QSaveFile file(dir + QLatin1Char('/') + it.key() + QStringLiteral(".json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            qWarning().noquote() << QStringLiteral("result upload not stored: ") + file.fileName();
    }
    for (const QString &key : qAsConst(mFiles)) {
        if (!files.contains(key))
            QFile::remove(dir + QLatin1Char('/') + key + QStringLiteral(".json"));
    }
    mFiles = QSet<QString>(files.keyBegin(), files.keyEnd());
}

void ResultUploadLine::loadStored(int teacher)
{
    mLoadedTeachers.insert(teacher);
    int added = 0;
    // The entries queued while nobody was logged in are this teacher's.
    if (teacher != 0) {
        for (Entry &e : mQueue) {
            if (e.teacher == 0) {
                e.teacher = teacher;
                ++added;
            }
        }
    }
    const QDir dir(folder());
    QStringList patterns{QStringLiteral("0_*.json")};
    if (teacher != 0)
        patterns << QStringLiteral("%1_*.json").arg(teacher);
    for (const QString &name : dir.entryList(patterns, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << QStringLiteral("result upload file not readable: ") + file.fileName();
            continue;
        }
        const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
        if (document.value(QStringLiteral("format")).toInt() != kFileFormat) {
            qWarning().noquote() << QStringLiteral("result upload file of no known format kept aside: ") +
                                        file.fileName();
            continue;
        }
        const int fileTeacher = name.section(QLatin1Char('_'), 0, 0).toInt();
        for (const QJsonValue &value : document.value(QStringLiteral("entries")).toArray()) {
            const QJsonObject o = value.toObject();
            Entry e;
            bool numeric = false;
            e.id = o.value(QStringLiteral("id")).toString().toLongLong(&numeric);
            if (!numeric || !routeOf(o.value(QStringLiteral("route")).toString(), &e.route) || contains(e.id))
                continue;
            e.teacher = fileTeacher != 0 ? fileTeacher : teacher;
            e.groupId = o.value(QStringLiteral("groupId")).toInt();
            e.questionId = o.value(QStringLiteral("questionId")).toInt();
            if (e.route == QuickQuestion) {
                e.answerInfo = o.value(QStringLiteral("studentAnswerInfo")).toString();
                e.course = o.value(QStringLiteral("course")).toString();
                e.uploadTime = o.value(QStringLiteral("uploadTime")).toString();
                e.rightAnswer = o.value(QStringLiteral("rightAnswer")).toString();
                e.teacherSid = o.value(QStringLiteral("teacherId")).toInt();
                e.lesson = o.value(QStringLiteral("lesson")).toInt();
            } else {
                e.answering = answeringOfKey(o.value(QStringLiteral("answering")).toString(),
                                             o.value(QStringLiteral("examRecordId")).toInt(-1));
                e.examId = o.value(QStringLiteral("examId")).toInt();
                e.lastRecordData = o.value(QStringLiteral("lastRecordData")).toInt();
                for (const QJsonValue &a : o.value(QStringLiteral("answers")).toArray()) {
                    StudentAnswer answer;
                    answer.sid = a.toObject().value(QStringLiteral("sid")).toInt();
                    answer.answer = a.toObject().value(QStringLiteral("answer")).toString();
                    answer.answerTime = a.toObject().value(QStringLiteral("answerTime")).toInt();
                    e.answers.append(answer);
                }
            }
            mLastId = qMax(mLastId, e.id);
            mQueue.append(e);
            ++added;
        }
    }
    if (added == 0)
        return;
    std::stable_sort(mQueue.begin(), mQueue.end(),
                     [](const Entry &a, const Entry &b) { return a.id < b.id; });
    qInfo().noquote().nospace() << "result upload took " << added
                                << " stored uploads, waiting: " << mQueue.size();
    // The entries of nobody now belong to this teacher's files.
    save();
}
