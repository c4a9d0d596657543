// The class-pet page's flow without a page, against the fake platform's pet school (base 5;
// levels need 10, 20, 30): the load and the cards it gives, the cards following the points while
// the page is on show, a failed or timed-out request, and answers that are not the page's.
#include "cloud/petapi.h"
#include "cloud/petdata.h"
#include "cloud/platmgr.h"
#include "petpagekit.h"
#include "rewards/petmgr.h"
#include "rewards/petpageflow.h"

#include <QSignalSpy>

using namespace PetPageKit;

namespace {

const int kLiu = 101001;  // 刘佳怡
const int kZhou = 101003; // 周欣怡
const int kMa = 101004;   // 马一诺

// What the flow told its page, in order.
struct Told
{
    explicit Told(PetPageFlow &flow)
    {
        QObject::connect(&flow, &PetPageFlow::card_changed, &scope,
                         [this](int index, const PetBean &bean, bool) { changed << qMakePair(index, bean); });
        QObject::connect(&flow, &PetPageFlow::leveled_up, &scope,
                         [this](const QList<PetBean> &beans) { levelUps << beans; });
        QObject::connect(&flow, &PetPageFlow::failed, &scope,
                         [this](const QString &text) { failures << text; });
        QObject::connect(&flow, &PetPageFlow::busy, &scope, [this](bool waiting) { busy << waiting; });
        QObject::connect(&flow, &PetPageFlow::settled, &scope, [this] { ++settled; });
        QObject::connect(&flow, &PetPageFlow::loaded, &scope, [this] { ++loaded; });
    }
    QObject scope;
    QList<QPair<int, PetBean>> changed;
    QList<QList<PetBean>> levelUps;
    QStringList failures;
    QList<bool> busy;
    int settled = 0;
    int loaded = 0;
};

int indexOf(const PetPageFlow &flow, int sid)
{
    for (int i = 0; i < flow.cards().size(); ++i) {
        if (flow.cards().at(i).sid == sid)
            return i;
    }
    return -1;
}

} // namespace

