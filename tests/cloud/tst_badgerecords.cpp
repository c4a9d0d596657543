// The badge records as the platform's replies and the stored used-badge text give them.
#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/badgedetail.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/badgelimit.h"
#include "cloud/platmgr.h"
#include "cloud/studentbadgecount.h"
#include "cloud/usedbadge.h"
#include "foundation/datadir.h"
#include "testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QList<int> ops(const BadgeDetail &d)
{
    return QList<int>(d.operations.begin(), d.operations.end());
}

} // namespace

class TestBadgeRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void badgeReasons_data();
    void badgeReasons();
    void badgeLimit();
    void usedBadgeStoredForm();
    void usedBadgeStoredFormRoundTrip();
    void studentBadgeCounts();
    void operations_data();
    void operations();
    void historyRows_data();
    void historyRows();
    void media_data();
    void media();
    void historyBeginDate_data();
    void historyBeginDate();

private:
    std::unique_ptr<TestEnv> mEnv;
};

void TestBadgeRecords::initTestCase()
{
    mEnv = std::make_unique<TestEnv>();
}

void TestBadgeRecords::badgeReasons_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("bonuspoint");
    QTest::addColumn<int>("maxBonuspoint");
    QTest::addColumn<int>("minBonuspoint");
    QTest::addColumn<int>("questionEnable");

    QTest::newRow("all given") << QByteArray(R"({"id":11,"title":"t","remark":"r","bonuspoint":2,
        "maxBonuspoint":5,"minBonuspoint":1,"questionEnable":1})")
                               << 11 << 2 << 5 << 1 << 1;
    QTest::newRow("limits absent") << QByteArray(R"({"id":12,"bonuspoint":3})") << 12 << 3 << 999 << -999
                                   << 0;
    QTest::newRow("texts and booleans are not numbers")
        << QByteArray(R"({"id":"13","bonuspoint":true,"maxBonuspoint":"8","minBonuspoint":false})") << 0 << 0
        << 999 << -999 << 0;
    QTest::newRow("negative points") << QByteArray(R"({"id":41,"bonuspoint":-1,"maxBonuspoint":-1,
        "minBonuspoint":-5})") << 41 << -1
                                     << -1 << -5 << 0;
}

