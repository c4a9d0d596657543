#include "cloud/resultuploadline.h"

#include "cloud/examapi.h"
#include "cloud/examrecord.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/datadir.h"
#include "foundation/jsontext.h"
#include "foundation/services.h"
#include "foundation/storedfile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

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
        if (name.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0) {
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

// A stored number, also when it was written as text ("101"); `fallback` when it is neither.
qint64 numberOf(const QJsonValue &value, qint64 fallback = 0)
{
    if (value.isDouble()) {
        // Past what a double holds exactly (or not finite), it names no id.
        const double d = value.toDouble();
        return std::isfinite(d) && std::fabs(d) <= 9007199254740992.0 ? qint64(d) : fallback;
    }
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

QJsonObject entryJson(const ResultUploadLine::Entry &e, const QString &answering, int recordId)
{
    QJsonObject o{{QStringLiteral("id"), QString::number(e.id)},
                  {QStringLiteral("route"), QLatin1String(routeName(e.route))},
                  {QStringLiteral("groupId"), e.groupId},
                  {QStringLiteral("questionId"), e.questionId}};
    if (e.route == ResultUploadLine::QuickQuestion) {
        o.insert(QStringLiteral("studentAnswerInfo"), e.answerInfo);
        o.insert(QStringLiteral("course"), e.course);
        o.insert(QStringLiteral("uploadTime"), e.uploadTime);
        o.insert(QStringLiteral("rightAnswer"), e.rightAnswer);
        o.insert(QStringLiteral("teacherId"), e.teacherSid);
        o.insert(QStringLiteral("lesson"), e.lesson);
        return o;
    }
    QJsonArray answers;
    for (const StudentAnswer &a : e.answers)
        answers.append(QJsonObject{{QStringLiteral("sid"), a.sid},
                                   {QStringLiteral("answer"), a.answer},
                                   {QStringLiteral("answerTime"), a.answerTime}});
    o.insert(QStringLiteral("answering"), answering);
    o.insert(QStringLiteral("examRecordId"), recordId);
    o.insert(QStringLiteral("examId"), e.examId);
    o.insert(QStringLiteral("lastRecordData"), e.lastRecordData);
    o.insert(QStringLiteral("answers"), answers);
    return o;
}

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

QByteArray fileBytes(const QJsonArray &entries)
{
    const QJsonObject document{{QStringLiteral("format"), kFileFormat}, {QStringLiteral("entries"), entries}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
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
            [this](int code, const QString &msg) { onCheckResult(Paper, code, msg); });
    connect(platform->exams(), &ExamApi::get_tiku_exam_his_detail_result, this,
            [this](int code, const QString &msg) { onCheckResult(QuestionBank, code, msg); });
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
        keepAside(QJsonArray{entryJson(e, answeringKey(e.answering), recordId(e.answering))},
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
    if (e.id == mUncertainId && e.route != QuickQuestion) {
        checkHead(e);
        return;
    }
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

    if (code != ReplyCode::Success) {
        if (wasInFlight && code == ReplyCode::Timeout && head.route != QuickQuestion) {
            // The platform may have taken it all the same: the records say so before anything
            // is sent again or the class hears of a failure.
            mUncertainId = head.id;
            checkHead(head);
        } else if (wasInFlight) {
            failHead(head, code, msg, true);
        } else {
            // The end of the session counted it as failed already.
            qInfo().noquote().nospace() << "result upload questionId: " << head.questionId
                                        << " late failure code: " << code << ", still waiting";
            sendHead();
        }
        return;
    }

    taken(index, examRecordId, msg);
}

void ResultUploadLine::taken(int index, int examRecordId, const QString &msg)
{
    const Entry head = mQueue.takeAt(index);
    if (mUncertainId == head.id)
        mUncertainId = 0;
    mShownFailure.clear();
    mRetryTimer.stop();
    if (examRecordId > 0)
        mRecordIds.insert(head.answering, examRecordId);
    save();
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
                                << " timed out; asking the class's records examId: " << head.examId
                                << " groupId: " << head.groupId;
    if (head.route == Paper)
        mPlatform->exams()->get_exam_his_detail(head.examId, head.groupId);
    else
        mPlatform->exams()->get_tiku_exam_his_detail(head.examId, head.groupId);
}

void ResultUploadLine::onCheckResult(Route route, int code, const QString &msg)
{
    const int index = indexOf(mSentId);
    if (!mChecking || index < 0 || mQueue.at(index).route != route)
        return;
    mChecking = false;
    mInFlight = false;
    const Entry head = mQueue.at(index);
    if (code != ReplyCode::Success) {
        // Still unknown: asked again before the next send.
        qWarning().noquote().nospace() << "result upload records not read code: " << code << " msg: " << msg;
        failHead(head, ReplyCode::Timeout, QStringLiteral("网络超时"), true);
        return;
    }
    const QList<ExamRecord> &records =
        route == Paper ? mPlatform->exams()->examRecords() : mPlatform->exams()->tikuExamRecords();
    const int held = recordHolding(head, records, recordId(head.answering));
    mUncertainId = 0;
    if (held > 0) {
        qInfo().noquote().nospace() << "result upload questionId: " << head.questionId
                                    << " is held by the platform in record " << held;
        taken(index, held, QString());
        return;
    }
    qWarning().noquote().nospace() << "result upload questionId: " << head.questionId
                                   << " is not held by the platform; it goes again";
    failHead(head, ReplyCode::Timeout, QStringLiteral("网络超时"), true);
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

bool ResultUploadLine::readStored(const QByteArray &bytes, int teacher, QList<StoredEntry> *entries,
                                  QJsonArray *damaged)
{
    const QJsonObject document = JsonText::parse(bytes).object();
    if (numberOf(document.value(QStringLiteral("format"))) != kFileFormat ||
        !document.value(QStringLiteral("entries")).isArray())
        return false;
    for (const QJsonValue &value : document.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject o = value.toObject();
        StoredEntry s;
        Entry &e = s.entry;
        e.id = numberOf(o.value(QStringLiteral("id")));
        e.groupId = int(numberOf(o.value(QStringLiteral("groupId"))));
        if (e.id <= 0 || !routeOf(o.value(QStringLiteral("route")).toString(), &e.route) || e.groupId <= 0) {
            qWarning().noquote() << QStringLiteral("result upload entry of no id, route or class: ") +
                                        QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact).left(300));
            damaged->append(value);
            continue;
        }
        e.teacher = teacher;
        e.questionId = int(numberOf(o.value(QStringLiteral("questionId"))));
        if (e.route == QuickQuestion) {
            e.answerInfo = o.value(QStringLiteral("studentAnswerInfo")).toString();
            e.course = o.value(QStringLiteral("course")).toString();
            e.uploadTime = o.value(QStringLiteral("uploadTime")).toString();
            e.rightAnswer = o.value(QStringLiteral("rightAnswer")).toString();
            e.teacherSid = int(numberOf(o.value(QStringLiteral("teacherId"))));
            e.lesson = int(numberOf(o.value(QStringLiteral("lesson"))));
        } else {
            s.answeringKey = o.value(QStringLiteral("answering")).toString();
            s.recordId = int(numberOf(o.value(QStringLiteral("examRecordId")), -1));
            e.examId = int(numberOf(o.value(QStringLiteral("examId"))));
            e.lastRecordData = int(numberOf(o.value(QStringLiteral("lastRecordData"))));
            for (const QJsonValue &a : o.value(QStringLiteral("answers")).toArray()) {
                const QJsonObject ao = a.toObject();
                StudentAnswer answer;
                answer.sid = int(numberOf(ao.value(QStringLiteral("sid"))));
                answer.answer = ao.value(QStringLiteral("answer")).toString();
                answer.answerTime = int(numberOf(ao.value(QStringLiteral("answerTime"))));
                e.answers.append(answer);
            }
        }
        entries->append(s);
    }
    return true;
}

QByteArray ResultUploadLine::storedBytes(const QList<StoredEntry> &entries)
{
    QJsonArray array;
    for (const StoredEntry &s : entries)
        array.append(entryJson(s.entry, s.answeringKey, s.recordId));
    return fileBytes(array);
}

void ResultUploadLine::save()
{
    QMap<QString, QList<StoredEntry>> files;
    for (const Entry &e : qAsConst(mQueue))
        files[fileKey(e.teacher, e.groupId)].append({e, answeringKey(e.answering), recordId(e.answering)});

    const QString dir = folder();
    if (!files.isEmpty() && !QDir().mkpath(dir)) {
        qWarning().noquote() << QStringLiteral("result upload folder not made: ") + dir;
        tellNotStored(dir);
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QByteArray bytes = storedBytes(it.value());
        // Replaced whole and only once the new bytes are on disk: a program ended mid-write, or
        // a full disk, leaves the last complete file.
        const QString path = dir + QLatin1Char('/') + it.key() + QStringLiteral(".json");
        if (!StoredFile::replace(path, bytes)) {
            qWarning().noquote() << QStringLiteral("result upload not stored: ") + path;
            tellNotStored(path);
        }
    }
    for (const QString &key : qAsConst(mFiles)) {
        if (!files.contains(key))
            QFile::remove(dir + QLatin1Char('/') + key + QStringLiteral(".json"));
    }
    mFiles = QSet<QString>(files.keyBegin(), files.keyEnd());
}

void ResultUploadLine::loadStored(int teacher)
{
    if (teacher <= 0)
        return;
    mLoadedTeachers.insert(teacher);
    int added = 0;
    bool read = false;
    const QDir dir(folder());
    // The results of nobody's session: no teacher may send them.
    for (const QString &name : dir.entryList({QStringLiteral("0_*.json")}, QDir::Files, QDir::Name)) {
        qWarning().noquote() << QStringLiteral("result upload file of no teacher kept aside: ") +
                                    dir.filePath(name);
        keepFileAside(dir.filePath(name));
    }
    for (const QString &name :
         dir.entryList({QStringLiteral("%1_*.json").arg(teacher)}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << QStringLiteral("result upload file not readable: ") + file.fileName();
            tellKeptAside();
            continue;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        QList<StoredEntry> stored;
        QJsonArray damaged;
        if (!readStored(bytes, teacher, &stored, &damaged)) {
            qWarning().noquote() << QStringLiteral("result upload file of no known format kept aside: ") +
                                        file.fileName();
            keepFileAside(file.fileName());
            continue;
        }
        // Read: written anew from the line, or removed once its entries have gone.
        const QString key = name.chopped(5);
        mFiles.insert(key);
        read = true;
        if (!damaged.isEmpty()) {
            qWarning().noquote().nospace()
                << "result upload entries of no id, route or class kept aside from " << file.fileName() << ": "
                << damaged.size();
        }
        for (const StoredEntry &s : qAsConst(stored)) {
            Entry e = s.entry;
            if (contains(e.id))
                continue;
            if (e.route != QuickQuestion)
                e.answering = answeringOfKey(s.answeringKey, s.recordId);
            mLastId = qMax(mLastId, e.id);
            mQueue.append(e);
            ++added;
        }
        if (!damaged.isEmpty()) {
            keepAside(damaged, key);
            tellKeptAside();
        }
    }
    if (!read)
        return;
    std::stable_sort(mQueue.begin(), mQueue.end(),
                     [](const Entry &a, const Entry &b) { return a.id < b.id; });
    qInfo().noquote().nospace() << "result upload took " << added
                                << " stored uploads, waiting: " << mQueue.size();
    // Every file read is written anew from the line, or removed.
    save();
}

// ---- Kept aside -----------------------------------------------------------------------------------

QString ResultUploadLine::keptPath(const QString &origin) const
{
    // Saves write "<teacher>_<class>.json" beside the folder, never into it; the stamp and the
    // count keep two results kept in one second apart.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    const QString base = keptFolder() + QLatin1Char('/') + origin + QLatin1Char('-') + stamp;
    QString path = base + QStringLiteral(".json");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("-%1.json").arg(n);
    return path;
}

void ResultUploadLine::keepAside(const QJsonArray &entries, const QString &origin)
{
    if (!QDir().mkpath(keptFolder())) {
        qWarning().noquote() << QStringLiteral("result upload folder not made: ") + keptFolder();
        tellNotStored(keptFolder());
        return;
    }
    const QByteArray bytes = fileBytes(entries);
    const QString path = keptPath(origin);
    if (!StoredFile::replace(path, bytes)) {
        qWarning().noquote() << QStringLiteral("result upload not kept: ") + path;
        tellNotStored(path);
        return;
    }
    qWarning().noquote() << QStringLiteral("result upload entries kept aside in ") + path;
    tellKeptAside();
}

void ResultUploadLine::keepFileAside(const QString &path)
{
    const QString origin = QFileInfo(path).completeBaseName();
    const QString target = keptPath(origin);
    if (!QDir().mkpath(keptFolder()) || !QFile::rename(path, target)) {
        qWarning().noquote() << QStringLiteral("result upload file not moved aside: ") + path;
        tellNotStored(path);
        return;
    }
    qWarning().noquote() << QStringLiteral("result upload file kept aside as ") + target;
    tellKeptAside();
}

void ResultUploadLine::tellKeptAside()
{
    if (mToldKeptAside)
        return;
    mToldKeptAside = true;
    const QString text =
        QStringLiteral("有答题结果缺少教师或班级，或已损坏，无法上传。\n已另存到：%1").arg(keptFolder());
    QTimer::singleShot(0, this, [text] {
        AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("警告"), text, QMessageBox::Ok);
    });
}

void ResultUploadLine::tellNotStored(const QString &what)
{
    if (mToldNotStored)
        return;
    mToldNotStored = true;
    const QString text =
        QStringLiteral("答题结果无法保存到本机（%1），请检查数据存储路径；程序退出前未上传的结果将丢失")
            .arg(what);
    QTimer::singleShot(0, this, [text] {
        AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("警告"), text, QMessageBox::Ok);
    });
}