class TestPetPageFlow : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> mFixture;

    FakePlatform *platform() const { return mFixture->platform(); }
    int requests(const QString &path) const { return platform()->count(FakePlatform::Platform, path); }

    // Loads the flow's cards as the page's first showing does.
    bool load(PetPageFlow &flow)
    {
        QSignalSpy loaded(&flow, &PetPageFlow::loaded);
        flow.refresh();
        if (!loaded.wait(20000))
            return false;
        flow.buildCards();
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mFixture = std::make_unique<Fixture>();
    }
    void cleanupTestCase() { mFixture.reset(); }
    void init()
    {
        platform()->clearFaults();
        platform()->clearRequests();
    }

    // One load for two refreshes; the cards in roster order, the stored level that lags behind
    // the points sent once the grid is up; then, while the page follows the counts, new points
    // change the card that moved and raise its pet, and nothing follows once it stops.
    void loadThenFollowThePoints()
    {
        mFixture->setPoints({{kLiu, 40}});
        mFixture->servePets({{kLiu, 8001, 11, 1, 5}, {kMa, 8004, 12, 1, 5}});
        PetPageFlow flow(FeatureServices::ofProgram());
        Told told(flow);
        QSignalSpy started(&flow, &PetPageFlow::load_started);
        flow.refresh();
        QVERIFY(load(flow));
        QCOMPARE(started.count(), 1);
        QCOMPARE(told.loaded, 1);
        QVERIFY(!flow.isInitializing());
        QCOMPARE(requests(QStringLiteral("/school/pet/list.htm")), 1);
        QCOMPARE(flow.cards().size(), rosterSids().size());
        for (int i = 0; i < flow.cards().size(); ++i)
            QCOMPARE(flow.cards().at(i).sid, rosterSids().at(i));
        QCOMPARE(flow.cards().at(indexOf(flow, kLiu)).level, 3);
        QCOMPARE(requests(kLevelPath), 0);
        flow.storeFirstLevels();
        QCOMPARE(told.busy, QList<bool>{true});
        QTRY_COMPARE(told.settled, 1);
        QCOMPARE(levelRequests(platform()), QStringList{QStringLiteral("8001:3:35")});

        flow.setFollowingCounts(true);
        mFixture->setPoints({{kLiu, 40}, {kMa, 20}});
        QCOMPARE(told.changed.size(), 1);
        QCOMPARE(told.changed.first().first, indexOf(flow, kMa));
        QCOMPARE(told.changed.first().second.level, 2);
        QCOMPARE(told.levelUps.size(), 1);
        QCOMPARE(told.levelUps.first().first().sid, kMa);
        QTRY_COMPARE(told.settled, 2);
        QCOMPARE(levelRequests(platform()).last(), QStringLiteral("8004:2:15"));

        flow.setFollowingCounts(false);
        mFixture->setPoints({{kLiu, 40}, {kMa, 40}});
        QCOMPARE(told.changed.size(), 1);
        QCOMPARE(flow.cards().at(indexOf(flow, kMa)).level, 2);
        QVERIFY(told.failures.isEmpty());
    }

    // A request that fails says so once and stops the waiting; a time-out after the request went
    // out says the outcome is unknown; the cards stay as they were.
    void requestFailures_data()
    {
        QTest::addColumn<int>("sid");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("slow");
        QTest::addColumn<QString>("text");
        QTest::newRow("adoption refused")
            << kZhou << kAdoptPath << false << QStringLiteral("宠物领养失败(不行)。");
        QTest::newRow("adoption timed out")
            << kZhou << kAdoptPath << true
            << QStringLiteral("网络异常，未能确认宠物是否已领养。请重新打开萌宠乐园查看后再操作。");
        QTest::newRow("replacement timed out")
            << kLiu << kReplacePath << true
            << QStringLiteral("网络异常，未能确认宠物是否已更换。请重新打开萌宠乐园查看后再操作。");
    }
    void requestFailures()
    {
        QFETCH(int, sid);
        QFETCH(QString, path);
        QFETCH(bool, slow);
        QFETCH(QString, text);
        mFixture->setPoints({{kLiu, 20}, {kZhou, 5}});
        mFixture->servePets({{kLiu, 8001, 11, 2, 15}});
        PetPageFlow flow(FeatureServices::ofProgram());
        QVERIFY(load(flow));
        Told told(flow);
        const PetBean before = flow.cards().at(indexOf(flow, sid));
        if (slow)
            platform()->setDelay(FakePlatform::Platform, path, 3000);
        else
            platform()->setCode(FakePlatform::Platform, path, 1600, QStringLiteral("不行"));
        PlatMgr::instance()->setReplyTimeout(std::chrono::milliseconds(500));
        QCOMPARE(flow.mayAdopt(sid), PetPage::Adoption::Allowed);
        flow.choose(sid, PetMgr(*PlatMgr::instance()->pets()).petData(12));
        QTRY_COMPARE(told.failures.size(), 1);
        PlatMgr::instance()->setReplyTimeout(std::chrono::seconds(10));
        QCOMPARE(told.failures.first(), text);
        QCOMPARE(told.busy, (QList<bool>{true, false}));
        QVERIFY(told.changed.isEmpty());
        QCOMPARE(flow.cards().at(indexOf(flow, sid)).pet, before.pet);
        QCOMPARE(requests(kLevelPath), 0);
    }

    // Once the cards are built, a later answer of the class's pets builds nothing again, and the
    // answers for students who are not on the page change no card.
    void answersNotThePagesChangeNothing()
    {
        mFixture->setPoints({{kLiu, 20}});
        mFixture->servePets({{kLiu, 8001, 11, 2, 15}});
        PetPageFlow flow(FeatureServices::ofProgram());
        QVERIFY(load(flow));
        Told told(flow);
        QSignalSpy list(PlatMgr::instance()->pets(), &PetApi::get_pet_adopt_list_result);
        PlatMgr::instance()->pets()->get_pet_adopt_list(101);
        QVERIFY(list.wait(10000));
        QSignalSpy adopted(PlatMgr::instance()->pets(), &PetApi::adopt_pet_result);
        PlatMgr::instance()->pets()->adopt_pet({QStringLiteral("999999")}, {QStringLiteral("12")});
        QVERIFY(adopted.wait(10000));
        QSignalSpy replaced(PlatMgr::instance()->pets(), &PetApi::change_pet_result);
        PlatMgr::instance()->pets()->change_pet(999999, 8001, 12);
        QVERIFY(replaced.wait(10000));
        QCOMPARE(told.loaded, 0);
        QVERIFY(told.changed.isEmpty());
        QVERIFY(told.levelUps.isEmpty());
        QCOMPARE(requests(kLevelPath), 0);
    }
};

QTEST_MAIN(TestPetPageFlow)
#include "tst_petpageflow.moc"
