// The teacher's used badges: loading the stored list, matching it against the badge list, and
// adding to it, which uploads the whole list; never over a list that was not loaded.
#include "cloudtest.h"
#include "testwaits.h"

#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "cloud/usedbadge.h"
#include "foundation/settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Goes with school 12: get_used_badge(12) is expected to ask for key=badge12. A test that loads
// another school would have to store its text under another key.
const QString kKey = QStringLiteral("badge12");
const QString kUserData = QStringLiteral("/user/data.htm");

// Two saved pairs of the sample badge list: 认真听讲 for 积极思考 (2 points), 积极发言.
const QString kStored = QStringLiteral(
    R"([{"badgeId":1,"resId":12,"resTitle":"积极思考","resRemark":"","resBounsPoint":2,"type":0},)"
    R"({"badgeId":2,"resId":21,"resTitle":"积极发言","resRemark":"回答问题声音响亮","resBounsPoint":2,"type":0}])");

// Every pair names badge 1 with reason 11, which is in the sample badge list, so matching drops
// none of them. Only the title differs: stored(100) runs from 第0条 to 第99条, which lets a test see
// which entry fell off the end.
QString stored(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(QJsonObject{{QStringLiteral("badgeId"), 1},
                                 {QStringLiteral("resId"), 11},
                                 {QStringLiteral("resTitle"), QStringLiteral("第%1条").arg(i)},
                                 {QStringLiteral("resRemark"), QString()},
                                 {QStringLiteral("resBounsPoint"), 1},
                                 {QStringLiteral("type"), 0}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Keeps the order of the list, so comparing titles also checks where a new pair was put.
QStringList titles(const QList<UsedBadge> &list)
{
    QStringList out;
    for (const UsedBadge &u : list)
        out << u.resTitle;
    return out;
}

} // namespace

// One CloudTest serves all tests, while each test gets its own logged-in PlatMgr. What a test
// changes on the platform or in Settings therefore outlives it, and init() has to put it back.
class TestPlatMgrUsedBadges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void load_data();
    void load();
    void loadFailure_data();
    void loadFailure();
    void mergeWithBadgeList();
    void usedBadgesBeforeBadgeList();
    void addBeforeBadgeListKeepsStoredPairs();
    void addUploadsWholeList();
    void addKeepsAtMostHundred();
    void addSamePairTwice();
    void neverUploadsAListNotLoaded_data();
    void neverUploadsAListNotLoaded();
    void failedUploadKeepsTheAddition();

private:
    FakePlatform &platform() { return mCloud->platform; }
    bool loadBadgeList();
    // Loads the used badges of school 12 and returns the result code (-100 for none).
    int loadUsedBadges(int schoolId = 12);
    // Adds 积极发言 of the sample list with the given reason text and returns the results.
    QList<QList<QVariant>> add(const QString &title = QStringLiteral("积极发言"),
                               const QString &remark = QStringLiteral("回答问题声音响亮"));

    // Declared before mMgr because members are destroyed in reverse order: the client has to go
    // before the platform it talks to.
    std::unique_ptr<CloudTest> mCloud;
    std::unique_ptr<PlatMgr> mMgr;
};

void TestPlatMgrUsedBadges::initTestCase()
{
    mCloud = std::make_unique<CloudTest>();
}

// Faults are cleared first, since a delay or a replaced reply left by the previous test would
// otherwise hit this login. The stored text and the school are reset too, as several tests
// overwrite them.
void TestPlatMgrUsedBadges::init()
{
    platform().clearFaults();
    platform().setUserData(kKey, kStored);
    Settings::instance()->setSchoolId(12);
    mMgr = CloudTest::newClient();
    QVERIFY(CloudTest::login(*mMgr));
    // The term begin is fetched on its own after the login. Waiting for it keeps that request from
    // arriving after clearRequests() and showing up among those of the test.
    QTRY_VERIFY(!mMgr->termBegin().isEmpty());
    platform().clearRequests();
}

// The event loop runs on for 50 ms after the client is gone, so that what its end left pending is
// dealt with before the next init().
void TestPlatMgrUsedBadges::cleanup()
{
    mMgr.reset();
    QTest::qWait(50);
}

// False both for a time-out and for a failure code. A test that expects a failed badge list has to
// watch the signal itself, as usedBadgesBeforeBadgeList() does.
bool TestPlatMgrUsedBadges::loadBadgeList()
{
    QSignalSpy spy(mMgr->badges(), &BadgeApi::get_badge_list_result);
    mMgr->badges()->get_badge_list(QStringLiteral("101"));
    return spy.wait(kSignalWaitMs) && spy.first().first().toInt() == 0;
}

// -100 lies outside the codes 0 to 3 that the tests expect, so a missing answer cannot pass for a
// time-out reported by the client, which is 2.
int TestPlatMgrUsedBadges::loadUsedBadges(int schoolId)
{
    QSignalSpy spy(mMgr->badges(), &BadgeApi::get_used_badge_result);
    mMgr->badges()->get_used_badge(schoolId);
    return spy.wait(kSignalWaitMs) ? spy.first().first().toInt() : -100;
}

QList<QList<QVariant>> TestPlatMgrUsedBadges::add(const QString &title, const QString &remark)
{
    // The second badge of the sample list with its first reason, that is badge 2 and reason 21.
    // The badge list has to be loaded first, because value() yields a default-made Badge for a
    // missing index.
    const Badge badge = mMgr->badges()->badgeList().value(1);
    BadgeRes res = badge.res.value(0);
    // Title and remark are replaced but the ids stay, so the new pair still matches the badge list
    // whatever its text is.
    res.title = title;
    res.remark = remark;
    QSignalSpy spy(mMgr->badges(), &BadgeApi::update_used_badge_result);
    mMgr->badges()->add_used_badge(badge, res);
    // A refusal can be signalled during the call itself. wait() looks for a further signal, so
    // calling it then would use up the whole time limit.
    if (spy.isEmpty())
        spy.wait(kSignalWaitMs);
    return spy;
}

void TestPlatMgrUsedBadges::load_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("titles");

    // Text that is no array of pairs, whether missing, an object or cut off, counts as an empty
    // list and not as a failure: load() expects code 0 for each row.
    QTest::newRow("two pairs") << kStored
                               << QStringList{QStringLiteral("积极思考"), QStringLiteral("积极发言")};
    QTest::newRow("empty array") << QStringLiteral("[]") << QStringList();
    QTest::newRow("nothing stored") << QString() << QStringList();
    QTest::newRow("an object") << QStringLiteral(R"({"badgeId":1})") << QStringList();
    QTest::newRow("cut off") << QStringLiteral(R"([{"badgeId":1,)") << QStringList();
}

