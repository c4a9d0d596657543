// The exam-paper requests against the fake platform: what each reply leaves in the kept lists,
// failures, the session check (or its absence), and what a login and a logout forget.
#include "cloudtest.h"
#include "testwaits.h"

#include "cloud/examapi.h"
#include "cloud/exampaper.h"
#include "cloud/exampapersummary.h"
#include "cloud/examrecord.h"
#include "cloud/platmgr.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The same constants set faults on the platform and look up the requests it received, so a test
// cannot disturb one path and check another.
const QString kList = QStringLiteral("/exam/list.htm");
const QString kDetail = QStringLiteral("/exam/exam.htm");
const QString kHistory = QStringLiteral("/exam/his/detail.htm");

} // namespace

// One fake platform serves the whole run, and each case gets a new client that is already logged
// in. A case usually loads good data, changes how the platform answers, asks again, and then
// compares two things: the code and message of the answer, and what the client still keeps. The
// second matters because the list, the paper and the records each react differently to a failure.
class TestPlatMgrExams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void paperList();
    void paperListFailures_data();
    void paperListFailures();
    void paperDetail();
    void paperDetailFromQuestionBank();
    void paperDetailFailureKeepsPaper_data();
    void paperDetailFailureKeepsPaper();
    void records();
    void recordFailures_data();
    void recordFailures();
    void sessionInvalid_data();
    void sessionInvalid();
    void loginAndLogoutForget();

private:
    // Returns the arguments of the answer, code and then message, ready to be compared with
    // result(). The request is handed over as a callable, so firstAnswer() decides when it is
    // sent.
    QList<QVariant> fetchList()
    {
        return CloudTest::firstAnswer(*mMgr->exams(), &ExamApi::get_exam_list_result,
                                      [this] { mMgr->exams()->get_exam_list(); });
    }
    QList<QVariant> fetchDetail(int id)
    {
        return CloudTest::firstAnswer(*mMgr->exams(), &ExamApi::get_exam_detail_result,
                                      [this, id] { mMgr->exams()->get_exam_detail(id); });
    }
    // The code and message; the answer names its request (exam, class, number) or says it does not.
    QList<QVariant> fetchRecords(int examId, int groupId)
    {
        // Filled by the callable with the number that get_exam_his_detail() returns; it is
        // captured by reference because the check below needs it after the answer has come.
        int request = 0;
        const QList<QVariant> r =
            CloudTest::firstAnswer(*mMgr->exams(), &ExamApi::get_exam_his_detail_result,
                                   [&] { request = mMgr->exams()->get_exam_his_detail(examId, groupId); });
        // A full answer has five values. For exam 301, class 101 and request 7 it is {0, "", 301,
        // 101, 7}, and the caller gets {0, ""}. If the last three do not match, a list of one text
        // is returned, which can equal no result().
        if (r.size() == 5 && r.mid(2) != QList<QVariant>{examId, groupId, request})
            return {QStringLiteral("answer of another request")};
        return r.mid(0, 2);
    }

    // Shared by all cases, so whatever a case changes here lasts until init() clears it.
    std::unique_ptr<CloudTest> mCloud;
    std::unique_ptr<PlatMgr> mMgr;
};

// Builds the expected answer in the same order as the signal's arguments. A success is code 0 with
// an empty message.
static QList<QVariant> result(int code, const QString &msg)
{
    return {code, msg};
}

void TestPlatMgrExams::initTestCase()
{
    mCloud = std::make_unique<CloudTest>();
}

void TestPlatMgrExams::init()
{
    // Faults set by the previous case would otherwise still be in force while the new client logs
    // in and loads its data.
    mCloud->platform.clearFaults();
    mMgr = CloudTest::newClient();
    // The login's own follow-up requests are answered before a test changes the platform.
    QVERIFY(mCloud->logInSettled(*mMgr));
}

void TestPlatMgrExams::cleanup()
{
    mMgr.reset();
    // Lets events left over from the closed client be handled before the next case starts.
    QTest::qWait(50);
}

