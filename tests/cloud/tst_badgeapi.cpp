// The badge list and quota, and awarding and taking back badges, against the fake platform:
// the requests as they go over the wire and the replies as the callers see them.
#include "cloudtest.h"
#include "testwaits.h"

#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/badgelimit.h"
#include "cloud/classdataapi.h"
#include "cloud/downloadapi.h"
#include "cloud/platmgr.h"

#include "foundation/datadir.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

using Results = QList<QList<QVariant>>;
using Pairs = QList<QPair<QString, QString>>;

// Runs `send` and gathers what `signal` of `sender` (the client or one of its request families)
// emits until the reply has been handled.
template <typename Sender, typename Signal>
Results results(Sender *sender, Signal signal, const std::function<void()> &send)
{
    // The spy is connected before send() runs, because a result emitted from inside the call would
    // otherwise be lost.
    QSignalSpy spy(sender, signal);
    send();
    // The return value is ignored on purpose of the callers' checks: when nothing arrives in time
    // the spy stays empty, and the comparison with the expected results fails there. wait() looks
    // for a new emission, so one made inside send() does not end it early.
    spy.wait(kSignalWaitMs);
    // Several results of one reply come together; give a stray second reply no chance to hide.
    QTest::qWait(20);
    // QSignalSpy is itself a list of argument lists. Returning it as Results copies just that
    // list, so the emissions outlive the spy.
    return spy;
}

// Builds the arguments of one emission in signal order, code and then text, so that a whole run
// compares with a list of these. Results({result(0, QString())}) therefore demands exactly one
// emission, not at least one.
QList<QVariant> result(int code, const QString &msg)
{
    return {code, msg};
}

} // namespace

// One fake platform serves the whole class, while each test function and each data row gets a
// newly logged-in client from init(). A slot ending in _data fills the table for the slot of the
// same name, which Qt Test then runs once per row.
class TestPlatMgrBadges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void badgeList();
    void badgeListFailures_data();
    void badgeListFailures();
    void badgeImageUrl();
    void badgeLimit_data();
    void badgeLimit();
    void badgeLimitTimeout();
    void badgeAliases();
    void badgeImages();
    void badgeImagesSharedFile();
    void badgeImagesEmptyList();
    void badgeImagesWaitForRunningDownload();

    void issueBody_data();
    void issueBody();
    void issueReply_data();
    void issueReply();
    void undoLatestBody_data();
    void undoLatestBody();
    void undoByIssueIds_data();
    void undoByIssueIds();
    void undoBatch();
    void invalidSession_data();
    void invalidSession();

private:
    // Valid only after initTestCase() has created mCloud.
    FakePlatform &platform() { return mCloud->platform; }

    // Declared before mMgr, so it is destroyed after it: the client goes away while the platform
    // it talks to still exists.
    std::unique_ptr<CloudTest> mCloud;
    std::unique_ptr<PlatMgr> mMgr;
    // The clock handed to the client by address in init(). undoLatestBody() expects its date on
    // the wire as day=2024-03-05, so changing the one means changing the other.
    QDateTime mNow{QDate(2024, 3, 5), QTime(9, 30)};
};

// Runs once, before the first init(). The platform keeps its settings from test to test, which is
// why init() has to clear them.
void TestPlatMgrBadges::initTestCase()
{
    mCloud = std::make_unique<CloudTest>();
}

// Runs before every test function and every data row. If a check fails here, Qt Test does not run
// the test function itself, so the tests may rely on a logged-in client.
void TestPlatMgrBadges::init()
{
    // Bodies, delays and invalid sessions set by the previous test must go before the login, which
    // talks to the same platform.
    platform().clearFaults();
    mMgr = CloudTest::newClient(&mNow);
    QVERIFY(CloudTest::login(*mMgr));
    // The login's own follow-up request settles before the test begins.
    QTRY_VERIFY(!mMgr->termBegin().isEmpty());
    // Drops the login's own traffic, so that count(), last() and requests() speak of the test's
    // requests alone. It has to come after the wait above, or the follow-up request could still
    // slip in.
    platform().clearRequests();
}

void TestPlatMgrBadges::cleanup()
{
    // The client is destroyed first, and then the event loop runs for a moment, so that what it
    // left queued is handled before the next init() sets up another one.
    mMgr.reset();
    QTest::qWait(50);
}

// ---- Badge list and quota -----------------------------------------------------------------------

