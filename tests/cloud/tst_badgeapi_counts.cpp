// Badge counts of a class: the class totals with the pet points, the leaderboards' filtered
// counts and the weekly progress ranking, with their filters as they go over the wire.
#include "cloudtest.h"

#include "cloud/badgeapi.h"
#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "cloud/progressrank.h"
#include "cloud/studentbadgecount.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Both the class totals and the filtered counts use this path and differ in the query. A fault set
// on it hits whichever of the two is requested next.
const QString kCount = QStringLiteral("/student/badgecount.htm");
const QString kWeek = QStringLiteral("/student/badge/weekcount.htm");

// Reduces the rows to their names in the order given, so that a test can check the sorting with
// one comparison.
QStringList names(const QList<StudentBadgeCount> &rows)
{
    QStringList out;
    for (const StudentBadgeCount &r : rows)
        out << r.empName;
    return out;
}

} // namespace

// The platform is shared by all tests, while the client with its tables and pet points is new for
// each test and each data row. An empty table at the start is therefore certain.
class TestPlatMgrBadgeCounts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void classTotals();
    void classTotalsKeepEveryRow();
    void filteredQuery_data();
    void filteredQuery();
    void filteredCounts();
    void progressRank_data();
    void progressRank();
    void failures_data();
    void failures();

private:
    FakePlatform &platform() { return mCloud->platform; }
    // Sends and waits for the result; (code, msg) or nothing.
    template <typename Signal> QList<QVariant> run(Signal signal, const std::function<void()> &send)
    {
        // Sends through the badge family of the current client, so it may be called only between
        // init() and cleanup().
        return CloudTest::firstAnswer(*mMgr->badges(), signal, send);
    }
    // Fetches the totals of class 101. Several tests call it twice to see what a second reply does
    // to the first one's data.
    QList<QVariant> classTotalsResult()
    {
        return run(&BadgeApi::get_badge_count_result,
                   [this] { mMgr->badges()->get_badge_count(QStringLiteral("101")); });
    }

    // Outlives mMgr, which is declared after it and so destroyed first.
    std::unique_ptr<CloudTest> mCloud;
    std::unique_ptr<PlatMgr> mMgr;
};

void TestPlatMgrBadgeCounts::initTestCase()
{
    mCloud = std::make_unique<CloudTest>();
}

void TestPlatMgrBadgeCounts::init()
{
    // Replies and delays set by the last test would otherwise disturb the login that follows.
    platform().clearFaults();
    mMgr = CloudTest::newClient();
    QVERIFY(CloudTest::login(*mMgr));
    QTRY_VERIFY(!mMgr->termBegin().isEmpty());
    // Comes after the login's follow-up request has settled, so that last() finds the request of
    // the test.
    platform().clearRequests();
}

void TestPlatMgrBadgeCounts::cleanup()
{
    // Destroys the client before the wait, which then lets leftover events run out ahead of the
    // next login.
    mMgr.reset();
    QTest::qWait(50);
}

void TestPlatMgrBadgeCounts::classTotals()
{
    QCOMPARE(classTotalsResult(), QList<QVariant>({0, QString()}));
    // The caller passes just the group; type=6 is added by the client.
    QCOMPARE(platform().last(FakePlatform::Platform, kCount).rawQuery, QByteArray("groupId=101&type=6"));

    // Most praise first, whatever the totals.
    const QList<StudentBadgeCount> rows = mMgr->badges()->badgeCounts();
    QCOMPARE(names(rows), QStringList({QStringLiteral("周欣怡"), QStringLiteral("刘佳怡"),
                                       QStringLiteral("黄可馨"), QStringLiteral("马一诺")}));
    QCOMPARE(rows.at(2).badgeCount, 12);
    // For the class totals sortCount equals badgeCount, 12 in this row.
    QCOMPARE(rows.at(2).sortCount, 12);
    QCOMPARE(rows.at(2).negativepoints, -5);
    // The same reply also fills the pet points, which are kept by another request family and
    // looked up by student id.
    QCOMPARE(mMgr->pets()->student_pet_points(101001), 6);
    QCOMPARE(mMgr->pets()->student_pet_points(101003), 20);
    QCOMPARE(mMgr->pets()->student_pet_points(101004), 0);
}

