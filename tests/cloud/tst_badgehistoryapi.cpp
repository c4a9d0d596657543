// The badge history: the three row lists with their queries, and changing points and remarks,
// approving and rejecting, as the requests go over the wire.
#include "cloudtest.h"

#include "cloud/badgeapi.h"
#include "cloud/badgedetail.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/datadir.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The tests use these paths both to set a fault for one address and to find the request sent to
// it.
const QString kDetails = QStringLiteral("/teacherbadge/detaillist.htm");
const QString kParents = QStringLiteral("/badge/parentbadge/detaillist.htm");
const QString kBatch = QStringLiteral("/teacherbadge/batch/list.htm");
// Awards of teachers are changed by a POST with a form body, those of parents by a GET with a
// query; auditBodies() and parentAudit() check one each.
const QString kAudit = QStringLiteral("/badge/issueaudit.htm");
const QString kParentAudit = QStringLiteral("/badge/parentissue/audit.htm");

// Copies the operations into a QList that can be compared with a literal. The tests expect three
// places per row, with 0 in those not used, so {2, 3, 0} offers two operations.
QList<int> ops(const BadgeDetail &d)
{
    return QList<int>(d.operations.begin(), d.operations.end());
}

} // namespace

// The platform is shared by all tests and the client is made anew for each. Logging in is left to
// the tests and not done in init(), because a missing term has to be arranged before the login.
class TestPlatMgrBadgeHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void teacherListQuery_data();
    void teacherListQuery();
    void parentListQuery_data();
    void parentListQuery();
    void batchListQuery();
    void teacherRows();
    void parentRows();
    void batchRows();
    void listFailures_data();
    void listFailures();
    void auditBodies_data();
    void auditBodies();
    void parentAudit_data();
    void parentAudit();

private:
    FakePlatform &platform() { return mCloud->platform; }
    // Logs in, with the platform's term begin or without one.
    void login(bool withTerm);
    // The request is passed as a function, so that firstAnswer() decides when it goes out. The
    // returned values are the arguments of the signal, starting with the result code and the
    // message.
    template <typename Signal> QList<QVariant> run(Signal signal, const std::function<void()> &send)
    {
        return CloudTest::firstAnswer(*mMgr->badgeHistory(), signal, send);
    }

    std::unique_ptr<CloudTest> mCloud;
    std::unique_ptr<PlatMgr> mMgr;
    // The clock given to the clients, which makes the dates in the queries predictable. Without a
    // term begin the lists start at 2024-02-02, which is 42 days before this day.
    QDateTime mNow{QDate(2024, 3, 15), QTime(10, 0)};
};

void TestPlatMgrBadgeHistory::initTestCase()
{
    mCloud = std::make_unique<CloudTest>();
}

// The class is global state that the query tests overwrite, so it is set back to 101 each time.
void TestPlatMgrBadgeHistory::init()
{
    platform().clearFaults();
    ClassContext::instance()->classId = QStringLiteral("101");
    mMgr = CloudTest::newClient(&mNow);
}

void TestPlatMgrBadgeHistory::cleanup()
{
    mMgr.reset();
    QTest::qWait(50);
}

void TestPlatMgrBadgeHistory::login(bool withTerm)
{
    const QString term = QStringLiteral("/school/term/date/range.htm");
    // Has to come before the login, since the client asks for the term by itself once it is logged
    // in.
    if (!withTerm)
        platform().setCode(FakePlatform::Platform, term, 9, QStringLiteral("未设置学期"));
    QVERIFY(CloudTest::login(*mMgr));
    // Waits until the platform has seen the term request, which works with and without a term.
    QTRY_COMPARE(platform().count(FakePlatform::Platform, term), 1);
    if (withTerm)
        QTRY_COMPARE(mMgr->termBegin(), QStringLiteral("2024-09-01"));
    // Without a term there is no value to wait for, so a short pause lets the client handle the
    // refusal. Only then are the requests cleared, leaving last() to find those of the test.
    QTest::qWait(20);
    platform().clearRequests();
}

