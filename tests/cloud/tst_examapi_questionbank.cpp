// The question-bank requests against the fake platform: the exam-list filters, what each reply
// keeps, the questions attached to listed exams, and the records.
#include "cloudtest.h"
#include "testwaits.h"

#include "cloud/examapi.h"
#include "cloud/examrecord.h"
#include "cloud/platmgr.h"
#include "cloud/tikuexam.h"
#include "cloud/tikuoption.h"
#include "cloud/tikutextbook.h"
#include "cloud/usertextbook.h"

#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kBasicInfo = QStringLiteral("/tiku/basicinfo.htm");
const QString kTextbooks = QStringLiteral("/tiku/textbooks.htm");
const QString kExamList = QStringLiteral("/tiku/exam/list.htm");
const QString kExamDetail = QStringLiteral("/tiku/exam/detail.htm");
const QString kHistory = QStringLiteral("/tiku/exam/his/detail.htm");

QList<QVariant> ok()
{
    return {0, QString()};
}

QStringList lines(const QList<QPair<QString, QString>> &pairs)
{
    QStringList out;
    for (const auto &p : pairs)
        out << p.first + QLatin1Char('=') + p.second;
    return out;
}

QList<int> ids(const QList<TikuExam> &exams)
{
    QList<int> out;
    for (const TikuExam &e : exams)
        out << e.id;
    return out;
}

} // namespace

class TestPlatMgrQuestionBank : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void examListFilters_data();
    void examListFilters();
    void examListFields();
    void basicInfo();
    void basicInfoWithoutTextbook();
    void textbooks();
    void textbooksOddReplies_data();
    void textbooksOddReplies();
    void examDetail();
    void examDetailOfUnlistedExam();
    void newListDropsQuestions();
    void records();
    void recordsOfTwoRequests();
    void failuresKeepData_data();
    void failuresKeepData();
    void sessionInvalid_data();
    void sessionInvalid();
    void logoutForgets();

private:
    QList<QVariant> fetchExams(int page = 1, int pageSize = 20, int type = -1, int subjectId = -1,
                               int levelId = -1, int textbookId = -1, int unitId = -1, int tagId = -1)
    {
        return CloudTest::firstAnswer(*mMgr->exams(), &ExamApi::get_tiku_exam_list_result, [=] {
            mMgr->exams()->get_tiku_exam_list(page, pageSize, type, subjectId, levelId, textbookId, unitId,
                                              tagId);
        });
    }
    QList<QVariant> fetchDetail(int examId)
    {
        return CloudTest::firstAnswer(*mMgr->exams(), &ExamApi::get_tiku_exam_detail_result,
                                      [=] { mMgr->exams()->get_tiku_exam_detail(examId); });
    }
    QList<QVariant> fetchBasicInfo()
    {
        return CloudTest::firstAnswer(*mMgr->exams(), &ExamApi::get_tiku_basicinfo_result,
                                      [=] { mMgr->exams()->get_tiku_basicinfo(); });
    }
    QList<QVariant> fetchTextbooks(int subjectId, int levelId)
    {
        return CloudTest::firstAnswer(*mMgr->exams(), &ExamApi::get_tiku_textbooks_result,
                                      [=] { mMgr->exams()->get_tiku_textbooks(subjectId, levelId); });
    }
    // The code and message; the answer names its request (exam, class, number) or says it does not.
    QList<QVariant> fetchRecords(int examId, int groupId)
    {
        int request = 0;
        const QList<QVariant> r =
            CloudTest::firstAnswer(*mMgr->exams(), &ExamApi::get_tiku_exam_his_detail_result, [&] {
                request = mMgr->exams()->get_tiku_exam_his_detail(examId, groupId);
            });
        if (r.size() == 5 && r.mid(2) != QList<QVariant>{examId, groupId, request})
            return {QStringLiteral("answer of another request")};
        return r.mid(0, 2);
    }

    std::unique_ptr<CloudTest> mCloud;
    std::unique_ptr<PlatMgr> mMgr;
};