void TestBadgeRecords::badgeReasons()
{
    QFETCH(QByteArray, json);
    QFETCH(int, id);
    QFETCH(int, bonuspoint);
    QFETCH(int, maxBonuspoint);
    QFETCH(int, minBonuspoint);
    QFETCH(int, questionEnable);

    QJsonObject badge =
        object(R"({"id":1,"name":"认真听讲","prop":1,"bonuspoint":4,"imgUrl":"http://h/b/a.png"})");
    badge.insert(QStringLiteral("res"), QJsonArray{QJsonDocument::fromJson(json).object()});
    const Badge b = Badge::fromJson(badge);
    QCOMPARE(b.id, 1);
    QCOMPARE(b.name, QStringLiteral("认真听讲"));
    QCOMPARE(b.prop, 1);
    QCOMPARE(b.bonuspoint, 4);
    QCOMPARE(b.imgUrl, QStringLiteral("http://h/b/a.png"));
    QCOMPARE(b.res.size(), 1);
    const BadgeRes &r = b.res.first();
    QCOMPARE(r.id, id);
    QCOMPARE(r.bonuspoint, bonuspoint);
    QCOMPARE(r.maxBonuspoint, maxBonuspoint);
    QCOMPARE(r.minBonuspoint, minBonuspoint);
    QCOMPARE(r.questionEnable, questionEnable);
}

void TestBadgeRecords::badgeLimit()
{
    const BadgeLimit fresh;
    QCOMPARE(QList<int>({fresh.monthMaxNum, fresh.issueMonthNum, fresh.weekMaxNum, fresh.issueWeekNum,
                         fresh.dayMaxNegativeNum, fresh.issueDayNegativeNum}),
             QList<int>({-1, 0, -1, 0, -1, 0}));
    const BadgeLimit l = BadgeLimit::fromJson(object(R"({"monthMaxNum":200,"issueMonthNum":12,
        "issueWeekNum":5,"dayMaxNegativeNum":10})"));
    QCOMPARE(QList<int>({l.monthMaxNum, l.issueMonthNum, l.weekMaxNum, l.issueWeekNum, l.dayMaxNegativeNum,
                         l.issueDayNegativeNum}),
             QList<int>({200, 12, -1, 5, 10, 0}));
}

void TestBadgeRecords::usedBadgeStoredForm()
{
    Badge badge;
    badge.id = 4;
    badge.imgUrl = QStringLiteral("http://h/b/x.png");
    BadgeRes res;
    res.id = 41;
    res.title = QStringLiteral("作业 \"好\" & 100%1");
    res.remark = QStringLiteral("a\\b\nc");
    res.bonuspoint = 2;
    res.minBonuspoint = 1;
    res.maxBonuspoint = 3;
    const UsedBadge u = UsedBadge::fromPair(badge, res);
    QCOMPARE(u.imgUrl, badge.imgUrl);
    QCOMPARE(u.minBonuspoint, 1);
    QCOMPARE(u.maxBonuspoint, 3);

    UsedBadge second;
    second.badgeId = 1;
    second.resId = 11;
    // Keys in the stored order, no blanks between the tokens, only JSON escapes in the texts.
    const QString expected =
        QStringLiteral("[{\"badgeId\":4,\"resId\":41,\"resTitle\":\"作业 \\\"好\\\" & 100%1\","
                       "\"resRemark\":\"a\\\\b\\nc\",\"resBounsPoint\":2,\"type\":0},"
                       "{\"badgeId\":1,\"resId\":11,\"resTitle\":\"\",\"resRemark\":\"\","
                       "\"resBounsPoint\":0,\"type\":0}]");
    QCOMPARE(QString::fromUtf8(UsedBadge::storedJson({u, second})), expected);
    QCOMPARE(UsedBadge::storedJson({}), QByteArray("[]"));
}

void TestBadgeRecords::usedBadgeStoredFormRoundTrip()
{
    UsedBadge u;
    u.badgeId = 2;
    u.resId = 21;
    u.resTitle = QStringLiteral("积极发言");
    u.resRemark = QStringLiteral("声音响亮");
    u.resBonusPoint = 2;
    u.imgUrl = QStringLiteral("not stored");
    u.maxBonuspoint = 10;
    const QJsonArray array = QJsonDocument::fromJson(UsedBadge::storedJson({u})).array();
    QCOMPARE(array.size(), 1);
    QCOMPARE(array.first().toObject().keys().size(), 6);
    const UsedBadge back = UsedBadge::fromStored(array.first().toObject());
    QCOMPARE(back.badgeId, 2);
    QCOMPARE(back.resId, 21);
    QCOMPARE(back.resTitle, u.resTitle);
    QCOMPARE(back.resRemark, u.resRemark);
    QCOMPARE(back.resBonusPoint, 2);
    QCOMPARE(back.type, 0);
    QVERIFY(back.imgUrl.isEmpty());
    QCOMPARE(back.maxBonuspoint, 0);
}

void TestBadgeRecords::studentBadgeCounts()
{
    const QJsonObject row = object(R"({"sid":7,"empName":"刘佳怡","badgeCount":9,"positiveBadgeCount":8,
        "negativeBadgeCount":1,"bonusPoints":14,"positivepoints":15,"negativepoints":-1,
        "availablePetPoints":6,"badge":{"semesterCount":3}})");
    const StudentBadgeCount totals = StudentBadgeCount::fromClassTotals(row);
    QCOMPARE(totals.sid, 7);
    QCOMPARE(totals.empName, QStringLiteral("刘佳怡"));
    QCOMPARE(totals.negativepoints, -1);
    QCOMPARE(totals.sortCount, 9);
    QCOMPARE(totals.sortPoints, 14);
    QCOMPARE(totals.availablePetPoints, 6);

    const StudentBadgeCount filtered = StudentBadgeCount::fromFiltered(row);
    QCOMPARE(filtered.badgeCount, 9);
    QCOMPARE(filtered.sortCount, 3);
    QCOMPARE(filtered.sortPoints, 14);
    QCOMPARE(filtered.availablePetPoints, 0);

    const StudentBadgeCount empty = StudentBadgeCount::fromClassTotals(QJsonObject());
    QCOMPARE(empty.sid, 0);
    QCOMPARE(empty.sortCount, 0);
}