void TestPlatMgrUsedBadges::load()
{
    QFETCH(QString, data);
    QFETCH(QStringList, titles);

    platform().setUserData(kKey, data);
    // Without a badge list used_badges() stays empty, and the rows with stored pairs could not be
    // told from the others.
    QVERIFY(loadBadgeList());
    QCOMPARE(loadUsedBadges(), 0);
    const FakePlatform::Request request = platform().last(FakePlatform::Platform, kUserData);
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.rawQuery, QByteArray("key=badge12"));
    const QList<UsedBadge> list = mMgr->badges()->used_badges();
    // The fetched column titles hides the helper function of that name, hence the leading colons.
    QCOMPARE(::titles(list), titles);
    if (!list.isEmpty()) {
        QCOMPARE(list.first().badgeId, 1);
        QCOMPARE(list.first().resId, 12);
        // The stored key is spelled resBounsPoint while the field is resBonusPoint; the 2 shows
        // that the value still finds its way.
        QCOMPARE(list.first().resBonusPoint, 2);
        QCOMPARE(list.last().resRemark, QStringLiteral("回答问题声音响亮"));
    }
}

void TestPlatMgrUsedBadges::loadFailure_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("kept");

    // A delay of -1 means that no reply comes, which ends in code 2, and the null body leaves the
    // reply as it is. Of the three failures this one alone keeps both loaded pairs; an answer that
    // arrives but is of no use empties the list.
    QTest::newRow("time-out keeps the list") << -1 << QByteArray() << 2 << 2;
    QTest::newRow("failure empties it") << 0 << QByteArray(R"({"code":3,"msg":"x"})") << 3 << 0;
    QTest::newRow("not JSON empties it") << 0 << QByteArray("<html/>") << 1 << 0;
}