void TestPlatMgrBadges::badgeList()
{
    // The group id is passed as text and goes out in the form body as groupIds, next to a fixed
    // page number and page size.
    const Results r = results(mMgr->badges(), &BadgeApi::get_badge_list_result,
                              [this] { mMgr->badges()->get_badge_list(QStringLiteral("101")); });
    QCOMPARE(r, Results({result(0, QString())}));
    const FakePlatform::Request request =
        platform().last(FakePlatform::Platform, QStringLiteral("/badge/list.htm"));
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, QByteArray("page=1&pageSize=999&groupIds=101"));

    // The badge without reasons is left out; the others keep the reply's order.
    const QList<Badge> list = mMgr->badges()->badgeList();
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0).name, QStringLiteral("认真听讲"));
    QCOMPARE(list.at(3).id, 4);
    QCOMPARE(list.at(3).prop, 1);
    // The picture address is compared in full, with the fake platform's base address in front.
    // badgeImages() downloads from these same addresses.
    QCOMPARE(list.at(0).imgUrl, platform().baseUrl() + QStringLiteral("/upload/badge/praise_listen.png"));
    QCOMPARE(list.at(0).res.size(), 2);
    const BadgeRes &second = list.at(0).res.at(1);
    QCOMPARE(second.title, QStringLiteral("积极思考"));
    QCOMPARE(second.bonuspoint, 2);
    QCOMPARE(second.maxBonuspoint, 999);
    QCOMPARE(second.minBonuspoint, -999);
    // The bounds belong to each reason: this one has a lower bound of -5, while the reason checked
    // above has -999.
    QCOMPARE(list.at(3).res.first().minBonuspoint, -5);
}

// Each row gives a fault and the list size expected after it, starting from a list of four. Just
// the time-out leaves the four in place; any reply that does arrive, even a broken one, replaces
// them.
void TestPlatMgrBadges::badgeListFailures_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<int>("listAfter");

    // The body is a null QByteArray, which the test takes as "leave the platform's reply alone".
    // The delay of -1 holds the reply back beyond the time-out, and code 2 is the client's own
    // answer to that.
    QTest::newRow("time-out keeps the list") << -1 << QByteArray() << 2 << QStringLiteral("网络超时") << 4;
    QTest::newRow("platform failure empties it")
        << 0 << QByteArray(R"({"code":3,"msg":"班级不存在"})") << 3 << QStringLiteral("班级不存在") << 0;
    // QByteArray("") is empty but not null, so it passes the isNull() test and an empty reply is
    // really sent. With QByteArray() the row would get the normal list instead.
    QTest::newRow("empty body") << 0 << QByteArray("") << 1 << QStringLiteral("网络连接失败") << 0;
    QTest::newRow("not JSON") << 0 << QByteArray("<html>502</html>") << 1 << QStringLiteral("数据格式错误")
                              << 0;
    // A reply of code 0 without datas counts as success, yet the list ends up empty.
    QTest::newRow("no datas") << 0 << QByteArray(R"({"code":0})") << 0 << QString() << 0;
}

// Loads the list twice: once undisturbed, so that there is something to keep or lose, and once
// with the row's fault in place.
void TestPlatMgrBadges::badgeListFailures()
{
    QFETCH(int, delay);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, msg);
    QFETCH(int, listAfter);

    results(mMgr->badges(), &BadgeApi::get_badge_list_result,
            [this] { mMgr->badges()->get_badge_list(QStringLiteral("101")); });
    // Without this check the rows expecting 0 would also pass if the first load had brought
    // nothing.
    QCOMPARE(mMgr->badges()->badgeList().size(), 4);

    const QString path = QStringLiteral("/badge/list.htm");
    // The time-out is shortened after the good load and just for the rows with a negative delay,
    // so that these end in about 300 ms and the others keep the client's normal limit.
    if (delay < 0)
        mMgr->setReplyTimeout(300ms);
    // Set for every row; the rows with a body pass 0, which means no delay.
    platform().setDelay(FakePlatform::Platform, path, delay);
    if (!body.isNull())
        platform().setBody(FakePlatform::Platform, path, body);
    const Results r = results(mMgr->badges(), &BadgeApi::get_badge_list_result,
                              [this] { mMgr->badges()->get_badge_list(QStringLiteral("101")); });
    QCOMPARE(r, Results({result(code, msg)}));
    QCOMPARE(mMgr->badges()->badgeList().size(), listAfter);
}

void TestPlatMgrBadges::badgeImageUrl()
{
    // Two entries share id 7 with different pictures, and the entry with id 8 has an empty list of
    // reasons.
    platform().setBody(FakePlatform::Platform, QStringLiteral("/badge/list.htm"),
                       R"({"code":0,"datas":[
                            {"id":7,"imgUrl":"http://h/a.png","res":[{"id":1}]},
                            {"id":7,"imgUrl":"http://h/b.png","res":[{"id":2}]},
                            {"id":8,"imgUrl":"http://h/c.png","res":[]}]})");
    results(mMgr->badges(), &BadgeApi::get_badge_list_result,
            [this] { mMgr->badges()->get_badge_list(QStringLiteral("101")); });
    // With a repeated id the first entry of the reply wins: a.png, not b.png.
    QCOMPARE(mMgr->badges()->badge_img_url(7), QStringLiteral("http://h/a.png"));
    // Left out of the list for want of reasons, so unknown.
    QCOMPARE(mMgr->badges()->badge_img_url(8), QString());
    // An id that was in no reply gives an empty text as well, so callers cannot tell it from a
    // badge that was left out.
    QCOMPARE(mMgr->badges()->badge_img_url(9), QString());
}