void TestPlatMgrQuestionBank::initTestCase()
{
    mCloud = std::make_unique<CloudTest>();
}

void TestPlatMgrQuestionBank::init()
{
    mCloud->platform.clearFaults();
    mMgr = CloudTest::newClient();
    // The login's own follow-up requests are answered before a test changes the platform.
    QVERIFY(mCloud->logInSettled(*mMgr));
}

void TestPlatMgrQuestionBank::cleanup()
{
    mMgr.reset();
    QTest::qWait(50);
}

// Each filter goes out only when it is 0 or more, in a fixed order after the page; the fake
// platform serves the matching exams of its catalogue.
void TestPlatMgrQuestionBank::examListFilters_data()
{
    QTest::addColumn<QList<int>>("arguments");
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QList<int>>("exams");

    // page, pageSize, type, subjectId, levelId, textbookId, unitId, tagId
    QTest::newRow("no filters") << QList<int>{1, 20, -1, -1, -1, -1, -1, -1}
                                << QStringList{"page=1", "pageSize=20"} << QList<int>{8001, 8002, 8003, 8004};
    QTest::newRow("subject only") << QList<int>{1, 20, -1, 3, -1, -1, -1, -1}
                                  << QStringList{"page=1", "pageSize=20", "subjectId=3"} << QList<int>{8004};
    QTest::newRow("type 0 is a real value")
        << QList<int>{1, 20, 0, -1, -1, -1, -1, -1} << QStringList{"page=1", "pageSize=20", "type=0"}
        << QList<int>{8002, 8003};
    QTest::newRow("every filter") << QList<int>{1, 10, 0, 2, 1, 21, 212, 12}
                                  << QStringList{"page=1",    "pageSize=10",   "type=0",     "subjectId=2",
                                                 "levelId=1", "textbookId=21", "unitId=212", "tagId=12"}
                                  << QList<int>{8002};
    QTest::newRow("unit and tag") << QList<int>{1, 20, -1, -1, -1, -1, 211, 11}
                                  << QStringList{"page=1", "pageSize=20", "unitId=211", "tagId=11"}
                                  << QList<int>{8001};
    QTest::newRow("textbook and level")
        << QList<int>{1, 20, -1, -1, 1, 21, -1, -1}
        << QStringList{"page=1", "pageSize=20", "levelId=1", "textbookId=21"} << QList<int>{8001, 8002, 8003};
    QTest::newRow("second page") << QList<int>{2, 2, -1, 2, -1, -1, -1, -1}
                                 << QStringList{"page=2", "pageSize=2", "subjectId=2"} << QList<int>{8003};
    QTest::newRow("nothing matches") << QList<int>{1, 20, -1, 0, -1, -1, -1, -1}
                                     << QStringList{"page=1", "pageSize=20", "subjectId=0"} << QList<int>();
    // The page is always sent, even when it makes no sense; the platform answers for it.
    QTest::newRow("negative page sent") << QList<int>{-1, 20, -1, -1, -1, -1, -1, -5}
                                        << QStringList{"page=-1", "pageSize=20"} << QList<int>();
}