void TestBadgeRecords::operations_data()
{
    QTest::addColumn<int>("mergedCount");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("operations");

    QTest::newRow("single, issued") << 1 << 0 << QList<int>{2, 3, 0};
    QTest::newRow("never merged, issued") << 0 << 0 << QList<int>{2, 3, 0};
    QTest::newRow("batch, issued") << 4 << 0 << QList<int>{1, 2, 3};
    QTest::newRow("two merged, issued") << 2 << 0 << QList<int>{1, 2, 3};
    QTest::newRow("single, waiting") << 1 << 3 << QList<int>{4, 5, 0};
    QTest::newRow("batch, waiting") << 4 << 3 << QList<int>{4, 5, 0};
    QTest::newRow("undone") << 1 << 1 << QList<int>{0, 0, 0};
    QTest::newRow("listed issued") << 1 << 2 << QList<int>{0, 0, 0};
    QTest::newRow("rejected") << 4 << 4 << QList<int>{0, 0, 0};
    QTest::newRow("approved") << 1 << 5 << QList<int>{0, 0, 0};
}

void TestBadgeRecords::operations()
{
    QFETCH(int, mergedCount);
    QFETCH(int, status);
    QFETCH(QList<int>, operations);

    BadgeDetail d;
    QCOMPARE(ops(d), QList<int>({0, 0, 0}));
    d.mergedCount = mergedCount;
    d.setStatus(status);
    QCOMPARE(d.status, status);
    QCOMPARE(ops(d), operations);
}

void TestBadgeRecords::historyRows_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("studentText");
    QTest::addColumn<QString>("badgeName");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("mergedCount");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("picture");

    const QByteArray teacher = R"({"id":9003,"student":{"empName":"刘佳怡"},"studentCnt":3,
        "badge":{"name":"积极发言","imgUrl":"http://h/up/speak.png"},"bonuspoint":2,"badgeCnt":4,
        "remark":"好","createtime":"2024-03-15 10:12:00","status":0,"batchNumber":"B1","resId":21,
        "issueId":1,"title":"reason"})";
    QTest::newRow("teacher, batch of three") << "teacher" << teacher << QStringLiteral("刘佳怡\n等3位同学")
                                             << QStringLiteral("积极发言") << 4 << 0 << 4 << 9003 << true;
    QTest::newRow("teacher, one student")
        << "teacher" << QByteArray(R"({"id":5,"student":{"empName":"黄可馨"},"studentCnt":1,"badgeCnt":1,
            "status":3})")
        << QStringLiteral("黄可馨") << QString() << 1 << 3 << 1 << 5 << false;
    QTest::newRow("teacher, no count")
        << "teacher" << QByteArray(R"({"id":6,"student":{"empName":"周欣怡"}})") << QStringLiteral("周欣怡")
        << QString() << 0 << 0 << 0 << 6 << false;
    QTest::newRow("batch ignores the status")
        << "batch" << QByteArray(R"({"issueId":9103,"id":1,"empName":"周欣怡","title":"积极发言",
            "badgeCnt":5,"status":3,"batchNumber":"B1","studentCnt":3})")
        << QStringLiteral("周欣怡") << QStringLiteral("积极发言") << 1 << 0 << 0 << 9103 << false;
    QTest::newRow("parent, issued becomes approved")
        << "parent" << QByteArray(R"({"id":9202,"student":{"empName":"黄可馨"},"studentCnt":3,
            "badge":{"name":"乐于助人","imgUrl":"http://h/up/help.png"},"title":"帮忙做家务","badgeCnt":4,
            "status":0})")
        << QStringLiteral("黄可馨") << QStringLiteral("帮忙做家务") << 1 << 5 << 0 << 9202 << true;
    QTest::newRow("parent, waiting")
        << "parent" << QByteArray(R"({"id":9203,"student":{"empName":"马一诺"},"title":"t","status":3})")
        << QStringLiteral("马一诺") << QStringLiteral("t") << 1 << 3 << 0 << 9203 << false;
    QTest::newRow("parent, rejected") << "parent" << QByteArray(R"({"id":9201,"status":4})") << QString()
                                      << QString() << 1 << 4 << 0 << 9201 << false;
}