// The limit column holds six numbers in the order month maximum, month issued, week maximum, week
// issued, daily negative maximum, daily negative issued. A missing maximum reads as -1 and a
// missing counter as 0.
void TestPlatMgrBadges::badgeLimit_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QList<int>>("limit");

    // A null body leaves the platform's built-in reply in place; the other rows replace it.
    QTest::newRow("sample") << QByteArray() << 0 << QStringLiteral("本月已颁发12个")
                            << QList<int>{200, 12, 60, 5, 10, 1};
    // The month values 30 and 2 are taken over, and the fields absent from datas keep their
    // defaults, which gives 30, 2, -1, 0, -1, 0.
    QTest::newRow("week limit absent")
        << QByteArray(R"({"code":0,"msg":"ok","datas":{"monthMaxNum":30,"issueMonthNum":2}})") << 0
        << QStringLiteral("ok") << QList<int>{30, 2, -1, 0, -1, 0};
    // The reply carries monthMaxNum 30 next to code 3. The expected -1 shows that datas is not
    // read when the code reports a failure.
    QTest::newRow("code 3") << QByteArray(R"({"code":3,"msg":"无权限","datas":{"monthMaxNum":30}})") << 3
                            << QStringLiteral("无权限") << QList<int>{-1, 0, -1, 0, -1, 0};
    QTest::newRow("not JSON") << QByteArray("oops") << 1 << QStringLiteral("数据格式错误")
                              << QList<int>{-1, 0, -1, 0, -1, 0};
}

void TestPlatMgrBadges::badgeLimit()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, msg);
    QFETCH(QList<int>, limit);

    if (!body.isNull())
        platform().setBody(FakePlatform::Platform, QStringLiteral("/badgeissue/limit.htm"), body);
    const Results r = results(mMgr->badges(), &BadgeApi::get_badge_limit_result,
                              [this] { mMgr->badges()->get_badge_limit(QStringLiteral("101")); });
    QCOMPARE(r, Results({result(code, msg)}));
    // Here the group id travels in the query as groupId, unlike the badge list, which posts it as
    // groupIds.
    QCOMPARE(platform().last(FakePlatform::Platform, QStringLiteral("/badgeissue/limit.htm")).rawQuery,
             QByteArray("groupId=101"));
    // The six fields are put in one list in the column's order, so that a single comparison covers
    // the whole quota.
    const BadgeLimit l = mMgr->badges()->badgeLimit();
    QCOMPARE(QList<int>({l.monthMaxNum, l.issueMonthNum, l.weekMaxNum, l.issueWeekNum, l.dayMaxNegativeNum,
                         l.issueDayNegativeNum}),
             limit);
}

// The quota behaves unlike the badge list: a time-out leaves the defaults behind instead of the
// old values. The first request loads 200, so that the later -1 can only come from the reset.
void TestPlatMgrBadges::badgeLimitTimeout()
{
    results(mMgr->badges(), &BadgeApi::get_badge_limit_result,
            [this] { mMgr->badges()->get_badge_limit(QStringLiteral("101")); });
    QCOMPARE(mMgr->badges()->badgeLimit().monthMaxNum, 200);
    // A new request forgets the old quota at once; a late reply brings nothing.
    mMgr->setReplyTimeout(300ms);
    // The delay is set after the good load, so it affects just the second request, the one for
    // group 102.
    platform().setDelay(FakePlatform::Platform, QStringLiteral("/badgeissue/limit.htm"), -1);
    const Results r = results(mMgr->badges(), &BadgeApi::get_badge_limit_result,
                              [this] { mMgr->badges()->get_badge_limit(QStringLiteral("102")); });
    QCOMPARE(r, Results({result(2, QStringLiteral("网络超时"))}));
    QCOMPARE(mMgr->badges()->badgeLimit().monthMaxNum, -1);
    QCOMPARE(mMgr->badges()->badgeLimit().issueMonthNum, 0);
}

