// The upload line of class results against the fake platform: one upload at a time and in order,
// the record id of an answering's first upload carried by the later ones, failed uploads kept and
// sent again, nothing sent while the session is gone, a send of an ended session never doubled
// by a new one, and the uploads stored so that a program ended meanwhile sends them after its
// next login.
#include "fakeplatform.h"
#include "faultproxy.h"
#include "filesizelimit.h"
#include "messageboxwatcher.h"
#include "sampleschool.h"
#include "testenv.h"
#include "testwaits.h"

#include "cloud/examapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "cloud/resultuploadline.h"
#include "cloud/studentanswer.h"
#include "shell/uploadnotices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kPaperPath = QStringLiteral("/exam/answer.htm");
const QString kBankPath = QStringLiteral("/tiku/exam/answer.htm");
const QString kSavePath = QStringLiteral("/student/answer/save.htm");

// A quick question's result of class 101.
ResultUploadLine::Entry quickEntry(int questionId)
{
    ResultUploadLine::Entry e;
    e.route = ResultUploadLine::QuickQuestion;
    e.groupId = 101;
    e.questionId = questionId;
    e.answerInfo = QStringLiteral(R"([{"sid":101001,"status":true,"answerTime":3,"answer":"A"}])");
    e.course = QStringLiteral("英语");
    e.uploadTime = QStringLiteral("2024-03-05 10:00:00");
    e.rightAnswer = QStringLiteral("A");
    e.lesson = 3;
    return e;
}

QString pathOf(ResultUploadLine::Route route)
{
    return route == ResultUploadLine::Paper ? kPaperPath : kBankPath;
}

ResultUploadLine::Entry entryOf(ResultUploadLine::Route route, int answering, int questionId, int last = 0)
{
    ResultUploadLine::Entry e;
    e.route = route;
    e.answering = answering;
    e.groupId = 101;
    e.examId = 301;
    e.questionId = questionId;
    StudentAnswer a;
    a.sid = 101001;
    a.answer = QStringLiteral("B");
    a.answerTime = 4200;
    StudentAnswer b;
    b.sid = 101002;
    b.answer = QStringLiteral("C");
    b.answerTime = 5100;
    e.answers = {a, b};
    e.lastRecordData = last;
    return e;
}

// "questionId/examRecordId/lastRecordData" of each request, the record id "-" when none was sent.
QStringList summary(const QList<FakePlatform::Request> &requests)
{
    QStringList out;
    for (const FakePlatform::Request &r : requests) {
        const QString id = r.form.contains(QStringLiteral("examRecordId"))
                               ? r.value(QStringLiteral("examRecordId"))
                               : QStringLiteral("-");
        out << r.value(QStringLiteral("questionId")) + QLatin1Char('/') + id + QLatin1Char('/') +
                   r.value(QStringLiteral("lastRecordData"));
    }
    return out;
}

} // namespace

class TestResultUploadLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newAnsweringInOrder_data();
    void newAnsweringInOrder();
    void recordIdsPerAnswering();
    void slowFirstReply();
    void failedEntryStaysFirst();
    void sessionEndsInFlight();
    void answerAfterLogoutBelongsToHead();
    void ownerDeletedWithEntriesQueued();
    void newLoginWaitsForTheOpenSend();
    void quickQuestionThroughAnInvalidSession();
    void storedAndSentAfterARestart();
    void storedSentSoonAfterLogin();
    void otherTeacherSendsNothing();
    void noTeacherOrClassKeptAside_data();
    void noTeacherOrClassKeptAside();
    void damagedStoredFiles_data();
    void damagedStoredFiles();
    void folderNotMade();
    void fullDiskKeepsStoredResults();
    void timedOutAnswerAskedFirst_data();
    void timedOutAnswerAskedFirst();
    void uncertainSendAskedFirst_data();
    void uncertainSendAskedFirst();
    void otherReadersRecordsNotTaken();
    void quickQuestionSentAgainIsTold();

private:
    // Queued as a run of the logged-in teacher queues it: stamped with that teacher.
    qint64 enqueue(ResultUploadLine::Entry e)
    {
        e.teacher = mMgr->loggedIn() ? mMgr->teacherUserId() : 0;
        return mLine->enqueue(e);
    }
    // Writes a stored file of the line as an earlier run (or something else) left it.
    static void writeStored(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(ResultUploadLine::folder());
        QFile file(ResultUploadLine::folder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The files kept aside, with their content.
    static QMap<QString, QByteArray> keptFiles()
    {
        QMap<QString, QByteArray> out;
        const QDir dir(ResultUploadLine::keptFolder());
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                out.insert(name, file.readAll());
        }
        return out;
    }
    // The stored form of a quick question's result of class 101 (its id given) and of a paper
    // question.
    static QJsonObject storedQuick(const QJsonValue &id, int questionId)
    {
        return QJsonObject{{"id", id},
                           {"route", "quickQuestion"},
                           {"groupId", 101},
                           {"questionId", questionId},
                           {"studentAnswerInfo", quickEntry(questionId).answerInfo},
                           {"course", "英语"},
                           {"uploadTime", "2024-03-05 10:00:00"},
                           {"rightAnswer", "A"},
                           {"teacherId", 0},
                           {"lesson", 3}};
    }
    static QByteArray storedFile(const QJsonArray &entries)
    {
        return QJsonDocument(QJsonObject{{"format", 1}, {"entries", entries}}).toJson();
    }

    // The stored files of the line, by name, with their entries' question ids in order.
    QMap<QString, QStringList> storedFiles() const;
    QList<FakePlatform::Request> quickSaves() const
    {
        return mPlatform->requests(FakePlatform::CmdClient, kSavePath);
    }
    bool login();
    QList<FakePlatform::Request> uploads() const
    {
        return mPlatform->requests(FakePlatform::Platform, kPaperPath) +
               mPlatform->requests(FakePlatform::Platform, kBankPath);
    }

    // The client and the line anew, reaching the platform through a fault proxy.
    void throughProxy();

    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FaultProxy> mProxy;
    std::unique_ptr<FakePlatform> mPlatform;
    std::unique_ptr<PlatMgr> mMgr;
    std::unique_ptr<ResultUploadLine> mLine;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
};

