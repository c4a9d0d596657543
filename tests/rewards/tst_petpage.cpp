// The class-pet page's decisions without a screen, against the fake platform's pet school (base 5;
// levels need 10, 20, 30): the cards as first built and as the points move, who may adopt, what a
// chosen pet asks of the platform, and what the platform's replies make of a card.
#include "cloud/adoptedpet.h"
#include "cloud/petdata.h"
#include "cloud/petlevelupdate.h"
#include "cloud/platmgr.h"
#include "foundation/student.h"
#include "petpagekit.h"
#include "rewards/petpage.h"

using namespace PetPageKit;

namespace {

const int kLiu = 101001;
const int kHuang = 101002;
const int kZhou = 101003;
const int kMa = 101004;

Student student(int sid)
{
    for (const Student &s : qAsConst(StudentData::instance()->students)) {
        if (s.sid == sid)
            return s;
    }
    return Student();
}

QString text(const PetLevelUpdate &u)
{
    return QStringLiteral("%1:%2:%3:%4").arg(u.sid).arg(u.adoptId).arg(u.level).arg(u.costScore);
}

QString text(const PetBean &b)
{
    return QStringLiteral("L%1 %2/%3 pts %4 grow %5/%6")
        .arg(b.level)
        .arg(b.curScore)
        .arg(b.maxScore)
        .arg(b.petPoints)
        .arg(b.growStatus)
        .arg(b.growCompleteCount);
}

} // namespace

class TestPetPage : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> mFixture;

    FakePlatform *platform() const { return mFixture->platform(); }

    // The class's points and pets as the platform sends them, read by the cloud client.
    void serve(const QMap<int, int> &points, const QList<ServedPet> &pets)
    {
        mFixture->setPoints(points);
        mFixture->servePets(pets);
        QSignalSpy list(PlatMgr::instance()->pets(), &PetApi::get_pet_adopt_list_result);
        PlatMgr::instance()->pets()->get_pet_adopt_list(101);
        QVERIFY(list.wait(10000));
        QCOMPARE(list.first().at(0).toInt(), 0);
    }