void TestPlatMgrBadges::badgeAliases()
{
    // The two texts start with junk, so the checks below prove that badge_aliases() overwrites
    // both arguments even before any school configuration is loaded.
    QString praise = QStringLiteral("x");
    QString improve = QStringLiteral("y");
    mMgr->badges()->badge_aliases(praise, improve);
    QCOMPARE(praise, QStringLiteral("表扬"));
    QCOMPARE(improve, QStringLiteral("待改进"));

    // The sample school calls praise "点赞".
    QSignalSpy config(mMgr->classes(), &ClassDataApi::get_school_config_result);
    // The aliases come from the school configuration, which another request family of the same
    // client fetches. badge_aliases() must therefore be called again once that result is in; the
    // texts filled earlier do not change by themselves.
    mMgr->classes()->get_school_config(QStringLiteral("101"));
    QVERIFY(config.wait(kSignalWaitMs));
    mMgr->badges()->badge_aliases(praise, improve);
    QCOMPARE(praise, QStringLiteral("点赞"));
    // A kind for which no other name applies stays at the default, independently of the other one.
    QCOMPARE(improve, QStringLiteral("待改进"));
}

// ---- Badge pictures -----------------------------------------------------------------------------

namespace {

// The folder lies in the shared data directory and outlives a single test, so every picture test
// removes it before it starts.
QString badgeFolder()
{
    return DataDir::instance()->path + QStringLiteral("/badge");
}

} // namespace

void TestPlatMgrBadges::badgeImages()
{
    // Files left by another test would count as already downloaded, and the request counts below
    // would be 0 instead of 1.
    QDir(badgeFolder()).removeRecursively();
    results(mMgr->badges(), &BadgeApi::get_badge_list_result,
            [this] { mMgr->badges()->get_badge_list(QStringLiteral("101")); });

    // The spy is made after the list has loaded and before the download starts, so it holds the
    // end signal of this run.
    QSignalSpy done(mMgr->badges(), &BadgeApi::badge_image_download_result);
    mMgr->badges()->download_badge_images();
    QVERIFY(done.wait(kSignalWaitMs));
    // The extra wait gives a second end signal the chance to show up before the count is checked.
    QTest::qWait(50);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().first().toBool(), true);
    // Each picture of the list once, under its file name in the badge folder.
    const QStringList pictures = {QStringLiteral("praise_listen.png"), QStringLiteral("praise_speak.png"),
                                  QStringLiteral("praise_help.png"), QStringLiteral("improve_homework.png")};
    for (const QString &picture : pictures) {
        // A count of exactly 1 shows both that the picture was asked for and that no badge caused
        // a second request for it.
        QCOMPARE(platform().count(FakePlatform::Platform, QStringLiteral("/upload/badge/") + picture), 1);
        QFile file(badgeFolder() + QLatin1Char('/') + picture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The fixture has the picture's name with a prefix: badge_praise_help.png is what the
        // platform serves as praise_help.png. Comparing the bytes catches a cut-off file that a
        // mere existence check would accept.
        QCOMPARE(file.readAll(), FakePlatform::fixture(QStringLiteral("badge_") + picture));
    }
    // The badge without reasons is not in the list, so neither is its picture.
    QCOMPARE(platform().count(FakePlatform::Platform, QStringLiteral("/upload/badge/improve_talk.png")), 0);
    // Four pictures and nothing else, so no temporary file is left behind either.
    QCOMPARE(QDir(badgeFolder()).entryList(QDir::Files).size(), 4);

    // Pictures already there are not fetched again, and the run ends at once.
    platform().clearRequests();
    // The spy has to exist before the call, since the signal comes from within it.
    QSignalSpy again(mMgr->badges(), &BadgeApi::badge_image_download_result);
    mMgr->badges()->download_badge_images();
    // Checked without running the event loop in between: when there is nothing to fetch, the end
    // is signalled before download_badge_images() returns. Callers must connect first.
    QCOMPARE(again.count(), 1);
    QTest::qWait(50);
    QCOMPARE(platform().requests().size(), 0);
}