void TestPlatMgrQuestionBank::examListFilters()
{
    QFETCH(QList<int>, arguments);
    QFETCH(QStringList, query);
    QFETCH(QList<int>, exams);
    const QList<int> &a = arguments;
    const QList<QVariant> result = fetchExams(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    const FakePlatform::Request r = mCloud->platform.last(FakePlatform::Platform, kExamList);
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(lines(r.pairs()), query);
    if (a[0] < 1) {
        QCOMPARE(result.value(0).toInt(), 1002);
        return;
    }
    QCOMPARE(result, ok());
    QCOMPARE(ids(mMgr->exams()->tikuExams()), exams);
}

void TestPlatMgrQuestionBank::examListFields()
{
    QCOMPARE(fetchExams(), ok());
    const TikuExam e = mMgr->exams()->tikuExams().at(1);
    QCOMPARE(e.id, 8002);
    QCOMPARE(e.title, QStringLiteral("口算乘法练习"));
    QCOMPARE(e.subject, QStringLiteral("数学"));
    QCOMPARE(e.level, QStringLiteral("小学"));
    QCOMPARE(e.textbookName, QStringLiteral("三年级上册（人教版）"));
    QCOMPARE(e.unitIds, QList<int>{212});
    QCOMPARE(e.unitNames, QStringList{QStringLiteral("第六单元 多位数乘一位数")});
    QCOMPARE(e.tagIds, (QList<int>{11, 12}));
    QCOMPARE(e.tagNames, (QStringList{QStringLiteral("单元测试"), QStringLiteral("期中")}));
    QCOMPARE(e.totalSize, 3);
    QCOMPARE(e.totalTime, 90);
    QCOMPARE(e.totalScore, 30);
    QCOMPARE(e.author, QStringLiteral("李明"));
    QCOMPARE(e.createTime, QStringLiteral("2024-03-01 08:30:00"));
    QCOMPARE(e.tikuExamUrl, mCloud->platform.baseUrl() + QStringLiteral("/tiku/exam/page.htm?examId=8002"));
    QVERIFY(e.questions.isEmpty());
}

void TestPlatMgrQuestionBank::basicInfo()
{
    QCOMPARE(fetchBasicInfo(), ok());
    QCOMPARE(mCloud->platform.last(FakePlatform::Platform, kBasicInfo).method, QByteArray("GET"));
    const QList<TikuOption> subjects = mMgr->exams()->tikuSubjects();
    QCOMPARE(subjects.size(), 3);
    QCOMPARE(subjects.at(1).id, 2);
    QCOMPARE(subjects.at(1).name, QStringLiteral("数学"));
    QCOMPARE(mMgr->exams()->tikuLevels().size(), 2);
    QCOMPARE(mMgr->exams()->tikuLevels().at(0).name, QStringLiteral("小学"));
    QCOMPARE(mMgr->exams()->tikuTags().size(), 3);
    QCOMPARE(mMgr->exams()->tikuTags().at(2).id, 13);
    QCOMPARE(mMgr->exams()->tikuTags().at(2).name, QStringLiteral("期末"));
    const UserTextbook t = mMgr->exams()->userTextbook();
    QCOMPARE(t.gradeId, 3);
    QCOMPARE(t.subjectId, 2);
    QCOMPARE(t.textbookId, 21);
    QCOMPARE(t.subject, QStringLiteral("数学"));
    QCOMPARE(t.level, QStringLiteral("小学"));
    QCOMPARE(t.name, QStringLiteral("三年级上册（人教版）"));
}

void TestPlatMgrQuestionBank::basicInfoWithoutTextbook()
{
    QCOMPARE(fetchBasicInfo(), ok());
    // A teacher who never chose a textbook, and lists that are not lists.
    mCloud->platform.setBody(
        FakePlatform::Platform, kBasicInfo,
        R"({"code":0,"datas":{"subjects":[{"id":1,"subject":"语文"}],"levels":{},"tags":7}})");
    QCOMPARE(fetchBasicInfo(), ok());
    QCOMPARE(mMgr->exams()->tikuSubjects().size(), 1);
    QVERIFY(mMgr->exams()->tikuLevels().isEmpty());
    QVERIFY(mMgr->exams()->tikuTags().isEmpty());
    const UserTextbook t = mMgr->exams()->userTextbook();
    QCOMPARE(t.textbookId, 0);
    QCOMPARE(t.subjectId, 0);
    QCOMPARE(t.name, QString());
}

void TestPlatMgrQuestionBank::textbooks()
{
    QCOMPARE(fetchTextbooks(2, 1), ok());
    QCOMPARE(mCloud->platform.last(FakePlatform::Platform, kTextbooks).rawQuery,
             QByteArray("subjectId=2&levelId=1"));
    const QList<TikuTextbook> books = mMgr->exams()->tikuTextbooks();
    QCOMPARE(books.size(), 2);
    QCOMPARE(books.at(0).id, 21);
    QCOMPARE(books.at(0).name, QStringLiteral("三年级上册（人教版）"));
    QCOMPARE(books.at(0).units.size(), 2);
    QCOMPARE(books.at(0).units.at(0).id, 211);
    QCOMPARE(books.at(0).units.at(0).subUnits.size(), 2);
    QCOMPARE(books.at(0).units.at(0).subUnits.at(1).name, QStringLiteral("时间的计算"));
    QVERIFY(books.at(1).units.isEmpty());
}

void TestPlatMgrQuestionBank::textbooksOddReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no textbooks") << QByteArray(R"({"code":0,"datas":[]})");
    QTest::newRow("datas an object") << QByteArray(R"({"code":0,"datas":{"id":21,"textbookName":"x"}})");
    QTest::newRow("datas missing") << QByteArray(R"({"code":0})");
}