void TestPlatMgrExams::paperList()
{
    QCOMPARE(fetchList(), result(0, QString()));
    const FakePlatform::Request r = mCloud->platform.last(FakePlatform::Platform, kList);
    QCOMPARE(r.method, QByteArray("GET"));
    // The list is asked for without any parameter; the detail and the records name theirs in the
    // query.
    QVERIFY(r.rawQuery.isEmpty());

    const QList<ExamPaperSummary> list = mMgr->exams()->examList();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).id, 301);
    QCOMPARE(list.at(0).name, QStringLiteral("第三单元 分数的初步认识"));
    QCOMPARE(list.at(0).questionCount, 5);
    QCOMPARE(list.at(0).duration, 600);
    QCOMPARE(list.at(2).id, 303);
}

// Any reply that was read replaces the list, even one that carries nothing; a time-out keeps it.
void TestPlatMgrExams::paperListFailures_data()
{
    // A null body means that the platform's own answer is left alone, while QByteArray("") is not
    // null and really sends an empty reply. A delay of -1 stands for an answer that does not come
    // in time.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QList<QVariant>>("expected");
    QTest::addColumn<int>("kept");

    QTest::newRow("time-out") << QByteArray() << -1 << result(2, QStringLiteral("网络超时")) << 3;
    // An empty reply and an unreadable one share code 1 and differ only in the message, so the
    // code alone does not tell them apart.
    QTest::newRow("empty body") << QByteArray("") << 0 << result(1, QStringLiteral("网络连接失败")) << 0;
    QTest::newRow("not JSON") << QByteArray("<html/>") << 0 << result(1, QStringLiteral("数据格式错误")) << 0;
    QTest::newRow("platform failure") << QByteArray(R"({"code":5,"msg":"没有试卷权限"})") << 0
                                      << result(5, QStringLiteral("没有试卷权限")) << 0;
    // This row and the next two have code 0 with data of the wrong shape. They count as a success
    // with no papers, so an empty list is no sign of failure.
    QTest::newRow("no exams") << QByteArray(R"({"code":0,"datas":{}})") << 0 << result(0, QString()) << 0;
    QTest::newRow("exams not a list")
        << QByteArray(R"({"code":0,"datas":{"exams":{"id":1}}})") << 0 << result(0, QString()) << 0;
    QTest::newRow("datas a list") << QByteArray(R"({"code":0,"datas":[{"id":1}]})") << 0
                                  << result(0, QString()) << 0;
    // Elements are read as objects, whatever they are.
    QTest::newRow("odd elements") << QByteArray(R"({"code":0,"datas":{"exams":[{"id":"9","name":5},3]}})")
                                  << 0 << result(0, QString()) << 2;
}

void TestPlatMgrExams::paperListFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(int, delay);
    QFETCH(QList<QVariant>, expected);
    QFETCH(int, kept);
    // Three papers are loaded first, so the expected count shows whether the old list was kept
    // (3), emptied (0) or replaced by the two odd elements (2).
    QCOMPARE(fetchList(), result(0, QString()));
    QCOMPARE(mMgr->exams()->examList().size(), 3);

    // Shortened only after the first fetch, which still has the usual time, so that the row
    // without an answer ends quickly.
    if (delay != 0)
        mMgr->setReplyTimeout(300ms);
    mCloud->platform.setDelay(FakePlatform::Platform, kList, delay);
    // Tests for null and not for empty, or the "empty body" row would get the platform's normal
    // answer.
    if (!body.isNull())
        mCloud->platform.setBody(FakePlatform::Platform, kList, body);
    QCOMPARE(fetchList(), expected);
    QCOMPARE(mMgr->exams()->examList().size(), kept);
    // The odd elements carry nothing the strict reading accepts.
    if (delay == 0) {
        // Both elements still make an entry. The first has the text "9" as id and the number 5 as
        // name, and neither is converted; the second is the bare number 3 and has no fields at
        // all. For the other rows the list is empty and nothing is checked.
        for (const ExamPaperSummary &s : mMgr->exams()->examList()) {
            QCOMPARE(s.id, 0);
            QCOMPARE(s.name, QString());
        }
    }
}