void TestPlatMgrUsedBadges::loadFailure()
{
    QFETCH(int, delay);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(int, kept);

    QVERIFY(loadBadgeList());
    // The first load has to succeed, or there would be no two pairs to keep or lose.
    QCOMPARE(loadUsedBadges(), 0);
    if (delay < 0)
        mMgr->setReplyTimeout(300ms);
    platform().setDelay(FakePlatform::Platform, kUserData, delay);
    // isNull() and not isEmpty(), so that a row could also ask for an empty reply.
    if (!body.isNull())
        platform().setBody(FakePlatform::Platform, kUserData, body);
    QCOMPARE(loadUsedBadges(), code);
    QCOMPARE(mMgr->badges()->used_badges().size(), kept);
}

void TestPlatMgrUsedBadges::mergeWithBadgeList()
{
    // The first pair's badge lost its reason 12; a third pair names a badge the school dropped.
    platform().setBody(FakePlatform::Platform, QStringLiteral("/badge/list.htm"),
                       R"({"code":0,"datas":[
                            {"id":1,"imgUrl":"http://h/b/1.png","res":[{"id":11,"maxBonuspoint":5,"minBonuspoint":1}]},
                            {"id":2,"imgUrl":"http://h/b/2.png","res":[{"id":21,"maxBonuspoint":10,"minBonuspoint":1}]}]})");
    // chopped(1) takes off the closing bracket so that a third pair can be appended. Of the pairs
    // 1/12, 2/21 and 9/91 only 2/21 is in the badge list above.
    platform().setUserData(
        kKey, kStored.chopped(1) +
                  QStringLiteral(R"(,{"badgeId":9,"resId":91,"resTitle":"旧","resBounsPoint":1}])"));
    QVERIFY(loadBadgeList());
    QCOMPARE(loadUsedBadges(), 0);

    const QList<UsedBadge> list = mMgr->badges()->used_badges();
    QCOMPARE(list.size(), 1);
    const UsedBadge &u = list.first();
    QCOMPARE(u.badgeId, 2);
    QCOMPARE(u.resBonusPoint, 2);
    // Picture and limits come from the badge list, not from the stored text.
    QCOMPARE(u.imgUrl, QStringLiteral("http://h/b/2.png"));
    QCOMPARE(u.minBonuspoint, 1);
    QCOMPARE(u.maxBonuspoint, 10);
    // Reading a second time gives the same list, so the merge neither repeats nor uses up
    // anything.
    QCOMPARE(mMgr->badges()->used_badges().size(), 1);

    // Once merged, a new badge list changes nothing until the used badges are loaded again.
    platform().clearFaults();
    // The sample list has reason 12 again, yet the size stays 1: the pair dropped by the merge
    // comes back with the next load, which reads the stored text afresh.
    QVERIFY(loadBadgeList());
    QCOMPARE(mMgr->badges()->used_badges().size(), 1);
    QCOMPARE(loadUsedBadges(), 0);
    QCOMPARE(titles(mMgr->badges()->used_badges()),
             QStringList({QStringLiteral("积极思考"), QStringLiteral("积极发言")}));
}

void TestPlatMgrUsedBadges::usedBadgesBeforeBadgeList()
{
    QCOMPARE(loadUsedBadges(), 0);
    // Nothing can be matched yet, but nothing stored is forgotten for that.
    QVERIFY(mMgr->badges()->used_badges().isEmpty());

    // A failed badge list does not count as one.
    platform().setCode(FakePlatform::Platform, QStringLiteral("/badge/list.htm"), 3, QStringLiteral("忙"));
    // loadBadgeList() would return false here without telling a failure from a missing answer, so
    // the signal is awaited directly.
    QSignalSpy list(mMgr->badges(), &BadgeApi::get_badge_list_result);
    mMgr->badges()->get_badge_list(QStringLiteral("101"));
    QVERIFY(list.wait(kSignalWaitMs));
    QVERIFY(mMgr->badges()->used_badges().isEmpty());

    platform().clearFaults();
    QVERIFY(loadBadgeList());
    const QList<UsedBadge> merged = mMgr->badges()->used_badges();
    QCOMPARE(titles(merged), QStringList({QStringLiteral("积极思考"), QStringLiteral("积极发言")}));
    QCOMPARE(merged.first().imgUrl, platform().baseUrl() + QStringLiteral("/upload/badge/praise_listen.png"));
    // The limit is not part of the stored text, so 999 shows that the late badge list was really
    // merged in.
    QCOMPARE(merged.first().maxBonuspoint, 999);
}