// Covers two special cases in one list: two addresses that end in the same file name, and a
// picture the platform does not have.
void TestPlatMgrBadges::badgeImagesSharedFile()
{
    QDir(badgeFolder()).removeRecursively();
    const QString base = platform().baseUrl();
    // arg() replaces every %1 with the base address. Badges 1 and 3 both end in praise_help.png
    // but in different folders, and badge 4 comes last so that the final download is the failing
    // one.
    platform().setBody(FakePlatform::Platform, QStringLiteral("/badge/list.htm"),
                       QStringLiteral(R"({"code":0,"datas":[
                            {"id":1,"imgUrl":"%1/upload/badge/praise_help.png","res":[{"id":1}]},
                            {"id":2,"imgUrl":"%1/upload/badge/praise_speak.png","res":[{"id":2}]},
                            {"id":3,"imgUrl":"%1/other/praise_help.png","res":[{"id":3}]},
                            {"id":4,"imgUrl":"%1/upload/badge/missing.png","res":[{"id":4}]}]})")
                           .arg(base)
                           .toUtf8());
    results(mMgr->badges(), &BadgeApi::get_badge_list_result,
            [this] { mMgr->badges()->get_badge_list(QStringLiteral("101")); });

    QSignalSpy done(mMgr->badges(), &BadgeApi::badge_image_download_result);
    // The signal is overloaded, so the wanted signature has to be named. Its arguments are read by
    // position below: the second is the result code and the third a tag.
    QSignalSpy finished(mMgr->downloads(),
                        qOverload<QString, int, QString>(&DownloadApi::file_download_finished));
    mMgr->badges()->download_badge_images();
    QVERIFY(done.wait(kSignalWaitMs));
    QTest::qWait(50);
    // The end comes once, after the last picture, which failed.
    QCOMPARE(done.count(), 1);
    // Four badges give three downloads, because the two named praise_help.png share one local
    // file.
    QCOMPARE(finished.count(), 3);
    // The missing picture reports code 1, and still the run comes to its end.
    QCOMPARE(finished.last().at(1).toInt(), 1);
    // The last download of a run carries this tag, even when it fails.
    QCOMPARE(finished.last().at(2).toString(), QStringLiteral("badge_image_end"));
    QCOMPARE(platform().count(FakePlatform::Platform, QStringLiteral("/upload/badge/praise_help.png")), 1);
    // The file name alone decides. The address of badge 1 comes first and is fetched, and the one
    // of badge 3 is not requested at all.
    QCOMPARE(platform().count(FakePlatform::Platform, QStringLiteral("/other/praise_help.png")), 0);
    QVERIFY(QFile::exists(badgeFolder() + QStringLiteral("/praise_help.png")));
}

// The client is new and has loaded no list, so there is nothing to download.
void TestPlatMgrBadges::badgeImagesEmptyList()
{
    QDir(badgeFolder()).removeRecursively();
    QSignalSpy done(mMgr->badges(), &BadgeApi::badge_image_download_result);
    mMgr->badges()->download_badge_images();
    // No wait before this check: with an empty list the end is signalled inside the call, and it
    // counts as success.
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().first().toBool(), true);
    // The folder is created only when there is something to put in it.
    QVERIFY(!QFileInfo::exists(badgeFolder()));
}

// Starts a second run while the first is still busy, and checks that both are answered although
// each picture is fetched once.
void TestPlatMgrBadges::badgeImagesWaitForRunningDownload()
{
    QDir(badgeFolder()).removeRecursively();
    results(mMgr->badges(), &BadgeApi::get_badge_list_result,
            [this] { mMgr->badges()->get_badge_list(QStringLiteral("101")); });
    const QString slow = QStringLiteral("/upload/badge/praise_listen.png");
    // Holding back one picture for 200 ms keeps the first run going long enough for the second
    // call to fall into it.
    platform().setDelay(FakePlatform::Platform, slow, 200);

    // The first list's pictures are loading when a second list asks for the same pictures.
    QSignalSpy done(mMgr->badges(), &BadgeApi::badge_image_download_result);
    mMgr->badges()->download_badge_images();
    // Waits until the platform has seen the request for the slow picture. Only then is the first
    // run surely under way when the second call is made.
    QTRY_COMPARE(platform().count(FakePlatform::Platform, slow), 1);
    mMgr->badges()->download_badge_images();
    // Each call gets its own end signal, so two calls must give two, not one shared between them.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 3000);
    QTest::qWait(50);
    // One download at a time: every picture was fetched once, and whole.
    QCOMPARE(platform().count(FakePlatform::Platform, slow), 1);
    for (const QString &name : QDir(badgeFolder()).entryList(QDir::Files)) {
        // A name ending in _tmp would be a download that was not finished and renamed.
        QVERIFY2(!name.endsWith(QLatin1String("_tmp")), qPrintable(name));
        QFile file(badgeFolder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), FakePlatform::fixture(QStringLiteral("badge_") + name));
    }
    // The loop above checks nothing when the folder is empty, so the number of files has to be
    // checked too.
    QCOMPARE(QDir(badgeFolder()).entryList(QDir::Files).size(), 4);
}

// ---- Issue and undo -----------------------------------------------------------------------------