void TestPlatMgrQuestionBank::textbooksOddReplies()
{
    QFETCH(QByteArray, body);
    QCOMPARE(fetchTextbooks(2, 1), ok());
    QCOMPARE(mMgr->exams()->tikuTextbooks().size(), 2);
    mCloud->platform.setBody(FakePlatform::Platform, kTextbooks, body);
    QCOMPARE(fetchTextbooks(2, 1), ok());
    QVERIFY(mMgr->exams()->tikuTextbooks().isEmpty());
}

void TestPlatMgrQuestionBank::examDetail()
{
    QCOMPARE(fetchExams(), ok());
    QCOMPARE(fetchDetail(8001), ok());
    QCOMPARE(mCloud->platform.last(FakePlatform::Platform, kExamDetail).rawQuery, QByteArray("examId=8001"));

    const QList<TikuExam> exams = mMgr->exams()->tikuExams();
    const QList<TikuQuestion> questions = exams.at(0).questions;
    QCOMPARE(questions.size(), 3);
    QCOMPARE(questions.at(0).questionId, 880101);
    QCOMPARE(questions.at(0).type, 1);
    QCOMPARE(questions.at(0).typeName, QStringLiteral("单选题"));
    QCOMPARE(questions.at(0).rightAnswer, QStringLiteral("C"));
    QCOMPARE(questions.at(0).answerTime, 20);
    QCOMPARE(questions.at(1).rightAnswer, QStringLiteral("ABD"));
    QCOMPARE(questions.at(1).typeName, QStringLiteral("多选题"));
    QCOMPARE(questions.at(2).rightAnswer, QStringLiteral("N"));
    QCOMPARE(questions.at(2).typeName, QStringLiteral("判断题"));
    QCOMPARE(questions.at(2).answerTime, 30);
    QCOMPARE(questions.at(2).id, 3);
    QCOMPARE(questions.at(2).score, 10);
    // Only the exam the detail names gets questions.
    for (int i = 1; i < exams.size(); ++i)
        QVERIFY(exams.at(i).questions.isEmpty());
}

void TestPlatMgrQuestionBank::examDetailOfUnlistedExam()
{
    QCOMPARE(fetchExams(1, 20, -1, 3), ok());
    QCOMPARE(ids(mMgr->exams()->tikuExams()), QList<int>{8004});
    QCOMPARE(fetchDetail(8002), ok());
    QVERIFY(mMgr->exams()->tikuExams().at(0).questions.isEmpty());
}

void TestPlatMgrQuestionBank::newListDropsQuestions()
{
    QCOMPARE(fetchExams(), ok());
    QCOMPARE(fetchDetail(8002), ok());
    QCOMPARE(mMgr->exams()->tikuExams().at(1).questions.size(), 3);
    QCOMPARE(mMgr->exams()->tikuExams().at(1).questions.at(1).rightAnswer, QStringLiteral("Y"));
    QCOMPARE(fetchExams(), ok());
    QVERIFY(mMgr->exams()->tikuExams().at(1).questions.isEmpty());
}