void TestResultUploadLine::initTestCase()
{
    mEnv = std::make_unique<TestEnv>();
}

// Every test gets a platform of its own, so record ids start at 7001.
void TestResultUploadLine::init()
{
    mPlatform = std::make_unique<FakePlatform>();
    QVERIFY(mPlatform->listen());
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
    mMgr = std::make_unique<PlatMgr>();
    mMgr->setReplyTimeout(5s);
    QVERIFY(login());
    // The login's own follow-up requests are answered before a test changes the platform.
    QTRY_VERIFY_WITH_TIMEOUT(!mMgr->termBegin().isEmpty(), 5000);
    mPlatform->clearRequests();
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    UploadNotices::follow(*mLine);
    mBoxes = std::make_unique<MessageBoxWatcher>();
}

void TestResultUploadLine::cleanup()
{
    mLine.reset();
    mMgr.reset();
    QTest::qWait(50);
    mBoxes.reset();
    mProxy.reset();
    mPlatform.reset();
    // Each test starts with nothing stored.
    QFile::remove(ResultUploadLine::folder());
    QDir(ResultUploadLine::folder()).removeRecursively();
}

QMap<QString, QStringList> TestResultUploadLine::storedFiles() const
{
    QMap<QString, QStringList> out;
    const QDir dir(ResultUploadLine::folder());
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringList ids;
        for (const QJsonValue &v :
             QJsonDocument::fromJson(file.readAll()).object().value("entries").toArray())
            ids << QString::number(v.toObject().value(QStringLiteral("questionId")).toInt());
        out.insert(name, ids);
    }
    return out;
}

void TestResultUploadLine::throughProxy()
{
    mLine.reset();
    mMgr.reset();
    mProxy = std::make_unique<FaultProxy>(mPlatform->port());
    QVERIFY(mProxy->listen());
    QString base = mPlatform->baseUrl();
    base.replace(QString::number(mPlatform->port()), QString::number(mProxy->port()));
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), base);
    mMgr = std::make_unique<PlatMgr>();
    mMgr->setReplyTimeout(5s);
    QVERIFY(login());
    QTRY_VERIFY_WITH_TIMEOUT(!mMgr->termBegin().isEmpty(), kSignalWaitMs);
    mPlatform->clearRequests();
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    UploadNotices::follow(*mLine);
}

bool TestResultUploadLine::login()
{
    return logInSampleTeacher(mMgr.get(), 5000);
}

void TestResultUploadLine::newAnsweringInOrder_data()
{
    QTest::addColumn<int>("route");
    QTest::newRow("paper") << int(ResultUploadLine::Paper);
    QTest::newRow("question bank") << int(ResultUploadLine::QuestionBank);
}

// Three questions queued at once: three requests one after another, each only after the reply to
// the one before; the first makes the record, the others name it.
void TestResultUploadLine::newAnsweringInOrder()
{
    QFETCH(int, route);
    const auto r = ResultUploadLine::Route(route);
    QSignalSpy results(mLine.get(), &ResultUploadLine::upload_result);
    QList<int> resultsAtRequest;
    connect(mPlatform.get(), &FakePlatform::requestReceived, this, [&](const FakePlatform::Request &req) {
        if (req.path == pathOf(r))
            resultsAtRequest << results.count();
    });

    const int answering = mLine->openAnswering(-1);
    enqueue(entryOf(r, answering, 30101));
    enqueue(entryOf(r, answering, 30102));
    enqueue(entryOf(r, answering, 30103, 1));
    QCOMPARE(mLine->pending().size(), 3);

    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 3, 10000);
    QCOMPARE(summary(mPlatform->requests(FakePlatform::Platform, pathOf(r))),
             QStringList({"30101/-/0", "30102/7001/0", "30103/7001/1"}));
    QCOMPARE(resultsAtRequest, QList<int>({0, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        const QList<QVariant> res = results.at(i);
        QCOMPARE(res.at(0).toInt(), answering);
        QCOMPARE(res.at(1).toInt(), 30101 + i);
        QCOMPARE(res.at(2).toInt(), 0);
        QCOMPARE(res.at(4).toInt(), 7001);
    }
    QCOMPARE(mLine->recordId(answering), 7001);
    QVERIFY(mLine->pending().isEmpty());
    QCOMPARE(mPlatform->savedAnswers().size(), 3);
    QCOMPARE(mBoxes->count(), 0);
}

// Answerings queued behind each other keep their own record ids: a new one after a fresh start
// goes without an id although the one before has one, a continued one names its earlier record.
void TestResultUploadLine::recordIdsPerAnswering()
{
    QSignalSpy results(mLine.get(), &ResultUploadLine::upload_result);
    const int first = mLine->openAnswering(0);
    const int continued = mLine->openAnswering(57);
    const int fresh = mLine->openAnswering(-1);
    QCOMPARE(mLine->recordId(continued), 57);
    QCOMPARE(mLine->recordId(fresh), -1);

    enqueue(entryOf(ResultUploadLine::Paper, first, 1));
    enqueue(entryOf(ResultUploadLine::Paper, first, 2));
    enqueue(entryOf(ResultUploadLine::QuestionBank, continued, 3));
    enqueue(entryOf(ResultUploadLine::Paper, fresh, 4));
    enqueue(entryOf(ResultUploadLine::QuestionBank, continued, 5));
    enqueue(entryOf(ResultUploadLine::Paper, fresh, 6, 1));

    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 6, 10000);
    QCOMPARE(summary(mPlatform->savedAnswers()),
             QStringList({"1/-/0", "2/7001/0", "3/57/0", "4/-/0", "5/57/0", "6/7002/1"}));
    QList<int> ids;
    for (const QList<QVariant> &res : results)
        ids << res.at(4).toInt();
    QCOMPARE(ids, QList<int>({7001, 7001, 57, 7002, 57, 7002}));
}