void TestPlatMgrBadgeHistory::teacherListQuery_data()
{
    QTest::addColumn<bool>("withTerm");
    QTest::addColumn<int>("agentMode");
    QTest::addColumn<int>("flagId");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QByteArray>("query");

    // The queries are compared as raw text, so the order of the parameters counts. The begin date
    // stands between head and tail, and the optional parameters follow at the end; 0%2C2 is the
    // list "0,2".
    const QByteArray head = "page=1&pageSize=10&teacherUserId=1001&batchMerge=1&status=0%2C2&beginDate=";
    const QByteArray tail = "&sort=1&badgeNode=1&badgeResNode=0&sortField=id";
    // Values that mean "no filter" leave their parameter out: mode 0 sends no issueByAgent and
    // flagId -1 no flagId. The term begin is used as it is, although it lies after the day of the
    // test clock.
    QTest::newRow("first page, all") << true << 0 << -1 << QStringLiteral("101")
                                     << QByteArray(head + "2024-09-01" + tail + "&groupId=101");
    // An empty class leaves out groupId, and a flagId above 0 asks for the page after that row.
    QTest::newRow("next page, in person, no class")
        << true << 1 << 9001 << QString()
        << QByteArray(head + "2024-09-01" + tail + "&flagId=9001&issueByAgent=1");
    // flagId 0 is left out just like -1. As the platform refuses the term, the begin date is
    // counted back from the clock.
    QTest::newRow("through an agent, no term")
        << false << 2 << 0 << QStringLiteral("102")
        << QByteArray(head + "2024-02-02" + tail + "&issueByAgent=2&groupId=102");
    // Mode 3 is neither 1 nor 2, so it adds no parameter and the query is as wide as in mode 0.
    QTest::newRow("unknown agent mode")
        << true << 3 << -1 << QString() << QByteArray(head + "2024-09-01" + tail);
}

void TestPlatMgrBadgeHistory::teacherListQuery()
{
    QFETCH(bool, withTerm);
    QFETCH(int, agentMode);
    QFETCH(int, flagId);
    QFETCH(QString, classId);
    QFETCH(QByteArray, query);

    login(withTerm);
    // Set after the login and before the request, whose groupId must show this class.
    ClassContext::instance()->classId = classId;
    const QList<QVariant> r = run(&BadgeHistoryApi::get_badge_detail_list_result,
                                  [&] { mMgr->badgeHistory()->get_badge_detail_list(agentMode, flagId); });
    // The answer names its request by number.
    QCOMPARE(r.mid(0, 2), QList<QVariant>({0, QString()}));
    // The number itself is not fixed, so the test asks only that it is above 0.
    QVERIFY(r.value(2).toInt() > 0);
    const FakePlatform::Request request = platform().last(FakePlatform::Platform, kDetails);
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.rawQuery, query);
}

void TestPlatMgrBadgeHistory::parentListQuery_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("flagId");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QByteArray>("query");

    // Unlike in the teacher's list, the sorting comes before the filters, the class is sent as
    // classId and the begin date stands last.
    const QByteArray head = "page=1&pageSize=10&sort=1&badgeNode=1&badgeResNode=0&sortField=id";
    // The mode picks the statuses: 0 asks for 0 and 4, 3 for 3 alone, and mode 1 in the last row
    // for 0, 3 and 4 together.
    QTest::newRow("handled") << 0 << -1 << QStringLiteral("101")
                             << QByteArray(head + "&classId=101&status=0%2C4&beginDate=2024-02-02");
    QTest::newRow("waiting, next page")
        << 3 << 9203 << QStringLiteral("101")
        << QByteArray(head + "&classId=101&flagId=9203&status=3&beginDate=2024-02-02");
    QTest::newRow("any other mode, no class")
        << 1 << 0 << QString() << QByteArray(head + "&status=0%2C3%2C4&beginDate=2024-02-02");
}

void TestPlatMgrBadgeHistory::parentListQuery()
{
    QFETCH(int, mode);
    QFETCH(int, flagId);
    QFETCH(QString, classId);
    QFETCH(QByteArray, query);

    // No term is set for any row, so every expected query starts at 2024-02-02.
    login(false);
    ClassContext::instance()->classId = classId;
    const QList<QVariant> r = run(&BadgeHistoryApi::get_parent_badge_list_result,
                                  [&] { mMgr->badgeHistory()->get_parent_badge_list(mode, flagId); });
    // Just code and message: this answer carries no request number as the teacher's list does.
    QCOMPARE(r, QList<QVariant>({0, QString()}));
    QCOMPARE(platform().last(FakePlatform::Platform, kParents).rawQuery, query);
}