void TestPlatMgrBadges::issueBody_data()
{
    QTest::addColumn<int>("resId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("students");
    QTest::addColumn<int>("calTeam");
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("teams");
    // The exact bytes expected, which fixes the order of the fields as well as the escaping. In
    // the first row the comma becomes %2C, "&" %26, "=" %3D, "%" %25 and "+" %2B. A blank becomes
    // %20.
    QTest::addColumn<QByteArray>("body");

    // "&", "=", "+", "%", a blank and Chinese in the teacher's own words.
    QTest::newRow("everything")
        << 21 << QStringLiteral("课堂表现") << QStringLiteral("积极&主动=满分 100%+")
        << QStringLiteral("101001,101002") << 1 << 3 << 1 << QStringLiteral("3,5")
        << QByteArray("studentIds=101001%2C101002&badgeId=2&count=1&resId=21&bonuspoint=3"
                      "&title=%E8%AF%BE%E5%A0%82%E8%A1%A8%E7%8E%B0"
                      "&remark=%E7%A7%AF%E6%9E%81%26%E4%B8%BB%E5%8A%A8%3D%E6%BB%A1%E5%88%86%20100%25%2B"
                      "&calTeamBonusPoint=1&lesson=3&way=7&teamIds=3%2C5");
    // A reason id of -1 and empty texts leave out resId, title, remark and teamIds altogether. The
    // lesson is treated differently: its -1 is sent as lesson=-1.
    QTest::newRow("no reason id, no texts, no teams")
        << -1 << QString() << QString() << QStringLiteral("101003") << 0 << -1 << 2 << QString()
        << QByteArray("studentIds=101003&badgeId=2&count=2&bonuspoint=3&calTeamBonusPoint=0&lesson=-1&way=7");
    // Zero is a real reason id and goes out as resId=0; of the ids tried here, just the negative
    // one is dropped.
    QTest::newRow("reason id 0, remark only")
        << 0 << QString() << QStringLiteral("好") << QStringLiteral("7") << 0 << 2 << 1 << QString()
        << QByteArray(
               "studentIds=7&badgeId=2&count=1&resId=0&bonuspoint=3&remark=%E5%A5%BD&calTeamBonusPoint=0"
               "&lesson=2&way=7");
}

// Sends one award per row and checks it twice: as raw bytes, and as the platform decodes it.
void TestPlatMgrBadges::issueBody()
{
    QFETCH(int, resId);
    QFETCH(QString, title);
    QFETCH(QString, remark);
    QFETCH(QString, students);
    QFETCH(int, calTeam);
    QFETCH(int, lesson);
    QFETCH(int, count);
    QFETCH(QString, teams);
    QFETCH(QByteArray, body);

    Badge badge;
    // Of the badge just the id is set, since that is what the expected bodies show of it, as
    // badgeId=2.
    badge.id = 2;
    BadgeRes res;
    res.id = resId;
    res.title = title;
    res.remark = remark;
    // The same in every row, hence bonuspoint=3 in all the expected bodies.
    res.bonuspoint = 3;
    const Results r = results(mMgr->badges(), &BadgeApi::badge_issue_result, [&] {
        mMgr->badges()->badge_issue(students, badge, res, calTeam, lesson, count, teams);
    });
    QCOMPARE(r, Results({result(0, QStringLiteral("颁发成功"))}));

    const FakePlatform::Request request =
        platform().last(FakePlatform::Platform, QStringLiteral("/badge/issue.htm"));
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body, body);
    // The platform reads the teacher's words back as they were typed.
    QCOMPARE(request.form.value(QStringLiteral("studentIds")), students);
    // Presence is checked on its own, because looking up a field that was not sent gives the same
    // empty text as a field sent empty.
    QCOMPARE(request.form.contains(QStringLiteral("title")), !title.isEmpty());
    QCOMPARE(request.form.value(QStringLiteral("title")), title);
    QCOMPARE(request.form.value(QStringLiteral("remark")), remark);
    QCOMPARE(request.form.value(QStringLiteral("teamIds")), teams);
}

// One reply may lead to more than one result. The expected column therefore holds the complete
// list of emissions in their order.
void TestPlatMgrBadges::issueReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Results>("expected");

    // The closing success result that several rows share.
    const QList<QVariant> ok = result(0, QStringLiteral("颁发成功"));
    // The first alert is reported as a result of its own with code 100, and after it comes the
    // real result with code 0. The second alert in the list is not passed on.
    QTest::newRow("alert first, then success")
        << QByteArray(
               R"({"code":0,"msg":"颁发成功","datas":{"alertInfo":[{"msg":"本周已达上限"},{"msg":"second"}]}})")
        << Results({result(100, QStringLiteral("本周已达上限")), ok});
    QTest::newRow("empty alert list")
        << QByteArray(R"({"code":0,"msg":"颁发成功","datas":{"alertInfo":[]}})") << Results({ok});
    QTest::newRow("empty datas") << QByteArray(R"({"code":0,"msg":"颁发成功","datas":{}})") << Results({ok});
    QTest::newRow("no datas") << QByteArray(R"({"code":0,"msg":"颁发成功"})") << Results({ok});
    // The entry counts even without a text: code 100 is sent with an empty message, followed by
    // the success, which is empty too because the reply has no msg.
    QTest::newRow("alert without text") << QByteArray(R"({"code":0,"datas":{"alertInfo":[{}]}})")
                                        << Results({result(100, QString()), result(0, QString())});
    // With a failure code the alert is not reported, although the reply contains one; the caller
    // sees code 5 alone.
    QTest::newRow("failure") << QByteArray(
                                    R"({"code":5,"msg":"超出本月数量","datas":{"alertInfo":[{"msg":"x"}]}})")
                             << Results({result(5, QStringLiteral("超出本月数量"))});
    QTest::newRow("not JSON") << QByteArray("<html/>")
                              << Results({result(1, QStringLiteral("数据格式错误"))});
}