void TestPlatMgrExams::paperDetail()
{
    QCOMPARE(fetchDetail(301), result(0, QString()));
    QCOMPARE(mCloud->platform.last(FakePlatform::Platform, kDetail).rawQuery, QByteArray("id=301"));

    const ExamPaper p = mMgr->exams()->examDetail();
    QCOMPARE(p.id, 301);
    QCOMPARE(p.name, QStringLiteral("第三单元 分数的初步认识"));
    QCOMPARE(p.questionCount, 5);
    QCOMPARE(p.duration, 600);
    QCOMPARE(p.autoFinish, 1);
    QCOMPARE(p.pptAuto, 0);
    QCOMPARE(p.soundRemind, 1);
    QCOMPARE(p.coursewareId, 7001);
    // The URL is complete and starts with the platform's address, whereas coursewarePath below
    // holds only the relative path.
    QCOMPARE(p.coursewareUrl, mCloud->platform.baseUrl() + QStringLiteral("/files/courseware/7001.pptx"));
    QCOMPARE(p.coursewarePath, QStringLiteral("/courseware/7001.pptx"));
    QCOMPARE(p.coursewareName, QStringLiteral("分数的初步认识.pptx"));
    QCOMPARE(p.status, 1);
    QCOMPARE(p.course, QStringLiteral("数学"));
    QCOMPARE(p.startPage, 2);
    QCOMPARE(p.resourceType, 1);

    QCOMPARE(p.questions.size(), 5);
    const QStringList answers{QStringLiteral("B"), QStringLiteral("ACD"), QStringLiteral("Y"),
                              QStringLiteral("N")};
    // Compares the first four answers only, covering one choice, several choices in one text, and
    // the Y and N forms; the fifth question is just counted.
    for (int i = 0; i < answers.size(); ++i)
        QCOMPARE(p.questions.at(i).answer, answers.at(i));
    // The values checked for this question all differ from one another, so two fields read from
    // each other's key would show.
    const ExamPaperQuestion &q = p.questions.at(1);
    QCOMPARE(q.id, 30102);
    QCOMPARE(q.type, 2);
    QCOMPARE(q.typeName, QStringLiteral("多选题"));
    QCOMPARE(q.answerTime, 45);
    QCOMPARE(q.score, 10);
    QCOMPARE(q.pause, 1);
    QCOMPARE(q.fromPage, 4);
    QCOMPARE(q.questionId, 90102);
}

void TestPlatMgrExams::paperDetailFromQuestionBank()
{
    QCOMPARE(fetchDetail(302), result(0, QString()));
    const ExamPaper p = mMgr->exams()->examDetail();
    QCOMPARE(p.resourceType, 2);
    // For this kind of paper, resourceType 2, the URL leads to a page and does not start with the
    // platform's address as that of paper 301 does.
    QCOMPARE(p.coursewareUrl, QStringLiteral("http://127.0.0.1/tiku/exam/page.htm?examId=8002"));
    QCOMPARE(p.questions.size(), 3);
    // fromPage is 880201 here but 4 for a question of paper 301, so its meaning depends on the
    // kind of paper and it must not be taken for a small page number.
    QCOMPARE(p.questions.at(0).fromPage, 880201);
    QCOMPARE(p.questions.at(1).fromPage, 880202);
    QCOMPARE(p.questions.at(1).answer, QStringLiteral("N"));
    QCOMPARE(p.questions.at(0).tikuQuesTextAnalysis, QStringLiteral("3×4=12"));
}

// A failed detail leaves the previous paper's fields with no questions; a time-out leaves it whole.
void TestPlatMgrExams::paperDetailFailureKeepsPaper_data()
{
    // The last column is the number of questions left: 0 after any reply that was read, even an
    // unreadable one, and 5 after a time-out. The "no such paper" row sets no body, so code 3001
    // is the platform's own answer for 999.
    QTest::addColumn<int>("examId");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QList<QVariant>>("expected");
    QTest::addColumn<int>("questions");

    QTest::newRow("code 5") << 301 << QByteArray(R"({"code":5,"msg":"试卷已删除"})") << 0
                            << result(5, QStringLiteral("试卷已删除")) << 0;
    QTest::newRow("no such paper") << 999 << QByteArray() << 0 << result(3001, QStringLiteral("试卷不存在"))
                                   << 0;
    QTest::newRow("not JSON") << 301 << QByteArray("{\"code\":0,") << 0
                              << result(1, QStringLiteral("数据格式错误")) << 0;
    QTest::newRow("time-out") << 301 << QByteArray() << -1 << result(2, QStringLiteral("网络超时")) << 5;
}