private Q_SLOTS:
    void initTestCase() { mFixture = std::make_unique<Fixture>(); }
    void cleanupTestCase() { mFixture.reset(); }
    void init() { platform()->clearRequests(); }

    // The first build catches a growing pet up with the points; a fully raised pet keeps its
    // level, a student without a pet shows the egg; only the grown pet's level goes up.
    void firstCards()
    {
        serve({{kLiu, 40}, {kHuang, 100}, {kZhou, 30}},
              {{kLiu, 8001, 11, 1, 5}, {kHuang, 8002, 21, 4, 65, 1, 2}});
        PetPage page(*PlatMgr::instance()->pets());
        QList<PetLevelUpdate> updates;
        const PetBean liu = page.firstCard(student(kLiu), &updates);
        const PetBean huang = page.firstCard(student(kHuang), &updates);
        const PetBean zhou = page.firstCard(student(kZhou), &updates);
        QCOMPARE(text(liu), QStringLiteral("L3 5/30 pts 40 grow 0/0"));
        QCOMPARE(liu.name, student(kLiu).empName);
        QCOMPARE(text(huang), QStringLiteral("L4 0/0 pts 100 grow 1/2"));
        QCOMPARE(text(zhou), QStringLiteral("L0 0/0 pts 30 grow 0/0"));
        QVERIFY(!zhou.pet);
        QCOMPARE(updates.size(), 1);
        QCOMPARE(text(updates.first()), QStringLiteral("101001:8001:3:35"));
    }

    // Points read again: the same points change nothing, more points within the level change the
    // card only, enough for a level adds its upload; a student without a pet only shows points.
    void refresh()
    {
        serve({{kLiu, 12}, {kMa, 3}}, {{kLiu, 8001, 11, 1, 5}});
        PetPage page(*PlatMgr::instance()->pets());
        QList<PetLevelUpdate> updates;
        PetBean liu = page.firstCard(student(kLiu), &updates);
        PetBean ma = page.firstCard(student(kMa), &updates);
        QVERIFY(updates.isEmpty());
        QCOMPARE(page.refresh(liu, &updates), PetPage::Refresh::Unchanged);

        mFixture->setPoints({{kLiu, 14}, {kMa, 9}});
        QCOMPARE(page.refresh(liu, &updates), PetPage::Refresh::Changed);
        QCOMPARE(text(liu), QStringLiteral("L1 9/10 pts 14 grow 0/0"));
        QCOMPARE(page.refresh(ma, &updates), PetPage::Refresh::Changed);
        QCOMPARE(ma.petPoints, 9);
        QVERIFY(updates.isEmpty());

        mFixture->setPoints({{kLiu, 36}});
        QCOMPARE(page.refresh(liu, &updates), PetPage::Refresh::LeveledUp);
        QCOMPARE(text(liu), QStringLiteral("L3 1/30 pts 36 grow 0/0"));
        QCOMPARE(updates.size(), 1);
        QCOMPARE(text(updates.first()), QStringLiteral("101001:8001:3:35"));
        QCOMPARE(platform()->count(FakePlatform::Platform, kLevelPath), 0);

        QVERIFY(page.upload(updates));
        QVERIFY(!page.upload({}));
        QTRY_COMPARE_WITH_TIMEOUT(levelRequests(platform()), QStringList{QStringLiteral("8001:3:35")}, 10000);
    }

    // Who may adopt: a stand-in teacher never; a growing pet is replaced whatever the points;
    // otherwise the points must reach the adoption base.
    void mayAdopt_data()
    {
        QTest::addColumn<int>("sid");
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<int>("expected");
        QTest::newRow("stand-in teacher") << kLiu << false << int(PetPage::Adoption::NotTeacher);
        QTest::newRow("growing pet, no points") << kLiu << true << int(PetPage::Adoption::Allowed);
        QTest::newRow("raised pet, too few points") << kHuang << true << int(PetPage::Adoption::TooFewPoints);
        QTest::newRow("no pet, too few points") << kZhou << true << int(PetPage::Adoption::TooFewPoints);
        QTest::newRow("no pet, the base exactly") << kMa << true << int(PetPage::Adoption::Allowed);
    }
    void mayAdopt()
    {
        QFETCH(int, sid);
        QFETCH(bool, teacher);
        QFETCH(int, expected);
        serve({{kZhou, 4}, {kMa, 5}}, {{kLiu, 8001, 11, 1, 5}, {kHuang, 8002, 21, 4, 65, 1, 2}});
        const PetPage page(*PlatMgr::instance()->pets());
        QCOMPARE(page.adoptionBase(), 5);
        QCOMPARE(int(page.mayAdopt(sid, teacher)), expected);
    }

    // A chosen pet replaces a growing one and is adopted otherwise (also after a fully raised
    // one); no pet asks nothing.
    void choose()
    {
        serve({{kMa, 30}}, {{kLiu, 8001, 11, 1, 5}, {kHuang, 8002, 21, 4, 65, 1, 2}});
        PetPage page(*PlatMgr::instance()->pets());
        PetData dragon;
        dragon.id = 12;
        QVERIFY(!page.choose(kMa, nullptr));
        QVERIFY(page.choose(kLiu, &dragon));
        QVERIFY(page.choose(kHuang, &dragon));
        QVERIFY(page.choose(kMa, &dragon));
        QTRY_COMPARE_WITH_TIMEOUT(platform()->count(FakePlatform::Platform, kAdoptPath), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(platform()->count(FakePlatform::Platform, kReplacePath), 1, 10000);
        const FakePlatform::Request replace = platform()->last(FakePlatform::Platform, kReplacePath);
        QVERIFY(replace.values(QStringLiteral("adoptId")).contains(QStringLiteral("8001")));
    }

    // The adoption made: the record and the card start from the adoption base and grow with the
    // points; a replacement shows the new pet; a pet raised to the end marks its card. Students
    // without a record change nothing.
    void replies()
    {
        serve({{kLiu, 40}}, {{kLiu, 8001, 11, 1, 60}, {kHuang, 8002, 21, 4, 65, 1, 2}});
        PetPage page(*PlatMgr::instance()->pets());
        QList<PetLevelUpdate> updates;
        PetBean liu = page.firstCard(student(kLiu), &updates);
        PetLevelUpdate update;
        QVERIFY(page.adopted(liu, &update));
        QCOMPARE(text(liu), QStringLiteral("L3 5/30 pts 40 grow 0/0"));
        QCOMPARE(text(update), QStringLiteral("101001:8001:3:35"));
        const AdoptedPet *record = PlatMgr::instance()->pets()->adoptedPets().value(kLiu);
        QCOMPARE(record->level, 1);
        QCOMPARE(record->costScore, 5);

        PetBean zhou = page.firstCard(student(kZhou), &updates);
        const QString before = text(zhou);
        QVERIFY(!page.adopted(zhou, &update));
        QVERIFY(!page.replaced(zhou));
        QVERIFY(!page.finished(zhou));
        QCOMPARE(text(zhou), before);

        QVERIFY(page.replaced(liu));
        QCOMPARE(liu.pet, record->pet);
        QVERIFY(!page.finished(liu));

        PetBean huang;
        huang.sid = kHuang;
        QVERIFY(page.finished(huang));
        QCOMPARE(huang.growStatus, 1);
        QCOMPARE(huang.growCompleteCount, 2);
    }
};

QTEST_MAIN(TestPetPage)
#include "tst_petpage.moc"