void TestPlatMgrBadgeCounts::classTotalsKeepEveryRow()
{
    // The first load supplies the pet points that the later steps must leave alone, such as the 20
    // of student 101003.
    QCOMPARE(classTotalsResult().value(0).toInt(), 0);
    // The same student twice, with different counts and points, and nobody else.
    platform().setBody(FakePlatform::Platform, kCount, R"({"code":0,"datas":[
        {"sid":101001,"empName":"刘佳怡","positiveBadgeCount":1,"availablePetPoints":3},
        {"sid":101001,"empName":"刘佳怡","positiveBadgeCount":2,"availablePetPoints":4}]})");
    QCOMPARE(classTotalsResult().value(0).toInt(), 0);
    // Rows are not merged by student id.
    QCOMPARE(mMgr->badges()->badgeCounts().size(), 2);
    // The row with 2 comes first although it was second in the reply, so the rows are sorted by
    // praise here as well.
    QCOMPARE(mMgr->badges()->badgeCounts().first().positiveBadgeCount, 2);
    // The later row wins; students the reply left out keep their points.
    QCOMPARE(mMgr->pets()->student_pet_points(101001), 4);
    QCOMPARE(mMgr->pets()->student_pet_points(101003), 20);

    // A failure empties the table but never the pet points.
    platform().setCode(FakePlatform::Platform, kCount, 3, QStringLiteral("忙"));
    QCOMPARE(classTotalsResult(), QList<QVariant>({3, QStringLiteral("忙")}));
    QVERIFY(mMgr->badges()->badgeCounts().isEmpty());
    QCOMPARE(mMgr->pets()->student_pet_points(101003), 20);
}

// issueRole and badgeId double as filters and special values. A role of -1 becomes teacherUserId,
// and a badge id of -1 or -2 becomes prop=0 or prop=1. Positive values are sent as they are, and 0
// sends nothing.
void TestPlatMgrBadgeCounts::filteredQuery_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("issueRole");
    QTest::addColumn<int>("badgeId");
    QTest::addColumn<QByteArray>("query");

    // The call does not contain 1001; the client adds it as the user id. The badge id -2 turns
    // into prop=1.
    QTest::newRow("own awards, needs improvement")
        << 2 << -1 << -2 << QByteArray("groupId=101&type=2&teacherUserId=1001&prop=1");
    QTest::newRow("own awards, praise")
        << 1 << -1 << -1 << QByteArray("groupId=101&type=1&teacherUserId=1001&prop=0");
    QTest::newRow("role 3, badge 7") << 2 << 3 << 7 << QByteArray("groupId=101&type=2&issueRole=3&badgeId=7");
    QTest::newRow("role 1, badge 1") << 6 << 1 << 1 << QByteArray("groupId=101&type=6&issueRole=1&badgeId=1");
    QTest::newRow("no filter") << 2 << 0 << 0 << QByteArray("groupId=101&type=2");
    // A negative badge id other than -1 and -2 adds no parameter, so the result is that of no
    // filter.
    QTest::newRow("unknown kind") << 2 << 0 << -3 << QByteArray("groupId=101&type=2");
}

void TestPlatMgrBadgeCounts::filteredQuery()
{
    QFETCH(int, type);
    QFETCH(int, issueRole);
    QFETCH(int, badgeId);
    QFETCH(QByteArray, query);

    // get_badge_count1() answers through a signal of its own, so a class total under way would not
    // be mistaken for it.
    const QList<QVariant> r = run(&BadgeApi::get_badge_count_result1, [&] {
        mMgr->badges()->get_badge_count1(QStringLiteral("101"), type, issueRole, badgeId);
    });
    QCOMPARE(r, QList<QVariant>({0, QString()}));
    QCOMPARE(platform().last(FakePlatform::Platform, kCount).rawQuery, query);
}

void TestPlatMgrBadgeCounts::filteredCounts()
{
    run(&BadgeApi::get_badge_count_result1,
        [this] { mMgr->badges()->get_badge_count1(QStringLiteral("101"), 2, 0, 0); });
    const QList<StudentBadgeCount> rows = mMgr->badges()->badgeCounts1();
    // The order to expect from the sorted rows; the filtered counts have their own table,
    // badgeCounts1().
    QCOMPARE(names(rows),
             QStringList({QStringLiteral("黄可馨"), QStringLiteral("刘佳怡"), QStringLiteral("周欣怡")}));
    QCOMPARE(rows.first().sortCount, 4);
    QCOMPARE(rows.first().sortPoints, 9);
    // The points in the row stay 0, which goes with the check below that the pet points are not
    // touched.
    QCOMPARE(rows.first().availablePetPoints, 0);
    // The filtered counts leave the class totals and the pet points alone.
    QVERIFY(mMgr->badges()->badgeCounts().isEmpty());
    QCOMPARE(mMgr->pets()->student_pet_points(101001), 0);
}