void TestResultUploadLine::slowFirstReply()
{
    mPlatform->setDelay(FakePlatform::Platform, kPaperPath, 2000);
    QSignalSpy results(mLine.get(), &ResultUploadLine::upload_result);
    QElapsedTimer clock;
    qint64 firstResultAt = -1;
    connect(mLine.get(), &ResultUploadLine::upload_result, this, [&] {
        if (firstResultAt < 0)
            firstResultAt = clock.elapsed();
    });
    qint64 secondRequestAt = -1;
    connect(mPlatform.get(), &FakePlatform::requestReceived, this, [&](const FakePlatform::Request &req) {
        if (req.path == kPaperPath && req.value(QStringLiteral("questionId")) == QLatin1String("30102"))
            secondRequestAt = clock.elapsed();
    });

    const int answering = mLine->openAnswering(-1);
    clock.start();
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
    QTRY_COMPARE_WITH_TIMEOUT(uploads().size(), 1, 5000);
    mPlatform->clearFaults();
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30102, 1));
    QVERIFY(mLine->inFlight());

    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 2, 10000);
    QVERIFY(firstResultAt >= 1900);
    QVERIFY(secondRequestAt >= firstResultAt);
    QCOMPARE(summary(uploads()), QStringList({"30101/-/0", "30102/7001/1"}));
}

// A failing platform: the box with its message, the entry kept first and sent again (when the next
// entry is queued, after the retry interval), the entry behind it held back; once the platform
// takes it, it is saved once and the others follow in order.
void TestResultUploadLine::failedEntryStaysFirst()
{
    mPlatform->setCode(FakePlatform::Platform, kPaperPath, 1, QStringLiteral("服务器错误"));
    mLine->setRetryInterval(1h);
    QSignalSpy results(mLine.get(), &ResultUploadLine::upload_result);
    const int answering = mLine->openAnswering(-1);

    enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
    QVERIFY(mBoxes->waitForBoxes(1, 10000));
    QCOMPARE(mBoxes->last().title, QStringLiteral("警告"));
    QCOMPARE(mBoxes->last().message, QStringLiteral("服务器错误"));
    QVERIFY(mBoxes->last().autoTimeout);
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(2).toInt(), 1);
    QCOMPARE(results.first().at(4).toInt(), -1);
    QCOMPARE(mLine->pending().size(), 1);
    QVERIFY(!mLine->inFlight());

    // The next entry brings the failed one out again, and waits behind it.
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30102));
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30103, 1));
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 2, 10000);
    QCOMPARE(summary(uploads()), QStringList({"30101/-/0", "30101/-/0"}));
    QCOMPARE(mLine->pending().first().questionId, 30101);
    // The same failure again is only logged.
    QTest::qWait(100);
    QCOMPARE(mBoxes->count(), 1);

    // The retry interval brings it out again by itself, and again.
    mLine->setRetryInterval(200ms);
    QTRY_VERIFY_WITH_TIMEOUT(results.count() >= 4, 10000);
    mLine->setRetryInterval(1h);
    QStringList sent = summary(uploads());
    QCOMPARE(sent.count(QStringLiteral("30101/-/0")), sent.size());
    QVERIFY(mPlatform->savedAnswers().isEmpty());

    mPlatform->clearFaults();
    mLine->setRetryInterval(200ms);
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), 10000);
    QCOMPARE(summary(mPlatform->savedAnswers()), QStringList({"30101/-/0", "30102/7001/0", "30103/7001/1"}));
    sent = summary(uploads());
    QCOMPARE(sent.mid(sent.size() - 3), summary(mPlatform->savedAnswers()));
    QCOMPARE(sent.count(QStringLiteral("30101/-/0")), sent.size() - 2);
    QCOMPARE(mBoxes->count(), 1);
}

// The session ends under the upload in flight: no result from the platform, the entry kept and
// nothing sent until the next login, after which it goes out first.
void TestResultUploadLine::sessionEndsInFlight()
{
    mLine->setRetryInterval(100ms);
    mPlatform->expireSessions();
    QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
    QSignalSpy platformResults(mMgr->exams(), &ExamApi::upload_tiku_exam_answer_result);
    QSignalSpy results(mLine.get(), &ResultUploadLine::upload_result);
    const int answering = mLine->openAnswering(-1);

    enqueue(entryOf(ResultUploadLine::QuestionBank, answering, 880101));
    enqueue(entryOf(ResultUploadLine::QuestionBank, answering, 880102, 1));
    QVERIFY(invalid.wait(kSignalWaitMs));
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(1).toInt(), 880101);
    QCOMPARE(results.first().at(2).toInt(), ReplyCode::SessionInvalid);
    QVERIFY(!mLine->inFlight());

    // Logged out: several retry intervals pass and nothing goes out.
    QTest::qWait(600);
    QCOMPARE(platformResults.count(), 0);
    QCOMPARE(uploads().size(), 1);
    QCOMPARE(mLine->pending().size(), 2);
    QCOMPARE(mBoxes->count(), 0);

    mPlatform->clearRequests();
    QVERIFY(login());
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), 10000);
    QCOMPARE(summary(uploads()), QStringList({"880101/-/0", "880102/7001/1"}));
    QCOMPARE(summary(mPlatform->savedAnswers()), summary(uploads()));
}