// A batch is found by its number alone, so neither page nor class nor begin date is sent, even
// though a term is known here.
void TestPlatMgrBadgeHistory::batchListQuery()
{
    login(true);
    const QList<QVariant> r = run(&BadgeHistoryApi::get_badge_batch_list_result, [this] {
        mMgr->badgeHistory()->get_badge_batch_list(QStringLiteral("B20240315101200"));
    });
    QCOMPARE(r, QList<QVariant>({0, QString()}));
    QCOMPARE(platform().last(FakePlatform::Platform, kBatch).rawQuery,
             QByteArray("batchNumber=B20240315101200&status=0%2C2%2C3"));
}

void TestPlatMgrBadgeHistory::teacherRows()
{
    login(true);
    run(&BadgeHistoryApi::get_badge_detail_list_result,
        [this] { mMgr->badgeHistory()->get_badge_detail_list(0, -1); });
    const QList<BadgeDetail> rows = mMgr->badgeHistory()->badgeDetails();
    QCOMPARE(rows.size(), 3);

    // A merged row stands for three awards: the text names one pupil and adds the count on a
    // second line. It is the one row here that offers operation 1 besides 2 and 3.
    const BadgeDetail &batch = rows.at(0);
    QCOMPARE(batch.studentText, QStringLiteral("刘佳怡\n等3位同学"));
    QCOMPARE(batch.badgeName, QStringLiteral("积极发言"));
    // The picture is a path below the local data directory and not an address on the platform.
    QCOMPARE(batch.badgeImagePath, DataDir::instance()->path + QStringLiteral("/badge/praise_speak.png"));
    QCOMPARE(batch.mergedCount, 3);
    QCOMPARE(batch.batchNumber, QStringLiteral("B20240315101200"));
    QCOMPARE(ops(batch), QList<int>({1, 2, 3}));

    const BadgeDetail &single = rows.at(1);
    QCOMPARE(single.studentText, QStringLiteral("黄可馨"));
    QCOMPARE(single.id, 9002);
    QCOMPARE(single.resId, 11);
    QCOMPARE(ops(single), QList<int>({2, 3, 0}));
    // Addresses are expected in full, with the base address of the platform in front. The picture
    // has type 167 and the video 169, and the video also brings a cover picture.
    QCOMPARE(single.media.size(), 2);
    QCOMPARE(single.media.at(0).type, 167);
    QCOMPARE(single.media.at(0).url, platform().baseUrl() + QStringLiteral("/upload/res/photo_9002.jpg"));
    QCOMPARE(single.media.at(1).type, 169);
    QCOMPARE(single.media.at(1).url, platform().baseUrl() + QStringLiteral("/upload/res/video_9002.mp4"));
    QCOMPARE(single.media.at(1).imgUrl, platform().baseUrl() + QStringLiteral("/upload/res/cover_9002.jpg"));

    // With status 2 the row stays in the list but offers no operation.
    const BadgeDetail &listed = rows.at(2);
    QCOMPARE(listed.status, 2);
    QCOMPARE(listed.bonuspoint, -1);
    QCOMPARE(ops(listed), QList<int>({0, 0, 0}));
}

void TestPlatMgrBadgeHistory::parentRows()
{
    login(true);
    run(&BadgeHistoryApi::get_parent_badge_list_result,
        [this] { mMgr->badgeHistory()->get_parent_badge_list(0, -1); });
    const QList<BadgeDetail> rows = mMgr->badgeHistory()->parentBadgeDetails();
    QCOMPARE(rows.size(), 3);
    // The rows have the statuses 3, 5 and 4, although mode 0 asks for 0 and 4. This test is about
    // how rows are read; the filter is checked in parentListQuery().
    QCOMPARE(rows.at(0).status, 3);
    // Operations 4 and 5 belong to the row with status 3; those with 5 and 4 offer none.
    QCOMPARE(ops(rows.at(0)), QList<int>({4, 5, 0}));
    QCOMPARE(rows.at(0).badgeName, QStringLiteral("帮忙做家务"));
    QCOMPARE(rows.at(0).remark, QStringLiteral("周末帮妈妈洗碗"));
    QCOMPARE(rows.at(0).count, 1);
    QCOMPARE(rows.at(0).media.size(), 1);
    QCOMPARE(rows.at(1).status, 5);
    QCOMPARE(ops(rows.at(1)), QList<int>({0, 0, 0}));
    QCOMPARE(rows.at(2).status, 4);
    QCOMPARE(ops(rows.at(2)), QList<int>({0, 0, 0}));
    // Each of the three lists has its own rows, so loading the parents' list must leave the
    // teacher's empty.
    QVERIFY(mMgr->badgeHistory()->badgeDetails().isEmpty());
}