void TestPlatMgrQuestionBank::records()
{
    QCOMPARE(fetchRecords(8001, 101), ok());
    QCOMPARE(mCloud->platform.last(FakePlatform::Platform, kHistory).rawQuery,
             QByteArray("examId=8001&groupId=101"));
    const QList<ExamRecord> records = mMgr->exams()->tikuExamRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).examRecordId, 6001);
    const QList<StudentAnswer> answers = records.at(0).questions.at(0).answers;
    QCOMPARE(records.at(0).questions.at(0).id, 880101);
    // Kept as sent: no words for true and false, no seconds.
    QCOMPARE(answers.at(0).answerTime, 15);
    QCOMPARE(answers.at(1).answer, QStringLiteral("对"));
    QCOMPARE(answers.at(1).answerTime, 8200);

    QCOMPARE(fetchRecords(8001, 102), ok());
    QVERIFY(mMgr->exams()->tikuExamRecords().isEmpty());
}

// Each reply names its request (exam, class, number) and the list holds that reply's records
// only: two requests never add up into one list.
void TestPlatMgrQuestionBank::recordsOfTwoRequests()
{
    QSignalSpy spy(mMgr->exams(), &ExamApi::get_tiku_exam_his_detail_result);
    QList<int> sizes;
    connect(mMgr->exams(), &ExamApi::get_tiku_exam_his_detail_result, this,
            [this, &sizes] { sizes << mMgr->exams()->tikuExamRecords().size(); });
    const int first = mMgr->exams()->get_tiku_exam_his_detail(8001, 101);
    const int second = mMgr->exams()->get_tiku_exam_his_detail(8001, 102);
    QVERIFY(first != second);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 3000);
    QMap<int, QList<QVariant>> byRequest;
    for (const QList<QVariant> &reply : qAsConst(spy))
        byRequest.insert(reply.at(4).toInt(), reply);
    QCOMPARE(byRequest.value(first).mid(2, 2), (QList<QVariant>{8001, 101}));
    QCOMPARE(byRequest.value(second).mid(2, 2), (QList<QVariant>{8001, 102}));
    QCOMPARE(sizes.size(), 2);
    QCOMPARE(sizes.at(spy.at(0).at(4).toInt() == first ? 0 : 1), 1);
    QCOMPARE(sizes.at(spy.at(0).at(4).toInt() == second ? 0 : 1), 0);
}

// A failed reply changes nothing, whatever request it answers.
void TestPlatMgrQuestionBank::failuresKeepData_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QList<QVariant>>("expected");

    const QList<QVariant> timeout{2, QStringLiteral("网络超时")};
    const QList<QVariant> failure{5, QStringLiteral("题库维护中")};
    const QByteArray failureBody = R"({"code":5,"msg":"题库维护中","datas":[]})";
    for (const QString &path : {kBasicInfo, kTextbooks, kExamList, kExamDetail}) {
        QTest::addRow("%s time-out", qPrintable(path)) << path << QByteArray() << -1 << timeout;
        QTest::addRow("%s code 5", qPrintable(path)) << path << failureBody << 0 << failure;
        QTest::addRow("%s not JSON", qPrintable(path))
            << path << QByteArray("<html/>") << 0 << QList<QVariant>{1, QStringLiteral("数据格式错误")};
    }
}