// A logout while the head is in flight: its answer comes afterwards, with nothing in flight, and
// is the head's. The head is not sent again; the next entry waits for the login and names the id.
void TestResultUploadLine::answerAfterLogoutBelongsToHead()
{
    mPlatform->setDelay(FakePlatform::Platform, kPaperPath, 1000);
    QSignalSpy results(mLine.get(), &ResultUploadLine::upload_result);
    const int answering = mLine->openAnswering(-1);
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30102, 1));
    QTRY_COMPARE_WITH_TIMEOUT(uploads().size(), 1, 5000);

    mMgr->logout();
    QVERIFY(!mLine->inFlight());
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().size() == 1, 10000);
    QCOMPARE(mLine->recordId(answering), 7001);
    QCOMPARE(results.last().at(1).toInt(), 30101);
    QCOMPARE(results.last().at(2).toInt(), 0);
    QTest::qWait(200);
    QCOMPARE(uploads().size(), 1);

    mPlatform->clearFaults();
    QVERIFY(login());
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), 10000);
    QCOMPARE(summary(uploads()), QStringList({"30101/-/0", "30102/7001/1"}));
}

// The processor that queued the answers is gone: they are sent and saved all the same.
void TestResultUploadLine::ownerDeletedWithEntriesQueued()
{
    mPlatform->setDelay(FakePlatform::Platform, kBankPath, 300);
    auto *owner = new QObject;
    int ownerRecordId = -1;
    const int answering = mLine->openAnswering(-1);
    connect(mLine.get(), &ResultUploadLine::upload_result, owner,
            [&](int a, int, int code, const QString &, int id) {
                if (a == answering && code == 0)
                    ownerRecordId = id;
            });
    for (int q = 1; q <= 3; ++q)
        enqueue(entryOf(ResultUploadLine::QuestionBank, answering, 880100 + q, q == 3));
    delete owner;

    QTRY_COMPARE_WITH_TIMEOUT(mPlatform->savedAnswers().size(), 3, 10000);
    QCOMPARE(summary(mPlatform->savedAnswers()),
             QStringList({"880101/-/0", "880102/7001/0", "880103/7001/1"}));
    QTRY_VERIFY(mLine->pending().isEmpty());
    QCOMPARE(ownerRecordId, -1);
}

// The session ends while an upload waits for its answer, and the teacher logs in again at once:
// the entry is not sent again while the first connection is open; its answer settles it, once.
void TestResultUploadLine::newLoginWaitsForTheOpenSend()
{
    mPlatform->setDelay(FakePlatform::Platform, kPaperPath, 1500);
    const int answering = mLine->openAnswering(-1);
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
    QTRY_COMPARE_WITH_TIMEOUT(uploads().size(), 1, 5000);

    mMgr->logout();
    QVERIFY(login());
    QTest::qWait(500);
    QCOMPARE(uploads().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), 10000);
    QTest::qWait(300);
    QCOMPARE(uploads().size(), 1);
    QCOMPARE(mPlatform->savedAnswers().size(), 1);
}

// A quick question's upload fails with the platform down; the platform comes back without the
// session, so the teacher's retry ends the session; after the next login the same answers arrive,
// once, and nothing stays stored.
void TestResultUploadLine::quickQuestionThroughAnInvalidSession()
{
    mLine->setRetryInterval(1h);
    mPlatform->setStatus(FakePlatform::CmdClient, kSavePath, 502);
    QSignalSpy results(mLine.get(), &ResultUploadLine::entry_result);
    const qint64 id = enqueue(quickEntry(7));
    QVERIFY(results.wait(10000));
    QVERIFY(results.last().at(1).toInt() != 0);
    QVERIFY(mLine->contains(id));
    QCOMPARE(storedFiles().size(), 1);

    mPlatform->clearFaults();
    mPlatform->expireSessions();
    QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
    mLine->retry();
    QVERIFY(invalid.wait(10000));
    QCOMPARE(results.last().at(1).toInt(), int(ReplyCode::SessionInvalid));
    QVERIFY(mLine->contains(id));
    QCOMPARE(mBoxes->count(), 1);

    mPlatform->clearRequests();
    QVERIFY(login());
    QTRY_VERIFY_WITH_TIMEOUT(!mLine->contains(id), 10000);
    QCOMPARE(results.last().at(0).toLongLong(), id);
    QCOMPARE(results.last().at(1).toInt(), 0);
    QTest::qWait(300);
    const QList<FakePlatform::Request> saved = quickSaves();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().value(QStringLiteral("questionId")), QStringLiteral("7"));
    QCOMPARE(saved.first().value(QStringLiteral("groupId")), QStringLiteral("101"));
    QCOMPARE(saved.first().value(QStringLiteral("studentAnswerInfo")), quickEntry(7).answerInfo);
    QCOMPARE(saved.first().value(QStringLiteral("calTeamBonusPoint")), QStringLiteral("1"));
    QVERIFY(storedFiles().isEmpty());
}