void TestPlatMgrExams::paperDetailFailureKeepsPaper()
{
    QFETCH(int, examId);
    QFETCH(QByteArray, body);
    QFETCH(int, delay);
    QFETCH(QList<QVariant>, expected);
    QFETCH(int, questions);
    // Paper 301 must be loaded first, as the checks below are about what remains of it.
    QCOMPARE(fetchDetail(301), result(0, QString()));

    if (delay != 0)
        mMgr->setReplyTimeout(300ms);
    mCloud->platform.setDelay(FakePlatform::Platform, kDetail, delay);
    if (!body.isNull())
        mCloud->platform.setBody(FakePlatform::Platform, kDetail, body);
    QCOMPARE(fetchDetail(examId), expected);
    const ExamPaper p = mMgr->exams()->examDetail();
    // The id stays 301 even in the row that asked for 999. A caller therefore cannot tell from the
    // kept paper that its request failed and has to look at the code.
    QCOMPARE(p.id, 301);
    QCOMPARE(p.name, QStringLiteral("第三单元 分数的初步认识"));
    QCOMPARE(p.startPage, 2);
    QCOMPARE(p.questions.size(), questions);
}

void TestPlatMgrExams::records()
{
    QCOMPARE(fetchRecords(301, 101), result(0, QString()));
    QCOMPARE(mCloud->platform.last(FakePlatform::Platform, kHistory).rawQuery,
             QByteArray("examId=301&groupId=101"));

    const QList<ExamRecord> records = mMgr->exams()->examRecords();
    QCOMPARE(records.size(), 1);
    // A reference into the local copy of the list, so the later requests, which replace the
    // client's own list, do not touch it.
    const ExamRecord &r = records.first();
    QCOMPARE(r.groupId, 101);
    QCOMPARE(r.examId, 301);
    QCOMPARE(r.examRecordId, 5001);
    QCOMPARE(r.questions.size(), 2);
    QCOMPARE(r.questions.at(0).id, 30101);
    const QList<StudentAnswer> &first = r.questions.at(0).answers;
    QCOMPARE(first.size(), 3);
    QCOMPARE(first.at(0).sid, 101001);
    QCOMPARE(first.at(0).answerTime, 5300);
    QCOMPARE(first.at(1).answerTime, 12000);
    QCOMPARE(first.at(2).answerTime, 199000);
    const QList<StudentAnswer> &third = r.questions.at(1).answers;
    QCOMPARE(third.at(0).answer, QStringLiteral("Y"));
    QCOMPARE(third.at(0).answerTime, 200);
    QCOMPARE(third.at(1).answer, QStringLiteral("N"));
    QCOMPARE(third.at(1).answerTime, 8000);

    // Another class, another paper: the list is replaced, not added to.
    QCOMPARE(fetchRecords(301, 102), result(0, QString()));
    // Still one record, now 5002 instead of 5001; had the answer been added, there would be two.
    QCOMPARE(mMgr->exams()->examRecords().size(), 1);
    QCOMPARE(mMgr->exams()->examRecords().first().examRecordId, 5002);
    // A paper with no records for this class is a success with an empty list, not an error.
    QCOMPARE(fetchRecords(303, 101), result(0, QString()));
    QVERIFY(mMgr->exams()->examRecords().isEmpty());
}

// The records are gone from the moment they are asked for; no failure brings them back, and -2
// is passed on without ending the session.
void TestPlatMgrExams::recordFailures_data()
{
    // Unlike the list's table, this one has no column for what is kept, because the records end up
    // empty in every row.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QList<QVariant>>("expected");

    QTest::newRow("time-out") << QByteArray() << -1 << result(2, QStringLiteral("网络超时"));
    QTest::newRow("empty body") << QByteArray("") << 0 << result(1, QStringLiteral("网络连接失败"));
    QTest::newRow("code 9") << QByteArray(R"({"code":9,"msg":"班级不存在"})") << 0
                            << result(9, QStringLiteral("班级不存在"));
    // The same code matters elsewhere: see sessionInvalid(), where the list and the detail end the
    // session. Here it reaches the caller like any other failure.
    QTest::newRow("session -2 passed on")
        << QByteArray(R"({"code":-2,"msg":"登录已失效"})") << 0 << result(-2, QStringLiteral("登录已失效"));
}