void TestPlatMgrQuestionBank::failuresKeepData()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, delay);
    QFETCH(QList<QVariant>, expected);
    QCOMPARE(fetchBasicInfo(), ok());
    QCOMPARE(fetchTextbooks(2, 1), ok());
    QCOMPARE(fetchExams(), ok());
    QCOMPARE(fetchDetail(8001), ok());

    if (delay != 0)
        mMgr->setReplyTimeout(300ms);
    mCloud->platform.setDelay(FakePlatform::Platform, path, delay);
    if (!body.isNull())
        mCloud->platform.setBody(FakePlatform::Platform, path, body);
    QList<QVariant> result;
    if (path == kBasicInfo)
        result = fetchBasicInfo();
    else if (path == kTextbooks)
        result = fetchTextbooks(2, 1);
    else if (path == kExamList)
        result = fetchExams();
    else
        result = fetchDetail(8001);
    QCOMPARE(result, expected);

    QCOMPARE(mMgr->exams()->tikuSubjects().size(), 3);
    QCOMPARE(mMgr->exams()->userTextbook().textbookId, 21);
    QCOMPARE(mMgr->exams()->tikuTextbooks().size(), 2);
    QCOMPARE(mMgr->exams()->tikuExams().size(), 4);
    QCOMPARE(mMgr->exams()->tikuExams().at(0).questions.size(), 3);
}

void TestPlatMgrQuestionBank::sessionInvalid_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &path : {kBasicInfo, kTextbooks, kExamList, kExamDetail, kHistory})
        QTest::newRow(qPrintable(path)) << path;
}

// Every question-bank reply checks the session: an expired one logs out and gives no result.
void TestPlatMgrQuestionBank::sessionInvalid()
{
    QFETCH(QString, path);
    mCloud->platform.expireSessions();
    QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
    QList<QSignalSpy *> results{
        new QSignalSpy(mMgr->exams(), &ExamApi::get_tiku_basicinfo_result),
        new QSignalSpy(mMgr->exams(), &ExamApi::get_tiku_textbooks_result),
        new QSignalSpy(mMgr->exams(), &ExamApi::get_tiku_exam_list_result),
        new QSignalSpy(mMgr->exams(), &ExamApi::get_tiku_exam_detail_result),
        new QSignalSpy(mMgr->exams(), &ExamApi::get_tiku_exam_his_detail_result),
    };
    if (path == kBasicInfo)
        mMgr->exams()->get_tiku_basicinfo();
    else if (path == kTextbooks)
        mMgr->exams()->get_tiku_textbooks(2, 1);
    else if (path == kExamList)
        mMgr->exams()->get_tiku_exam_list(1, 20, -1, -1, -1, -1, -1, -1);
    else if (path == kExamDetail)
        mMgr->exams()->get_tiku_exam_detail(8001);
    else
        mMgr->exams()->get_tiku_exam_his_detail(8001, 101);
    QVERIFY(invalid.wait(kSignalWaitMs));
    QVERIFY(!mMgr->loggedIn());
    QTest::qWait(50);
    int emitted = 0;
    for (QSignalSpy *spy : results)
        emitted += spy->count();
    qDeleteAll(results);
    QCOMPARE(emitted, 0);
}

void TestPlatMgrQuestionBank::logoutForgets()
{
    QCOMPARE(fetchBasicInfo(), ok());
    QCOMPARE(fetchTextbooks(2, 1), ok());
    QCOMPARE(fetchExams(), ok());
    QCOMPARE(fetchRecords(8001, 101), ok());

    mMgr->logout();
    QVERIFY(mMgr->exams()->tikuSubjects().isEmpty());
    QVERIFY(mMgr->exams()->tikuLevels().isEmpty());
    QVERIFY(mMgr->exams()->tikuTags().isEmpty());
    QVERIFY(mMgr->exams()->tikuTextbooks().isEmpty());
    QVERIFY(mMgr->exams()->tikuExams().isEmpty());
    QVERIFY(mMgr->exams()->tikuExamRecords().isEmpty());
    // The teacher's chosen textbook stays as the next starting filter.
    QCOMPARE(mMgr->exams()->userTextbook().textbookId, 21);
}

QTEST_MAIN(TestPlatMgrQuestionBank)
#include "tst_examapi_questionbank.moc"