// Every entry is stored before it is first sent, per teacher and class. The program ends with a
// quick question's result and a test's second question not taken; started again, it sends them
// after the login, in their order, the test's question naming the record its first one made.
void TestResultUploadLine::storedAndSentAfterARestart()
{
    mLine->setRetryInterval(1h);
    QStringList storedAtFirstSend;
    connect(mPlatform.get(), &FakePlatform::requestReceived, this, [&](const FakePlatform::Request &req) {
        if (req.path == kSavePath && storedAtFirstSend.isEmpty())
            storedAtFirstSend = storedFiles().value(QStringLiteral("%1_101.json").arg(mMgr->teacherUserId()));
    });
    QSignalSpy results(mLine.get(), &ResultUploadLine::entry_result);
    const int answering = mLine->openAnswering(-1);
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
    QVERIFY(results.wait(10000));
    QCOMPARE(results.last().at(1).toInt(), 0);
    QCOMPARE(mLine->recordId(answering), 7001);

    mPlatform->setStatus(FakePlatform::CmdClient, kSavePath, 502);
    enqueue(quickEntry(8));
    QVERIFY(results.wait(10000));
    QCOMPARE(storedAtFirstSend, QStringList{"8"});
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30102, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!mLine->inFlight(), 10000);
    const QString file = QStringLiteral("%1_101.json").arg(mMgr->teacherUserId());
    QCOMPARE(storedFiles(), (QMap<QString, QStringList>{{file, {"8", "30102"}}}));

    // The program ends; a new one starts, logs in and sends what was stored.
    mLine.reset();
    mMgr.reset();
    mPlatform->clearFaults();
    mPlatform->clearRequests();
    mMgr = std::make_unique<PlatMgr>();
    mMgr->setReplyTimeout(5s);
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    UploadNotices::follow(*mLine);
    QVERIFY(mLine->pending().isEmpty());
    QStringList order;
    connect(mPlatform.get(), &FakePlatform::requestReceived, this, [&](const FakePlatform::Request &req) {
        if (req.path == kSavePath || req.path == kPaperPath)
            order << req.value(QStringLiteral("questionId"));
    });
    QVERIFY(login());
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), 10000);
    QCOMPARE(quickSaves().size(), 1);
    QCOMPARE(quickSaves().first().value(QStringLiteral("questionId")), QStringLiteral("8"));
    QCOMPARE(summary(uploads()), QStringList{"30102/7001/1"});
    QCOMPARE(summary(mPlatform->savedAnswers()), QStringList({"30101/-/0", "30102/7001/1"}));
    QCOMPARE(order, QStringList({"8", "30102"}));
    QVERIFY(storedFiles().isEmpty());
}

// An earlier run left a result of this teacher: a line made before the login (as the program makes
// it at start-up, with no quiz window) sends it within seconds of the login, and removes the file.
void TestResultUploadLine::storedSentSoonAfterLogin()
{
    const int teacher = mMgr->teacherUserId();
    mLine.reset();
    mMgr->logout();
    const QString name = QStringLiteral("%1_101.json").arg(teacher);
    writeStored(name, storedFile({storedQuick("1700000000000001", 41)}));
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    UploadNotices::follow(*mLine);
    QTest::qWait(200);
    QVERIFY(quickSaves().isEmpty());

    QElapsedTimer clock;
    clock.start();
    QVERIFY(login());
    QTRY_COMPARE_WITH_TIMEOUT(quickSaves().size(), 1, 10000);
    qInfo().noquote()
        << QStringLiteral("stored result sent %1 ms after the login began").arg(clock.elapsed());
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(quickSaves().first().value(QStringLiteral("questionId")), QStringLiteral("41"));
    QCOMPARE(quickSaves().first().value(QStringLiteral("groupId")), QStringLiteral("101"));
    QTRY_VERIFY(mLine->pending().isEmpty());
    QVERIFY(storedFiles().isEmpty());
}

// A teacher's results wait for that teacher: another teacher's session sends none of them, the
// first teacher's next session does.
void TestResultUploadLine::otherTeacherSendsNothing()
{
    mLine->setRetryInterval(100ms);
    const int teacher = mMgr->teacherUserId();
    mMgr->logout();
    ResultUploadLine::Entry e = quickEntry(51);
    e.teacher = teacher;
    mLine->enqueue(e);

    QSignalSpy result(mMgr.get(), &PlatMgr::login_result);
    mMgr->login(QString::fromLatin1(FakePlatform::kAgentTeacher),
                QString::fromLatin1(FakePlatform::kPassword));
    QVERIFY(result.wait(kSignalWaitMs));
    QCOMPARE(result.first().at(0).toInt(), 0);
    QVERIFY(mMgr->teacherUserId() != teacher);
    QTest::qWait(1000);
    QVERIFY(quickSaves().isEmpty());
    QCOMPARE(mLine->pending().size(), 1);

    mMgr->logout();
    QVERIFY(login());
    QTRY_COMPARE_WITH_TIMEOUT(quickSaves().size(), 1, 10000);
    QTRY_VERIFY(mLine->pending().isEmpty());
}

// A result taken with nobody logged in, or without a class, is never sent under anyone: it is kept
// aside at once, says so in its result, and the teacher is told once. A file of nobody's results
// left by an earlier run is moved aside at the next login, unsent, and never read again.
void TestResultUploadLine::noTeacherOrClassKeptAside_data()
{
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<int>("groupId");
    QTest::newRow("no teacher") << false << 101;
    QTest::newRow("no class") << true << 0;
    QTest::newRow("neither") << false << 0;
}
void TestResultUploadLine::noTeacherOrClassKeptAside()
{
    QFETCH(bool, teacher);
    QFETCH(int, groupId);
    writeStored(QStringLiteral("0_102.json"), storedFile({storedQuick("1700000000000002", 61)}));
    QSignalSpy results(mLine.get(), &ResultUploadLine::entry_result);
    ResultUploadLine::Entry e = quickEntry(62);
    e.groupId = groupId;
    e.teacher = teacher ? mMgr->teacherUserId() : 0;
    const qint64 id = mLine->enqueue(e);
    QVERIFY(!mLine->contains(id));
    QVERIFY(results.wait(kSignalWaitMs));
    QCOMPARE(results.first().at(0).toLongLong(), id);
    QCOMPARE(results.first().at(1).toInt(), ResultUploadLine::KeptAside);

    // The teacher's next logins: nothing of nobody's goes out, and nothing is lost.
    for (int round = 0; round < 2; ++round) {
        mMgr->logout();
        QVERIFY(login());
        QTest::qWait(500);
    }
    QVERIFY(quickSaves().isEmpty());
    QVERIFY(storedFiles().isEmpty());
    const QMap<QString, QByteArray> kept = keptFiles();
    QCOMPARE(kept.size(), 2);
    QString all;
    for (const QByteArray &bytes : kept)
        all += QString::fromUtf8(bytes);
    all.remove(QLatin1Char(' '));
    QVERIFY(all.contains(QStringLiteral("\"questionId\":61")));
    QVERIFY(all.contains(QStringLiteral("\"questionId\":62")));
    // Told, once per session at most, whatever was kept.
    QVERIFY(mBoxes->count() >= 1);
    QVERIFY(mBoxes->count() <= 3);
    QVERIFY(mBoxes->last().message.contains(QStringLiteral("无法上传")));
}