void TestPlatMgrBadges::issueReply()
{
    QFETCH(QByteArray, body);
    QFETCH(Results, expected);

    // The arguments of the award play no part here, so empty objects do; the reply set here
    // decides the outcome.
    platform().setBody(FakePlatform::Platform, QStringLiteral("/badge/issue.htm"), body);
    const Results r = results(mMgr->badges(), &BadgeApi::badge_issue_result, [this] {
        mMgr->badges()->badge_issue(QStringLiteral("101001"), Badge(), BadgeRes(), 1, 1, 1, QString());
    });
    QCOMPARE(r, expected);
}

// The fields are repeated in full for every student, so the expected body is put together from one
// group per id.
void TestPlatMgrBadges::undoLatestBody_data()
{
    QTest::addColumn<QString>("students");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("decodedIds");

    // What follows each studentId: badge 4, team flag 1 and lesson 2 from the call in the test,
    // and the day from mNow.
    const QByteArray group = "&badgeId=4&latest=true&calTeamBonusPoint=1&lesson=2&day=2024-03-05";
    QTest::newRow("two students") << QStringLiteral("7,9")
                                  << QByteArray("studentId=7" + group + "&studentId=9" + group)
                                  << QStringList{QStringLiteral("7"), QStringLiteral("9")};
    // Splitting an empty text at the commas gives one empty part, so one group with an empty
    // studentId is sent rather than an empty body.
    QTest::newRow("no student") << QString() << QByteArray("studentId=" + group) << QStringList{QString()};
    // Three parts from "7,,9" give three groups, the middle one with an empty id.
    QTest::newRow("empty part kept") << QStringLiteral("7,,9")
                                     << QByteArray("studentId=7" + group + "&studentId=" + group +
                                                   "&studentId=9" + group)
                                     << QStringList{QStringLiteral("7"), QString(), QStringLiteral("9")};
}

void TestPlatMgrBadges::undoLatestBody()
{
    QFETCH(QString, students);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, decodedIds);

    // Gives the reply a text of its own, so that the check of the result shows where the message
    // comes from.
    platform().setBody(FakePlatform::Platform, QStringLiteral("/badge/undo.htm"),
                       R"({"code":0,"msg":"已撤销"})");
    const Results r = results(mMgr->badges(), &BadgeApi::undo_latest_badge_issue_result,
                              [&] { mMgr->badges()->undo_latest_badge_issue(students, 4, 1, 2); });
    // The platform's text comes back with the success.
    QCOMPARE(r, Results({result(0, QStringLiteral("已撤销"))}));
    const FakePlatform::Request request =
        platform().last(FakePlatform::Platform, QStringLiteral("/badge/undo.htm"));
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
    QStringList ids;
    // studentId occurs several times in the form, so the ordered list of pairs is read; a lookup
    // by name could not show all the ids or their order.
    for (const auto &pair : request.formPairs) {
        if (pair.first == QLatin1String("studentId"))
            ids << pair.second;
    }
    QCOMPARE(ids, decodedIds);
}

// Here each id becomes a field of its own, all named issueId, instead of one joined by commas as
// in badge_issue().
void TestPlatMgrBadges::undoByIssueIds_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("two") << QList<int>{11, 12} << QByteArray("issueId=11&issueId=12");
    QTest::newRow("one") << QList<int>{11} << QByteArray("issueId=11");
    // An empty list still sends a POST, with nothing in the body. The comparison works because Qt
    // treats null and empty byte arrays as equal.
    QTest::newRow("none") << QList<int>{} << QByteArray();
}

void TestPlatMgrBadges::undoByIssueIds()
{
    QFETCH(QList<int>, ids);
    QFETCH(QByteArray, body);

    platform().setBody(FakePlatform::Platform, QStringLiteral("/badge/undo.htm"),
                       R"({"code":0,"msg":"已撤销"})");
    const Results r =
        results(mMgr->badges(), &BadgeApi::badge_undo_result, [&] { mMgr->badges()->badge_undo(ids); });
    // The platform's text is dropped here: the reply says 已撤销, but the result carries an empty
    // message. undo_latest_badge_issue() passes the same text on.
    QCOMPARE(r, Results({result(0, QString())}));
    const FakePlatform::Request request =
        platform().last(FakePlatform::Platform, QStringLiteral("/badge/undo.htm"));
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
}