void TestPlatMgrBadgeHistory::batchRows()
{
    login(true);
    run(&BadgeHistoryApi::get_badge_batch_list_result,
        [this] { mMgr->badgeHistory()->get_badge_batch_list(QStringLiteral("B1")); });
    const QList<BadgeDetail> rows = mMgr->badgeHistory()->batchBadgeDetails();
    QCOMPARE(rows.size(), 3);
    for (const BadgeDetail &row : rows) {
        QCOMPARE(row.status, 0);
        QCOMPARE(row.count, 1);
        // Each row is a single award again, so the operations are those of the unmerged row in
        // teacherRows().
        QCOMPARE(ops(row), QList<int>({2, 3, 0}));
        QCOMPARE(row.badgeName, QStringLiteral("积极发言"));
        // Rows of a batch carry the badge name but no picture path.
        QVERIFY(row.badgeImagePath.isEmpty());
    }
    QCOMPARE(rows.at(2).id, 9103);
    QCOMPARE(rows.at(2).studentText, QStringLiteral("周欣怡"));
}

void TestPlatMgrBadgeHistory::listFailures_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("timeout");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("rowsAfter");

    // Two rows for each of the three lists, six in all. A time-out gives code 2 and leaves the
    // three rows alone, while a refusal passes on the platform's own code, here 6, and empties the
    // list.
    for (const char *list : {"teacher", "parent", "batch"}) {
        QTest::addRow("%s: time-out keeps the rows", list) << QString::fromLatin1(list) << true << 2 << 3;
        QTest::addRow("%s: failure empties them", list) << QString::fromLatin1(list) << false << 6 << 0;
    }
}

void TestPlatMgrBadgeHistory::listFailures()
{
    QFETCH(QString, list);
    QFETCH(bool, timeout);
    QFETCH(int, code);
    QFETCH(int, rowsAfter);

    login(true);
    // Sends the request for the list named in the row. It is called twice, first to fill the list
    // and then to fail.
    const auto fetch = [&]() -> QList<QVariant> {
        if (list == QLatin1String("teacher"))
            return run(&BadgeHistoryApi::get_badge_detail_list_result,
                       [this] { mMgr->badgeHistory()->get_badge_detail_list(0, -1); });
        if (list == QLatin1String("parent"))
            return run(&BadgeHistoryApi::get_parent_badge_list_result,
                       [this] { mMgr->badgeHistory()->get_parent_badge_list(3, -1); });
        return run(&BadgeHistoryApi::get_badge_batch_list_result,
                   [this] { mMgr->badgeHistory()->get_badge_batch_list(QStringLiteral("B1")); });
    };
    const auto rows = [&] {
        return list == QLatin1String("teacher")  ? mMgr->badgeHistory()->badgeDetails().size()
               : list == QLatin1String("parent") ? mMgr->badgeHistory()->parentBadgeDetails().size()
                                                 : mMgr->badgeHistory()->batchBadgeDetails().size();
    };
    // The list must hold three rows before the fault is set, or keeping and emptying would look
    // the same.
    QCOMPARE(fetch().value(0).toInt(), 0);
    QCOMPARE(rows(), 3);
    const QString path = list == QLatin1String("teacher")  ? kDetails
                         : list == QLatin1String("parent") ? kParents
                                                           : kBatch;
    if (timeout) {
        // Set only now, so that the login and the first fetch run with the usual limit.
        mMgr->setReplyTimeout(300ms);
        platform().setDelay(FakePlatform::Platform, path, -1);
    } else {
        platform().setCode(FakePlatform::Platform, path, code, QStringLiteral("出错"));
    }
    QCOMPARE(fetch().value(0).toInt(), code);
    QCOMPARE(rows(), rowsAfter);
}