// used_badges() is empty here although two pairs were loaded. An upload built from that visible
// list would wipe them; the new pair plus the two waiting ones must make three, the new one in
// front.
void TestPlatMgrUsedBadges::addBeforeBadgeListKeepsStoredPairs()
{
    QCOMPARE(loadUsedBadges(), 0);
    QVERIFY(mMgr->badges()->used_badges().isEmpty());
    Badge badge;
    badge.id = 3;
    BadgeRes res;
    res.id = 31;
    res.title = QStringLiteral("乐于助人");
    QSignalSpy spy(mMgr->badges(), &BadgeApi::update_used_badge_result);
    mMgr->badges()->add_used_badge(badge, res);
    QVERIFY(spy.wait(kSignalWaitMs));
    QCOMPARE(spy.first().first().toInt(), 0);
    const QJsonArray uploaded = QJsonDocument::fromJson(platform().userData(kKey).toUtf8()).array();
    QCOMPARE(uploaded.size(), 3);
    QCOMPARE(uploaded.at(0).toObject().value(QLatin1String("resTitle")).toString(),
             QStringLiteral("乐于助人"));
    QCOMPARE(uploaded.at(2).toObject().value(QLatin1String("resRemark")).toString(),
             QStringLiteral("回答问题声音响亮"));
}

void TestPlatMgrUsedBadges::addUploadsWholeList()
{
    QVERIFY(loadBadgeList());
    QCOMPARE(loadUsedBadges(), 0);
    QCOMPARE(mMgr->badges()->used_badges().size(), 2);

    // The quotes need escaping in JSON, and the ampersand, equals sign, percent sign, plus sign
    // and space need encoding in a form body.
    const QString title = QStringLiteral("\"发言\" & 提问=加分 100%+");
    QCOMPARE(add(title, QStringLiteral("好")), QList<QList<QVariant>>({{0, QString()}}));

    // mid(1) drops the opening bracket of the stored text, so the new pair goes in front of the
    // old two. The text is compared character by character, the order of the keys included.
    const QString json =
        QStringLiteral(R"([{"badgeId":2,"resId":21,"resTitle":"\"发言\" & 提问=加分 100%+","resRemark":"好",)"
                       R"("resBounsPoint":2,"type":0},)") +
        kStored.mid(1);
    const FakePlatform::Request request = platform().last(FakePlatform::Platform, kUserData);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, QByteArray("key=badge12&data=") + QUrl::toPercentEncoding(json));
    // This is "& 提问=" in encoded form. Sent raw, the ampersand would end the data field and cut
    // the list short.
    QVERIFY(request.body.contains("%26%20%E6%8F%90%E9%97%AE%3D"));
    // The platform keeps the text exactly, and the next load reads the same three pairs.
    QCOMPARE(platform().userData(kKey), json);
    QCOMPARE(loadUsedBadges(), 0);
    const QList<UsedBadge> list = mMgr->badges()->used_badges();
    QCOMPARE(titles(list), QStringList({title, QStringLiteral("积极思考"), QStringLiteral("积极发言")}));
    QCOMPARE(list.first().maxBonuspoint, 10);
}

// 100 stored pairs plus the new one make 101, so the oldest at the end, 第99条, is dropped. The
// upload then starts with the new pair and ends with 第98条, and the list in memory is cut the same
// way.
void TestPlatMgrUsedBadges::addKeepsAtMostHundred()
{
    platform().setUserData(kKey, stored(100));
    QVERIFY(loadBadgeList());
    QCOMPARE(loadUsedBadges(), 0);
    QCOMPARE(mMgr->badges()->used_badges().size(), 100);

    QCOMPARE(add().size(), 1);
    const QJsonArray uploaded = QJsonDocument::fromJson(platform().userData(kKey).toUtf8()).array();
    QCOMPARE(uploaded.size(), 100);
    QCOMPARE(uploaded.first().toObject().value(QLatin1String("resTitle")).toString(),
             QStringLiteral("积极发言"));
    QCOMPARE(uploaded.last().toObject().value(QLatin1String("resTitle")).toString(),
             QStringLiteral("第98条"));
    QCOMPARE(mMgr->badges()->used_badges().size(), 100);
}

// Equal pairs are not merged: two additions on top of two stored pairs give four entries.
void TestPlatMgrUsedBadges::addSamePairTwice()
{
    QVERIFY(loadBadgeList());
    QCOMPARE(loadUsedBadges(), 0);
    add();
    add();
    QCOMPARE(
        titles(mMgr->badges()->used_badges()).mid(0, 3),
        QStringList({QStringLiteral("积极发言"), QStringLiteral("积极发言"), QStringLiteral("积极思考")}));
    QCOMPARE(QJsonDocument::fromJson(platform().userData(kKey).toUtf8()).array().size(), 4);
}