// Stored files as damage leaves them: numbers as text, ids as numbers and routes in another case
// are read as what they say; an entry without a class or a route, a file that is no JSON or of
// another format are moved aside under a new name (never overwritten by the next save) and the
// teacher is told; nothing goes out under class 0, nothing is dropped without a trace.
void TestResultUploadLine::damagedStoredFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("sent");    // "questionId/groupId" of the saves, in order
    QTest::addColumn<int>("kept");            // files kept aside
    QTest::addColumn<QByteArray>("keptText"); // in the kept file; empty: the whole file moved as it was
    QTest::addColumn<bool>("told");

    QJsonObject numberId = storedQuick(1700000000000003.0, 71);
    QJsonObject upperRoute = storedQuick("1700000000000004", 72);
    upperRoute.insert("route", "QuickQuestion");
    QJsonObject textClass = storedQuick("1700000000000005", 73);
    textClass.insert("groupId", "101");
    textClass.insert("lesson", "3");
    QJsonObject noClass = storedQuick("1700000000000006", 74);
    noClass.remove("groupId");
    QJsonObject badRoute = storedQuick("1700000000000007", 75);
    badRoute.insert("route", "somewhere");

    const QByteArray whole;
    QTest::newRow("id as number") << storedFile({numberId}) << QStringList{"71/101"} << 0 << whole << false;
    QTest::newRow("route in another case")
        << storedFile({upperRoute}) << QStringList{"72/101"} << 0 << whole << false;
    QTest::newRow("class as text") << storedFile({textClass}) << QStringList{"73/101"} << 0 << whole << false;
    QTest::newRow("no class") << storedFile({noClass, numberId}) << QStringList{"71/101"} << 1
                              << QByteArray("\"questionId\":74") << true;
    QTest::newRow("unknown route") << storedFile({badRoute}) << QStringList() << 1
                                   << QByteArray("\"questionId\":75") << true;
    QTest::newRow("not JSON") << QByteArray("{\"format\":1,\"entries\":[{\"id\":") << QStringList() << 1
                              << whole << true;
    QTest::newRow("other format")
        << QJsonDocument(QJsonObject{{"format", 2}, {"entries", QJsonArray{numberId}}}).toJson()
        << QStringList() << 1 << whole << true;
}
void TestResultUploadLine::damagedStoredFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, sent);
    QFETCH(int, kept);
    QFETCH(QByteArray, keptText);
    QFETCH(bool, told);
    const QString name = QStringLiteral("%1_101.json").arg(mMgr->teacherUserId());
    writeStored(name, content);
    mMgr->logout();
    QVERIFY(login());
    QTRY_COMPARE_WITH_TIMEOUT(quickSaves().size(), sent.size(), 10000);
    // A result of this run goes into the same name as the damaged file did.
    mPlatform->setStatus(FakePlatform::CmdClient, kSavePath, 502);
    QSignalSpy results(mLine.get(), &ResultUploadLine::entry_result);
    enqueue(quickEntry(79));
    QVERIFY(results.wait(kSignalWaitMs));
    QTest::qWait(200);

    QStringList seen;
    for (const FakePlatform::Request &r : quickSaves()) {
        if (r.value(QStringLiteral("questionId")) != QLatin1String("79"))
            seen << r.value(QStringLiteral("questionId")) + QLatin1Char('/') +
                        r.value(QStringLiteral("groupId"));
    }
    QCOMPARE(seen, sent);
    QCOMPARE(storedFiles(), (QMap<QString, QStringList>{{name, {"79"}}}));
    const QMap<QString, QByteArray> keptNow = keptFiles();
    QCOMPARE(keptNow.size(), kept);
    if (kept && keptText.isEmpty())
        QCOMPARE(keptNow.first(), content);
    else if (kept)
        QVERIFY(keptNow.first().contains(keptText));
    const bool warned =
        std::any_of(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                    [](const SeenMessageBox &b) { return b.message.contains(QStringLiteral("无法上传")); });
    QCOMPARE(warned, told);
}

// The uploads folder cannot be made (a file stands in its place): the result still goes out, and
// the teacher hears once that results cannot be stored.
void TestResultUploadLine::folderNotMade()
{
    QDir(ResultUploadLine::folder()).removeRecursively();
    {
        QFile blocker(ResultUploadLine::folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    mPlatform->setStatus(FakePlatform::CmdClient, kSavePath, 502);
    QSignalSpy results(mLine.get(), &ResultUploadLine::entry_result);
    enqueue(quickEntry(81));
    enqueue(quickEntry(82));
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                                           [](const SeenMessageBox &b) {
                                               return b.message.contains(QStringLiteral("无法保存到本机"));
                                           }) == 1,
                             5000);
    // Nothing goes that is not stored marked as sent: the results wait for the folder.
    mPlatform->clearFaults();
    mLine->retry();
    QCOMPARE(mLine->pending().size(), 2);
    QVERIFY(QFile::remove(ResultUploadLine::folder()));
    mLine->retry();
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), 10000);
    QCOMPARE(storedFiles(), (QMap<QString, QStringList>()));
    QCOMPARE(std::count_if(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                           [](const SeenMessageBox &b) {
                               return b.message.contains(QStringLiteral("无法保存到本机"));
                           }),
             1);
}