void TestPlatMgrBadgeHistory::auditBodies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QByteArray>("body");

    // Every sign here with a meaning in a form body has to be encoded: & as %26, = as %3D, the
    // space as %20, % as %25 and + as %2B. A raw + would be read as a space.
    const QString words = QStringLiteral("积极&主动=满分 100%+");
    const QByteArray encoded = "%E7%A7%AF%E6%9E%81%26%E4%B8%BB%E5%8A%A8%3D%E6%BB%A1%E5%88%86%20100%25%2B";
    // Several awards repeat the issueId field, once for each id, and set batchEdit to 1.
    QTest::newRow("several awards") << QStringLiteral("ids") << words
                                    << QByteArray("bonuspoint=3&remark=" + encoded +
                                                  "&issueId=11&issueId=12&batchEdit=1");
    // An empty list of ids is still sent, with no issueId at all, and the empty remark keeps its
    // field.
    QTest::newRow("no award") << QStringLiteral("none") << QString()
                              << QByteArray("bonuspoint=3&remark=&batchEdit=1");
    // The batch number is encoded as well: B2024&1 becomes B2024%261.
    QTest::newRow("a batch") << QStringLiteral("batch") << words
                             << QByteArray("bonuspoint=3&remark=" + encoded +
                                           "&batchNumber=B2024%261&batchEdit=1");
    // A single award is marked by batchEdit=0; otherwise its body has the form of the list with
    // one id.
    QTest::newRow("one award") << QStringLiteral("one") << QStringLiteral("好")
                               << QByteArray("bonuspoint=3&remark=%E5%A5%BD&issueId=9002&batchEdit=0");
    QTest::newRow("one award, no remark")
        << QStringLiteral("one") << QString() << QByteArray("bonuspoint=3&remark=&issueId=9002&batchEdit=0");
}

void TestPlatMgrBadgeHistory::auditBodies()
{
    QFETCH(QString, kind);
    QFETCH(QString, remark);
    QFETCH(QByteArray, body);

    login(true);
    const QList<QVariant> r = run(&BadgeHistoryApi::badge_issue_audit_result, [&] {
        if (kind == QLatin1String("ids"))
            mMgr->badgeHistory()->badge_issue_audit({11, 12}, 3, remark);
        else if (kind == QLatin1String("none"))
            mMgr->badgeHistory()->badge_issue_audit({}, 3, remark);
        else if (kind == QLatin1String("batch"))
            mMgr->badgeHistory()->badge_issue_audit_batch(QStringLiteral("B2024&1"), 3, remark);
        else
            mMgr->badgeHistory()->badge_issue_audit_one(9002, 3, remark);
    });
    QCOMPARE(r, QList<QVariant>({0, QString()}));
    const FakePlatform::Request request = platform().last(FakePlatform::Platform, kAudit);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
    // value() returns an empty text for a missing field too, so contains() is needed to show that
    // an empty remark was really sent.
    QVERIFY(request.form.contains(QStringLiteral("remark")));
    QCOMPARE(request.form.value(QStringLiteral("remark")), remark);
}

void TestPlatMgrBadgeHistory::parentAudit_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<QVariant>>("result");

    // A null reply leaves the platform's usual answer in place. By the row names, status 0
    // approves and 4 rejects.
    QTest::newRow("approve") << 0 << QByteArray() << QList<QVariant>{0, QString()};
    QTest::newRow("reject") << 4 << QByteArray() << QList<QVariant>{0, QString()};
    // Code and message of the platform have to reach the signal unchanged.
    QTest::newRow("refused") << 4 << QByteArray(R"({"code":8,"msg":"已处理"})")
                             << QList<QVariant>{8, QStringLiteral("已处理")};
}

void TestPlatMgrBadgeHistory::parentAudit()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QList<QVariant>, result);

    login(true);
    if (!reply.isNull())
        platform().setBody(FakePlatform::Platform, kParentAudit, reply);
    const QList<QVariant> r = run(&BadgeHistoryApi::parent_badge_issue_audit_result,
                                  [&] { mMgr->badgeHistory()->parent_badge_issue_audit(9203, status); });
    QCOMPARE(r, result);
    // The request is checked in the refused case as well, since the refusal comes from the
    // platform after the request was sent.
    const FakePlatform::Request request = platform().last(FakePlatform::Platform, kParentAudit);
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.rawQuery, QByteArray("issueId=9203&status=") + QByteArray::number(status));
}

// Provides main() with an application object, which the network requests and the waiting need for
// their event loop.
QTEST_MAIN(TestPlatMgrBadgeHistory)
#include "tst_badgehistoryapi.moc"