void TestPlatMgrBadges::undoBatch()
{
    // The "&" in the batch number is there to test the escaping: sent as it is, it would end the
    // value and begin a new parameter.
    const Results r = results(mMgr->badges(), &BadgeApi::badge_undo_result,
                              [this] { mMgr->badges()->badge_undo_batch(QStringLiteral("B2024&1")); });
    QCOMPARE(r, Results({result(0, QString())}));
    const FakePlatform::Request request =
        platform().last(FakePlatform::Platform, QStringLiteral("/badge/undo.htm"));
    // The path is that of the other two undo requests, but the batch goes as a GET with its number
    // in the query.
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.rawQuery, QByteArray("batchNumber=B2024%261"));
    QCOMPARE(request.query.value(QStringLiteral("batchNumber")), QStringLiteral("B2024&1"));
}

// Says for each request whether an invalid session logs the client out or is handed to the caller
// as a result.
void TestPlatMgrBadges::invalidSession_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("endsSession");

    QTest::newRow("issue") << QStringLiteral("issue") << true;
    QTest::newRow("undo by ids") << QStringLiteral("undo") << true;
    QTest::newRow("undo batch") << QStringLiteral("batch") << true;
    QTest::newRow("badge list") << QStringLiteral("list") << true;
    // The roster window reads the code itself.
    QTest::newRow("undo latest") << QStringLiteral("latest") << false;
}

void TestPlatMgrBadges::invalidSession()
{
    QFETCH(QString, request);
    QFETCH(bool, endsSession);

    // All three paths are set for every row, so a row needs to name just its request.
    for (const char *path : {"/badge/issue.htm", "/badge/undo.htm", "/badge/list.htm"})
        platform().setSessionInvalid(FakePlatform::Platform, QLatin1String(path));
    // Both spies exist before the request goes out. They and the result spy below tell the two
    // outcomes apart.
    QSignalSpy loggedOut(mMgr.get(), &PlatMgr::logout_platform);
    QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
    // The signal to watch depends on the row, so the spy is created in the branch that sends the
    // request, each time before sending.
    std::unique_ptr<QSignalSpy> spy;
    if (request == QLatin1String("issue")) {
        spy = std::make_unique<QSignalSpy>(mMgr->badges(), &BadgeApi::badge_issue_result);
        mMgr->badges()->badge_issue(QStringLiteral("1"), Badge(), BadgeRes(), 0, 1, 1, QString());
    } else if (request == QLatin1String("undo")) {
        spy = std::make_unique<QSignalSpy>(mMgr->badges(), &BadgeApi::badge_undo_result);
        mMgr->badges()->badge_undo({1});
    } else if (request == QLatin1String("batch")) {
        spy = std::make_unique<QSignalSpy>(mMgr->badges(), &BadgeApi::badge_undo_result);
        mMgr->badges()->badge_undo_batch(QStringLiteral("B1"));
    } else if (request == QLatin1String("list")) {
        spy = std::make_unique<QSignalSpy>(mMgr->badges(), &BadgeApi::get_badge_list_result);
        mMgr->badges()->get_badge_list(QStringLiteral("101"));
    } else {
        spy = std::make_unique<QSignalSpy>(mMgr->badges(), &BadgeApi::undo_latest_badge_issue_result);
        mMgr->badges()->undo_latest_badge_issue(QStringLiteral("1"), 2, 1, 1);
    }
    // Either outcome ends the wait, so the wrong one shows up in the checks below instead of as a
    // mere time-out.
    QTRY_VERIFY(loggedOut.count() + spy->count() > 0);
    // Leaves time for the other signal, since the checks below also demand that it stays away.
    QTest::qWait(20);
    if (endsSession) {
        // When the session ends, the caller gets no result signal at all. Code that waits for one
        // must watch logout_platform too.
        QCOMPARE(spy->count(), 0);
        QCOMPARE(loggedOut.count(), 1);
        QCOMPARE(invalid.count(), 1);
        QVERIFY(!mMgr->loggedIn());
    } else {
        QCOMPARE(spy->count(), 1);
        // The caller receives code -2 and has to act on it itself; the client stays logged in.
        QCOMPARE(spy->first().first().toInt(), -2);
        QCOMPARE(loggedOut.count(), 0);
        QVERIFY(mMgr->loggedIn());
    }
}

// Supplies main(). The moc file is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(TestPlatMgrBadges)
#include "tst_badgeapi.moc"