// The disk refuses the next save while results wait: the stored file keeps the results it held
// (never an empty or cut file), the teacher is told, and after a restart the stored results go.
void TestResultUploadLine::fullDiskKeepsStoredResults()
{
    mPlatform->setStatus(FakePlatform::CmdClient, kSavePath, 502);
    QSignalSpy results(mLine.get(), &ResultUploadLine::entry_result);
    enqueue(quickEntry(81));
    enqueue(quickEntry(82));
    // The first send has failed; the line waits for its retry.
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, kSignalWaitMs);
    const QString path = ResultUploadLine::folder() + QStringLiteral("/1001_101.json");
    QCOMPARE(storedFiles().value(QStringLiteral("1001_101.json")), QStringList({"81", "82"}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        FileSizeLimit fault{rlim_t(before.size())};
        QVERIFY(fault.ok());
        enqueue(quickEntry(83));
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                                             [](const SeenMessageBox &b) {
                                                 return b.message.contains(QStringLiteral("无法保存到本机"));
                                             }),
                                 5000);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();
        QCOMPARE(QDir(ResultUploadLine::folder()).entryList(QDir::Files).size(), 1);
        // Its retry does not go: its sent mark cannot be stored. The program is killed before
        // the disk has room again.
        mPlatform->clearRequests();
        mLine->retry();
        QCOMPARE(quickSaves().size(), 0);
        mLine.reset();
    }
    // After the restart, what reached the disk goes.
    mPlatform->clearFaults();
    mPlatform->clearRequests();
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    UploadNotices::follow(*mLine);
    QTRY_COMPARE_WITH_TIMEOUT(quickSaves().size(), 2, kSignalWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), kSignalWaitMs);
    QStringList sent;
    for (const FakePlatform::Request &r : quickSaves())
        sent << r.value(QStringLiteral("questionId"));
    QCOMPARE(sent, QStringList({"81", "82"}));
}

// A class test's answer whose reply comes after the time-out: the class's records are asked before
// anything goes again. Taken late, the entry counts as taken with the record the platform made (one
// record, the next question names it, no failure shown); not taken, it fails ("网络超时") and goes
// again once.
void TestResultUploadLine::timedOutAnswerAskedFirst_data()
{
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("lateQuestion"); // 1: the answering's first question is late, 2: its second
    QTest::addColumn<bool>("taken");
    for (const int route : {int(ResultUploadLine::Paper), int(ResultUploadLine::QuestionBank)}) {
        const QByteArray name = route == ResultUploadLine::Paper ? "paper" : "question bank";
        QTest::newRow(name + ", first taken late") << route << 1 << true;
        QTest::newRow(name + ", second taken late") << route << 2 << true;
        QTest::newRow(name + ", first not taken") << route << 1 << false;
    }
}
void TestResultUploadLine::timedOutAnswerAskedFirst()
{
    QFETCH(int, route);
    QFETCH(int, lateQuestion);
    QFETCH(bool, taken);
    const auto r = ResultUploadLine::Route(route);
    const QString path = pathOf(r);
    mMgr->setReplyTimeout(1s);
    mLine->setRetryInterval(300ms);
    mPlatform->listRecordsOfUploads(true);
    QSignalSpy results(mLine.get(), &ResultUploadLine::upload_result);
    const int answering = mLine->openAnswering(-1);
    const auto late = [&] {
        mPlatform->setDelay(FakePlatform::Platform, path, 2500);
        if (!taken)
            mPlatform->setStatus(FakePlatform::Platform, path, 500);
    };
    if (lateQuestion == 1)
        late();
    enqueue(entryOf(r, answering, 30101));
    if (lateQuestion == 2) {
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 10000);
        late();
    }
    enqueue(entryOf(r, answering, 30102, 1));
    // The late send is answered by the records, or fails and goes again once the platform is back.
    if (!taken) {
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                        [](const SeenMessageBox &b) { return b.message == QStringLiteral("网络超时"); }),
            10000);
        mPlatform->clearFaults();
    } else {
        // The records are asked once the time-out has passed; the fake's late reply goes nowhere.
        QTRY_VERIFY_WITH_TIMEOUT(
            !mPlatform
                 ->requests(FakePlatform::Platform, r == ResultUploadLine::Paper
                                                        ? QStringLiteral("/exam/his/detail.htm")
                                                        : QStringLiteral("/tiku/exam/his/detail.htm"))
                 .isEmpty(),
            10000);
        mPlatform->clearFaults();
    }
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(summary(mPlatform->savedAnswers()), QStringList({"30101/-/0", "30102/7001/1"}),
                              kSignalWaitMs);
    QCOMPARE(mLine->recordId(answering), 7001);
    const QList<FakePlatform::Request> sent = uploads();
    QCOMPARE(sent.size(), taken ? 2 : 3);
    if (taken) {
        QVERIFY(std::none_of(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                             [](const SeenMessageBox &b) { return b.title == QStringLiteral("警告"); }));
        QCOMPARE(results.last().at(2).toInt(), 0);
    }
}