void TestPlatMgrUsedBadges::neverUploadsAListNotLoaded_data()
{
    QTest::addColumn<QString>("situation");

    QTest::newRow("never loaded") << QStringLiteral("never");
    QTest::newRow("load still under way") << QStringLiteral("under way");
    QTest::newRow("load failed") << QStringLiteral("failed");
    QTest::newRow("load timed out") << QStringLiteral("timed out");
    QTest::newRow("another teacher's list") << QStringLiteral("relogin");
    QTest::newRow("another school's list") << QStringLiteral("school");
}

void TestPlatMgrUsedBadges::neverUploadsAListNotLoaded()
{
    QFETCH(QString, situation);

    QVERIFY(loadBadgeList());
    if (situation == QLatin1String("under way")) {
        // The 150 ms delay keeps the load unanswered while add() runs further down.
        platform().setDelay(FakePlatform::Platform, kUserData, 150);
        mMgr->badges()->get_used_badge(12);
    } else if (situation == QLatin1String("failed")) {
        platform().setCode(FakePlatform::Platform, kUserData, 3, QStringLiteral("忙"));
        QCOMPARE(loadUsedBadges(), 3);
    } else if (situation == QLatin1String("timed out")) {
        mMgr->setReplyTimeout(300ms);
        platform().setDelay(FakePlatform::Platform, kUserData, -1);
        QCOMPARE(loadUsedBadges(), 2);
    } else if (situation == QLatin1String("relogin")) {
        QCOMPARE(loadUsedBadges(), 0);
        // The list loaded above belongs to the first teacher, so after the change of login it must
        // no longer count as loaded.
        mMgr->logout();
        QVERIFY(CloudTest::login(*mMgr, QString::fromLatin1(FakePlatform::kAgentTeacher)));
    } else if (situation == QLatin1String("school")) {
        QCOMPARE(loadUsedBadges(), 0);
        // Only the setting changes and nothing is loaded for school 13, so the list at hand is
        // that of school 12.
        Settings::instance()->setSchoolId(13);
    }

    const QList<QList<QVariant>> r = add();
    // Settings is shared by the whole program, so the school is put back before the checks, any of
    // which may leave the function early.
    Settings::instance()->setSchoolId(12);
    QCOMPARE(r.size(), 1);
    // The refusal has to come as one result with code 1 and a message.
    QCOMPARE(r.first().at(0).toInt(), 1);
    QVERIFY(!r.first().at(1).toString().isEmpty());
    // Gives an upload sent by mistake time to reach the platform before its requests are looked
    // at.
    QTest::qWait(50);
    for (const FakePlatform::Request &request : platform().requests(FakePlatform::Platform, kUserData))
        QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(platform().userData(kKey), kStored);

    if (situation == QLatin1String("under way")) {
        // Once the list has arrived, the same addition goes through and keeps the stored pairs.
        QTRY_COMPARE(mMgr->badges()->used_badges().size(), 2);
        QCOMPARE(add().value(0).value(0).toInt(), 0);
        QCOMPARE(QJsonDocument::fromJson(platform().userData(kKey).toUtf8()).array().size(), 3);
    }
}

void TestPlatMgrUsedBadges::failedUploadKeepsTheAddition()
{
    QVERIFY(loadBadgeList());
    QCOMPARE(loadUsedBadges(), 0);
    // Set after the load, because the same path serves both loading and saving.
    platform().setBody(FakePlatform::Platform, kUserData, R"({"code":3,"msg":"保存失败"})");
    QCOMPARE(add(), QList<QList<QVariant>>({{3, QStringLiteral("保存失败")}}));
    // The two loaded pairs and the new one: the addition stays in memory although the platform
    // refused it.
    QCOMPARE(mMgr->badges()->used_badges().size(), 3);

    // The next addition sends the whole list again, the first one included.
    platform().clearFaults();
    QCOMPARE(add(QStringLiteral("再次")).value(0).value(0).toInt(), 0);
    // Two stored pairs, the addition that failed and the one after it.
    QCOMPARE(QJsonDocument::fromJson(platform().userData(kKey).toUtf8()).array().size(), 4);
}

// The test class stands in this source file, so the moc output with its meta-object has to be
// included below.
QTEST_MAIN(TestPlatMgrUsedBadges)
#include "tst_badgeapi_used.moc"