void TestPlatMgrBadgeCounts::progressRank_data()
{
    QTest::addColumn<int>("badgeId");
    QTest::addColumn<QByteArray>("query");

    QTest::newRow("all badges") << 0 << QByteArray("groupId=101");
    QTest::newRow("one badge") << 7 << QByteArray("groupId=101&badgeId=7");
    // A negative id is dropped here. The filtered counts turn the same -1 into prop=0.
    QTest::newRow("a kind") << -1 << QByteArray("groupId=101");
}

void TestPlatMgrBadgeCounts::progressRank()
{
    QFETCH(int, badgeId);
    QFETCH(QByteArray, query);

    const QList<QVariant> r = run(&BadgeApi::get_progress_rank_result,
                                  [&] { mMgr->badges()->get_progress_rank(QStringLiteral("101"), badgeId); });
    QCOMPARE(r, QList<QVariant>({0, QString()}));
    QCOMPARE(platform().last(FakePlatform::Platform, kWeek).rawQuery, query);
    // The platform's order, though its ranks are 1, 3, 2.
    const QList<ProgressRank> ranks = mMgr->badges()->progressRanks();
    // The ranking is shown as it was received: the entry with rank 3 stands at index 1, and
    // sorting by rank would move it.
    QCOMPARE(ranks.size(), 3);
    QCOMPARE(ranks.at(0).ranking, 1);
    QCOMPARE(ranks.at(1).ranking, 3);
    QCOMPARE(ranks.at(1).empName, QStringLiteral("刘佳怡"));
    QCOMPARE(ranks.at(2).sex, 1);
    QCOMPARE(ranks.at(2).incPoint, 5);
    QCOMPARE(ranks.at(2).lwPoint, 6);
    QCOMPARE(ranks.at(2).llwCount, 1);
}

// Six rows, two for each of the three tables. A time-out gives code 2 and keeps the rows, and a
// failure reply gives its own code 7 and leaves none.
void TestPlatMgrBadgeCounts::failures_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("timeout");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("rowsAfter");

    for (const char *table : {"totals", "filtered", "progress"}) {
        // The number of rows a good load brings: four for the class totals, three for each of the
        // others.
        const int rows = QByteArray(table) == "totals" ? 4 : 3;
        // addRow() formats the row name like printf, which gives names such as "totals: time-out
        // keeps the table".
        QTest::addRow("%s: time-out keeps the table", table)
            << QString::fromLatin1(table) << true << 2 << rows;
        QTest::addRow("%s: failure empties it", table) << QString::fromLatin1(table) << false << 7 << 0;
    }
}

void TestPlatMgrBadgeCounts::failures()
{
    QFETCH(QString, table);
    QFETCH(bool, timeout);
    QFETCH(int, code);
    QFETCH(int, rowsAfter);

    // Sends the request that belongs to the row's table. It is called twice, before and after the
    // fault is set.
    const auto fetch = [&]() -> QList<QVariant> {
        if (table == QLatin1String("totals"))
            return classTotalsResult();
        if (table == QLatin1String("filtered"))
            return run(&BadgeApi::get_badge_count_result1,
                       [this] { mMgr->badges()->get_badge_count1(QStringLiteral("101"), 2, 0, 0); });
        return run(&BadgeApi::get_progress_rank_result,
                   [this] { mMgr->badges()->get_progress_rank(QStringLiteral("101"), 0); });
    };
    // Reads the size at the time of the call, so it must be used after the second fetch.
    const auto rows = [&] {
        return table == QLatin1String("totals")     ? mMgr->badges()->badgeCounts().size()
               : table == QLatin1String("filtered") ? mMgr->badges()->badgeCounts1().size()
                                                    : mMgr->badges()->progressRanks().size();
    };
    // The table has to be full first, or "keeps" and "empties" could not be told apart.
    QCOMPARE(fetch().value(0).toInt(), 0);
    const QString path = table == QLatin1String("progress") ? kWeek : kCount;
    if (timeout) {
        // Shortened only after the good load, so that the first request is not held to 300 ms.
        mMgr->setReplyTimeout(300ms);
        platform().setDelay(FakePlatform::Platform, path, -1);
    } else {
        platform().setCode(FakePlatform::Platform, path, code, QStringLiteral("出错"));
    }
    QCOMPARE(fetch().value(0).toInt(), code);
    // With a time-out the rows are still those of the first load, as no second reply was handled.
    QCOMPARE(rows(), rowsAfter);
}

QTEST_MAIN(TestPlatMgrBadgeCounts)
#include "tst_badgeapi_counts.moc"