// A send whose answer is lost after the platform stored it (the connection cut, an empty or
// garbled 200, the program killed while it was out): the class's records are asked, the entry
// counts as taken with the record the platform made, and the answering's next question names it.
// The platform holds one record with both questions, never a second record.
void TestResultUploadLine::uncertainSendAskedFirst_data()
{
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("fault");
    for (const int route : {int(ResultUploadLine::Paper), int(ResultUploadLine::QuestionBank)}) {
        const QByteArray name = route == ResultUploadLine::Paper ? "paper, " : "question bank, ";
        for (const char *fault :
             {"reset after store", "empty 200 after store", "garbled 200 after store", "killed in flight"})
            QTest::newRow(name + fault) << route << QString::fromLatin1(fault);
    }
}
void TestResultUploadLine::uncertainSendAskedFirst()
{
    QFETCH(int, route);
    QFETCH(QString, fault);
    const auto r = ResultUploadLine::Route(route);
    throughProxy();
    mLine->setRetryInterval(300ms);
    mPlatform->listRecordsOfUploads(true);
    const QString path = pathOf(r);
    if (fault == QLatin1String("reset after store"))
        mProxy->fail(path, FaultProxy::ResetAfterForward);
    else if (fault == QLatin1String("empty 200 after store"))
        mProxy->fail(path, FaultProxy::EmptyOkAfterForward);
    else if (fault == QLatin1String("garbled 200 after store"))
        mProxy->fail(path, FaultProxy::GarbledOkAfterForward);
    else
        mProxy->fail(path, FaultProxy::HoldAfterForward);
    const int answering = mLine->openAnswering(-1);
    enqueue(entryOf(r, answering, 30101));
    enqueue(entryOf(r, answering, 30102, 1));
    if (fault == QLatin1String("killed in flight")) {
        // The platform has the first question; the program dies before its answer, and starts
        // again with what it stored.
        QTRY_COMPARE_WITH_TIMEOUT(mPlatform->savedAnswers().size(), 1, kSignalWaitMs);
        mLine.reset();
        mMgr.reset();
        mMgr = std::make_unique<PlatMgr>();
        mMgr->setReplyTimeout(5s);
        QVERIFY(login());
        mLine = std::make_unique<ResultUploadLine>(mMgr.get());
        UploadNotices::follow(*mLine);
    }
    // The platform has both first; then the line has their answers (a line made anew takes what
    // was stored only after its login, so an empty line alone says nothing yet).
    QTRY_COMPARE_WITH_TIMEOUT(summary(mPlatform->savedAnswers()), QStringList({"30101/-/0", "30102/7001/1"}),
                              kSignalWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), kSignalWaitMs);
    QCOMPARE(mProxy->faulted().size(), 1);
    QCOMPARE(uploads().size(), 2);
    QVERIFY(std::none_of(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                         [](const SeenMessageBox &b) { return b.title == QStringLiteral("警告"); }));
    QVERIFY(!QFileInfo::exists(ResultUploadLine::folder() + QStringLiteral("/1001_101.json")));
}

// While the line asks the records about its uncertain send, another reader's records request (a
// paper test opening on paper 302) is answered first: the line takes only the answer to its own
// request, finds its answer held, and sends nothing twice.
void TestResultUploadLine::otherReadersRecordsNotTaken()
{
    throughProxy();
    mLine->setRetryInterval(300ms);
    mPlatform->listRecordsOfUploads(true);
    mProxy->fail(kPaperPath, FaultProxy::ResetAfterForward);
    const QString history = QStringLiteral("/exam/his/detail.htm");
    QList<int> asked;
    connect(mPlatform.get(), &FakePlatform::requestReceived, this, [&](const FakePlatform::Request &req) {
        if (req.path != history)
            return;
        asked << req.value(QStringLiteral("examId")).toInt();
        if (asked.size() == 1) {
            // The line's check is answered late; the other reader asks meanwhile and is answered
            // at once.
            mPlatform->setDelay(FakePlatform::Platform, history, 1500);
            QTimer::singleShot(0, this, [this] { mMgr->exams()->get_exam_his_detail(302, 101); });
        } else {
            mPlatform->clearFaults();
        }
    });
    QSignalSpy records(mMgr->exams(), &ExamApi::get_exam_his_detail_result);
    const int answering = mLine->openAnswering(-1);
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
    enqueue(entryOf(ResultUploadLine::Paper, answering, 30102, 1));
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), kSignalWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(summary(mPlatform->savedAnswers()), QStringList({"30101/-/0", "30102/7001/1"}),
                              kSignalWaitMs);
    QCOMPARE(asked, QList<int>({301, 302}));
    // The other reader's answer came first.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).at(2).toInt(), 302);
    QCOMPARE(summary(mPlatform->savedAnswers()), QStringList({"30101/-/0", "30102/7001/1"}));
}

// A quick question's save the platform took but whose answer was cut off goes again (nothing on the
// platform tells whether it took it); once the second send is taken the teacher hears, once, which
// result may show twice. The result behind it is no such result.
void TestResultUploadLine::quickQuestionSentAgainIsTold()
{
    throughProxy();
    mLine->setRetryInterval(300ms);
    mProxy->fail(kSavePath, FaultProxy::ResetAfterForward);
    enqueue(quickEntry(81));
    enqueue(quickEntry(82));
    QTRY_VERIFY_WITH_TIMEOUT(mLine->pending().isEmpty(), kSignalWaitMs);
    QStringList sent;
    for (const FakePlatform::Request &r : quickSaves())
        sent << r.value(QStringLiteral("questionId"));
    QCOMPARE(sent, QStringList({"81", "81", "82"}));
    const auto told = [this] {
        return std::count_if(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                             [](const SeenMessageBox &b) { return b.message.contains(QStringLiteral("可能出现两次")); });
    };
    QTRY_COMPARE_WITH_TIMEOUT(told(), 1, kSignalWaitMs);
    mLine->retry();
    QCOMPARE(told(), 1);
    const auto box = std::find_if(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                                  [](const SeenMessageBox &b) { return b.message.contains(QStringLiteral("可能出现两次")); });
    QVERIFY2(box->message.contains(QStringLiteral("英语 2024-03-05 10:00:00")), qPrintable(box->message));
}

QTEST_MAIN(TestResultUploadLine)
#include "tst_resultuploadline.moc"
