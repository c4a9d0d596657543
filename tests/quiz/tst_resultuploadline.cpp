// The upload line of class results against the fake platform: one upload at a time and in order,
// the record id of an answering's first upload carried by the later ones, failed uploads kept and
// sent again, nothing sent while the session is gone, a send of an ended session never doubled
// by a new one, and the uploads stored so that a program ended meanwhile sends them after its
// next login.
#include "fakeplatform.h"
#include "messageboxwatcher.h"
#include "sampleschool.h"
#include "testenv.h"

#include "cloud/examapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "cloud/studentanswer.h"
#include "quiz/resultuploadline.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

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

private:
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

    std::unique_ptr<TestEnv> mEnv;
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
    mBoxes = std::make_unique<MessageBoxWatcher>();
}

void TestResultUploadLine::cleanup()
{
    mLine.reset();
    mMgr.reset();
    QTest::qWait(50);
    mBoxes.reset();
    mPlatform.reset();
    // Each test starts with nothing stored.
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
    mLine->enqueue(entryOf(r, answering, 30101));
    mLine->enqueue(entryOf(r, answering, 30102));
    mLine->enqueue(entryOf(r, answering, 30103, 1));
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

    mLine->enqueue(entryOf(ResultUploadLine::Paper, first, 1));
    mLine->enqueue(entryOf(ResultUploadLine::Paper, first, 2));
    mLine->enqueue(entryOf(ResultUploadLine::QuestionBank, continued, 3));
    mLine->enqueue(entryOf(ResultUploadLine::Paper, fresh, 4));
    mLine->enqueue(entryOf(ResultUploadLine::QuestionBank, continued, 5));
    mLine->enqueue(entryOf(ResultUploadLine::Paper, fresh, 6, 1));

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
    mLine->enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
    QTRY_COMPARE_WITH_TIMEOUT(uploads().size(), 1, 5000);
    mPlatform->clearFaults();
    mLine->enqueue(entryOf(ResultUploadLine::Paper, answering, 30102, 1));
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

    mLine->enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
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
    mLine->enqueue(entryOf(ResultUploadLine::Paper, answering, 30102));
    mLine->enqueue(entryOf(ResultUploadLine::Paper, answering, 30103, 1));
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

    mLine->enqueue(entryOf(ResultUploadLine::QuestionBank, answering, 880101));
    mLine->enqueue(entryOf(ResultUploadLine::QuestionBank, answering, 880102, 1));
    QVERIFY(invalid.wait(5000));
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
    mLine->enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
    mLine->enqueue(entryOf(ResultUploadLine::Paper, answering, 30102, 1));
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
        mLine->enqueue(entryOf(ResultUploadLine::QuestionBank, answering, 880100 + q, q == 3));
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
    mLine->enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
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
    const qint64 id = mLine->enqueue(quickEntry(7));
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
    mLine->enqueue(entryOf(ResultUploadLine::Paper, answering, 30101));
    QVERIFY(results.wait(10000));
    QCOMPARE(results.last().at(1).toInt(), 0);
    QCOMPARE(mLine->recordId(answering), 7001);

    mPlatform->setStatus(FakePlatform::CmdClient, kSavePath, 502);
    mLine->enqueue(quickEntry(8));
    QVERIFY(results.wait(10000));
    QCOMPARE(storedAtFirstSend, QStringList{"8"});
    mLine->enqueue(entryOf(ResultUploadLine::Paper, answering, 30102, 1));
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

QTEST_MAIN(TestResultUploadLine)
#include "tst_resultuploadline.moc"