void TestBadgeRecords::historyRows()
{
    QFETCH(QString, list);
    QFETCH(QByteArray, json);
    QFETCH(QString, studentText);
    QFETCH(QString, badgeName);
    QFETCH(int, count);
    QFETCH(int, status);
    QFETCH(int, mergedCount);
    QFETCH(int, id);
    QFETCH(bool, picture);

    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const BadgeDetail d = list == QLatin1String("teacher") ? BadgeDetail::fromTeacherList(o)
                          : list == QLatin1String("batch") ? BadgeDetail::fromBatchList(o)
                                                           : BadgeDetail::fromParentList(o);
    QCOMPARE(d.studentText, studentText);
    QCOMPARE(d.badgeName, badgeName);
    QCOMPARE(d.count, count);
    QCOMPARE(d.status, status);
    QCOMPARE(d.mergedCount, mergedCount);
    QCOMPARE(d.id, id);
    QVERIFY(!d.selected);
    const QString path = o.value(QLatin1String("badge")).toObject().value(QLatin1String("imgUrl")).toString();
    QCOMPARE(d.badgeImagePath,
             picture
                 ? DataDir::instance()->badgePath(path)
                 : (list == QLatin1String("batch") ? QString() : DataDir::instance()->badgePath(QString())));
    if (list == QLatin1String("teacher") && count == 4) {
        QCOMPARE(d.bonuspoint, 2);
        QCOMPARE(d.remark, QStringLiteral("好"));
        QCOMPARE(d.createTime, QStringLiteral("2024-03-15 10:12:00"));
        QCOMPARE(d.batchNumber, QStringLiteral("B1"));
        QCOMPARE(d.resId, 21);
        QCOMPARE(d.badgeImagePath, DataDir::instance()->path + QStringLiteral("/badge/speak.png"));
    }
    if (list != QLatin1String("teacher"))
        QVERIFY(d.batchNumber.isEmpty());
}

void TestBadgeRecords::media_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("imgUrl");

    QTest::newRow("picture") << QByteArray(R"({"TYPE":167,"imgUrl":"http://h/p.jpg","params":"169_url=x"})")
                             << 167 << QStringLiteral("http://h/p.jpg") << QStringLiteral("http://h/p.jpg");
    QTest::newRow("video with cover")
        << QByteArray(R"({"TYPE":169,"imgUrl":"http://h/cover.jpg","params":"169_url=http://h/v.mp4"})")
        << 169 << QStringLiteral("http://h/v.mp4") << QStringLiteral("http://h/cover.jpg");
    QTest::newRow("video, marker twice")
        << QByteArray(R"({"TYPE":169,"params":"169_url=http://h/a169_url=b.mp4"})") << 169
        << QStringLiteral("http://h/ab.mp4") << QString();
    QTest::newRow("no type") << QByteArray(R"({"imgUrl":"http://h/q.png"})") << 0
                             << QStringLiteral("http://h/q.png") << QStringLiteral("http://h/q.png");
}

void TestBadgeRecords::media()
{
    QFETCH(QByteArray, json);
    QFETCH(int, type);
    QFETCH(QString, url);
    QFETCH(QString, imgUrl);

    QJsonObject row = object(R"({"id":1})");
    row.insert(QStringLiteral("res"), QJsonArray{QJsonDocument::fromJson(json).object(), QJsonObject()});
    const BadgeDetail d = BadgeDetail::fromTeacherList(row);
    QCOMPARE(d.media.size(), 2);
    QCOMPARE(d.media.first().type, type);
    QCOMPARE(d.media.first().url, url);
    QCOMPARE(d.media.first().imgUrl, imgUrl);
}

void TestBadgeRecords::historyBeginDate_data()
{
    QTest::addColumn<QString>("termBegin");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("begin");

    QTest::newRow("term given") << QStringLiteral("2024-08-26") << QDate(2024, 3, 15)
                                << QStringLiteral("2024-08-26");
    QTest::newRow("spring") << QString() << QDate(2024, 3, 15) << QStringLiteral("2024-02-02");
    QTest::newRow("3 February") << QString() << QDate(2024, 2, 3) << QStringLiteral("2024-02-02");
    QTest::newRow("2 February") << QString() << QDate(2024, 2, 2) << QStringLiteral("2023-09-01");
    QTest::newRow("New Year") << QString() << QDate(2024, 1, 1) << QStringLiteral("2023-09-01");
    QTest::newRow("31 August") << QString() << QDate(2024, 8, 31) << QStringLiteral("2024-02-02");
    QTest::newRow("1 September") << QString() << QDate(2024, 9, 1) << QStringLiteral("2023-09-01");
    QTest::newRow("2 September") << QString() << QDate(2024, 9, 2) << QStringLiteral("2024-09-01");
    QTest::newRow("31 December") << QString() << QDate(2024, 12, 31) << QStringLiteral("2024-09-01");
}

void TestBadgeRecords::historyBeginDate()
{
    QFETCH(QString, termBegin);
    QFETCH(QDate, today);
    QFETCH(QString, begin);
    QCOMPARE(BadgeHistoryApi::historyBeginDate(termBegin, today), begin);
}

QTEST_GUILESS_MAIN(TestBadgeRecords)
#include "tst_badgerecords.moc"