void TestPlatMgrExams::recordFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(int, delay);
    QFETCH(QList<QVariant>, expected);
    // Without a record in place beforehand, the empty list checked below would prove nothing.
    QCOMPARE(fetchRecords(301, 101), result(0, QString()));
    QCOMPARE(mMgr->exams()->examRecords().size(), 1);

    if (delay != 0)
        mMgr->setReplyTimeout(300ms);
    mCloud->platform.setDelay(FakePlatform::Platform, kHistory, delay);
    if (!body.isNull())
        mCloud->platform.setBody(FakePlatform::Platform, kHistory, body);
    QSignalSpy loggedOut(mMgr.get(), &PlatMgr::logout_platform);
    // The spy is set up by hand instead of using fetchRecords(), because the list has to be looked
    // at between the request and its answer.
    QSignalSpy spy(mMgr->exams(), &ExamApi::get_exam_his_detail_result);
    const int request = mMgr->exams()->get_exam_his_detail(301, 101);
    // No event has been handled since the call, so the records were dropped by the request itself.
    // A view that reads them while waiting finds none, rather than those of another class.
    QVERIFY(mMgr->exams()->examRecords().isEmpty());
    QVERIFY(spy.wait(kSignalWaitMs));
    // A failure names its request too.
    QCOMPARE(spy.first(), expected + QList<QVariant>({301, 101, request}));
    QVERIFY(mMgr->exams()->examRecords().isEmpty());
    QCOMPARE(loggedOut.count(), 0);
    QVERIFY(mMgr->loggedIn());
}

void TestPlatMgrExams::sessionInvalid_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("list") << kList;
    QTest::newRow("detail") << kDetail;
}

// The list and the detail check the session: an expired one logs out and gives no result.
void TestPlatMgrExams::sessionInvalid()
{
    QFETCH(QString, path);
    // Ends the sessions on the platform only; the client still believes that it is logged in and
    // finds out from the next answer.
    mCloud->platform.expireSessions();
    QSignalSpy loggedOut(mMgr.get(), &PlatMgr::logout_platform);
    QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
    QSignalSpy list(mMgr->exams(), &ExamApi::get_exam_list_result);
    QSignalSpy detail(mMgr->exams(), &ExamApi::get_exam_detail_result);
    if (path == kList)
        mMgr->exams()->get_exam_list();
    else
        mMgr->exams()->get_exam_detail(301);
    QVERIFY(invalid.wait(kSignalWaitMs));
    // By the time session_invalid has been seen, the logout must already have been signalled, and
    // only once.
    QCOMPARE(loggedOut.count(), 1);
    QVERIFY(!mMgr->loggedIn());
    // A result that came late would show up in this time. The sum below is zero only if neither
    // signal was given.
    QTest::qWait(50);
    QCOMPARE(list.count() + detail.count(), 0);
}

void TestPlatMgrExams::loginAndLogoutForget()
{
    // The list, the records and the paper are all filled, so that each later check has something
    // that could have been forgotten.
    QCOMPARE(fetchList(), result(0, QString()));
    QCOMPARE(fetchRecords(301, 101), result(0, QString()));
    QCOMPARE(fetchDetail(301), result(0, QString()));

    mMgr->logout();
    // Checked without waiting: logout() has to empty both lists before it returns.
    QVERIFY(mMgr->exams()->examList().isEmpty());
    QVERIFY(mMgr->exams()->examRecords().isEmpty());
    // The paper itself stays until the next detail replaces it.
    QCOMPARE(mMgr->exams()->examDetail().questions.size(), 5);

    // A login after a session that ended without a logout (a failed login) forgets them too.
    QVERIFY(CloudTest::login(*mMgr));
    QCOMPARE(fetchList(), result(0, QString()));
    QCOMPARE(fetchRecords(301, 101), result(0, QString()));
    QSignalSpy failed(mMgr.get(), &PlatMgr::login_result);
    // The wrong password ends the current session, but the lists stay until a login succeeds. Code
    // that shows them must therefore check loggedIn() and not rely on the lists being empty.
    mMgr->login(QStringLiteral("wangli"), QStringLiteral("wrong"));
    QVERIFY(failed.wait(kSignalWaitMs));
    QVERIFY(!mMgr->loggedIn());
    QCOMPARE(mMgr->exams()->examList().size(), 3);
    QVERIFY(CloudTest::login(*mMgr));
    // Empty and not reloaded: a login clears the lists but does not ask for them again, so that is
    // left to the caller.
    QVERIFY(mMgr->exams()->examList().isEmpty());
    QVERIFY(mMgr->exams()->examRecords().isEmpty());
}

// The test functions are found through the class's meta-object and run in the order of their
// declaration; a slot ending in _data supplies the rows for the one with the same name.
QTEST_MAIN(TestPlatMgrExams)
#include "tst_examapi.moc"
