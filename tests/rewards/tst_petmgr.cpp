/*
 * Checks the pet level arithmetic, the log lines it writes, the picture paths and the list of pet
 * types that PetMgr offers. The arithmetic is tested twice: through the static calls, which take a
 * rule list built here, and through a PetMgr object, which takes its rules from the logged-in
 * client. The object test needs a fixed order: the fake platform listens, its address goes into
 * the settings, the teacher logs in, and only then is the pet configuration requested. The test
 * environment is made once and shared by the tests that need settings or a data directory.
 */
#include "cloud/growrule.h"
#include "cloud/petapi.h"
#include "cloud/petconfig.h"
#include "cloud/petdata.h"
#include "cloud/pettype.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/datadir.h"
#include "logcapture.h"
#include "rewards/petmgr.h"
#include "sampleschool.h"
#include "testenv.h"

#include <QtTest>

#include <memory>

namespace {

// Builds a chain of rules from bare scores: the rule at index i leads from level i + 1 to i + 2.
// With {10, 20, 30}, going from level 2 to 3 takes 20 points.
QList<GrowRule> rulesOf(const QList<int> &scores)
{
    QList<GrowRule> rules;
    for (int i = 0; i < scores.size(); ++i)
        rules << GrowRule{i + 1, i + 2, scores.at(i), i + 1};
    return rules;
}

} // namespace

class TestPetMgr : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    // Runs once before the other slots; the path tests and the login test dereference mEnv, so it
    // has to exist by then.
    void initTestCase() { mEnv = std::make_unique<TestEnv>(); }

    // Each row: the rules' scores, the student's points and the stored level and costScore, then
    // what the arithmetic makes of them.
    void calculateLevel_data()
    {
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("costScore");
        QTest::addColumn<int>("newLevel");
        QTest::addColumn<int>("newCostScore");
        QTest::addColumn<int>("curScore");
        QTest::addColumn<int>("maxScore");
        // Each score is the price of one step, not a running total. Starting from a cost of 5,
        // levels 2, 3 and 4 are therefore reached at 15, 35 and 65 points.
        const QList<int> table{10, 20, 30};
        // A new pet has consumed the adoption base of 5.
        QTest::newRow("new pet, 40 points: two levels") << table << 40 << 1 << 5 << 3 << 35 << 5 << 30;
        // 70 - 35 leaves 35, which pays the last rule's 30: level 4, cost 65, 5 left over. No rule
        // follows level 4, so maxScore stays at the last rule's 30.
        QTest::newRow("later, 70 points: fully raised") << table << 70 << 3 << 35 << 4 << 65 << 5 << 30;
        QTest::newRow("raised, 100 points: only curScore") << table << 100 << 4 << 65 << 4 << 65 << 35 << 30;
        // 20 - 35 gives -15. A negative curScore is how illness shows; level and cost are not
        // taken back.
        QTest::newRow("points fell to 20: ill") << table << 20 << 3 << 35 << 3 << 35 << -15 << 30;

        // The comparison is inclusive: 15 - 5 = 10 meets the need of 10, while the next row's 9
        // does not.
        QTest::newRow("exactly the need") << table << 15 << 1 << 5 << 2 << 15 << 0 << 20;
        QTest::newRow("one short of the need") << table << 14 << 1 << 5 << 1 << 5 << 9 << 10;
        QTest::newRow("every level in one call") << table << 65 << 1 << 5 << 4 << 65 << 0 << 30;
        QTest::newRow("stored level 0") << table << 5 << 0 << 5 << 1 << 5 << 0 << 10;
        // A stored level below 1 counts as 1 before any rule is applied: 16 - 5 = 11 pays 10,
        // giving level 2 with 1 left.
        QTest::newRow("stored level below 0") << table << 16 << -2 << 5 << 2 << 15 << 1 << 20;
        QTest::newRow("points below the cost") << table << 3 << 2 << 15 << 2 << 15 << -12 << 20;
        QTest::newRow("no points at all") << table << 0 << 2 << 15 << 2 << 15 << -15 << 20;
        QTest::newRow("at maxLevel") << table << 1000 << 4 << 65 << 4 << 65 << 935 << 30;
        // A stored level above the table is kept, not lowered to 4, and maxScore still comes from
        // the last rule.
        QTest::newRow("past maxLevel") << table << 1000 << 7 << 65 << 7 << 65 << 935 << 30;
        QTest::newRow("past maxLevel, ill") << table << 10 << 6 << 65 << 6 << 65 << -55 << 30;

        // A rule of 0 (or less) is never passed: it would level every pet.
        const QList<int> free{10, 0, 30};
        // Nothing is left over (15 - 15 = 0), so a plain "left >= need" test would pass this rule.
        // The level must stay 2, with maxScore reporting the 0.
        QTest::newRow("rule of 0 not passed") << free << 15 << 2 << 15 << 2 << 15 << 0 << 0;
        QTest::newRow("rule of 0 stops the way") << free << 15 << 1 << 5 << 2 << 15 << 0 << 0;
        QTest::newRow("rule of 0, points below the cost") << free << 14 << 2 << 15 << 2 << 15 << -1 << 0;
        QTest::newRow("negative rule not passed")
            << QList<int>{-5, 10} << 1000 << 1 << 5 << 1 << 5 << 995 << -5;

        // The platform's numbers at the ends of the int range: summed without wrapping around.
        QTest::newRow("largest points, lowest cost")
            << table << 2147483647 << 1 << -2147483647 - 1 << 4 << -2147483588 << 2147483647 << 30;
        // The true difference is -4294967295, which does not fit an int, so curScore stops at the
        // lowest int. The row above is the mirror case: 4294967235 remains after 60 points are
        // consumed, and curScore stops at the largest int.
        QTest::newRow("lowest points, largest cost")
            << table << -2147483647 - 1 << 2 << 2147483647 << 2 << 2147483647 << -2147483647 - 1 << 20;

        // Without rules the level stays (at least 1) and nothing is needed.
        QTest::newRow("no rules") << QList<int>() << 40 << 1 << 5 << 1 << 5 << 35 << 0;
        QTest::newRow("no rules, stored level 3") << QList<int>() << 20 << 3 << 35 << 3 << 35 << -15 << 0;
        QTest::newRow("no rules, stored level 0") << QList<int>() << 0 << 0 << 0 << 1 << 0 << 0 << 0;
    }
    void calculateLevel()
    {
        QFETCH(QList<int>, scores);
        QFETCH(int, points);
        QFETCH(int, level);
        QFETCH(int, costScore);
        // Garbage in the two outputs must not matter.
        int curScore = -777;
        int maxScore = 777;
        // level and costScore are read and then overwritten in place, so the QTEST lines below
        // compare the updated locals with the row's expected columns.
        PetMgr::calculateLevel(rulesOf(scores), points, level, costScore, curScore, maxScore);
        QTEST(level, "newLevel");
        QTEST(costScore, "newCostScore");
        QTEST(curScore, "curScore");
        QTEST(maxScore, "maxScore");
    }

    void maxLevel_data()
    {
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<int>("maxLevel");
        QTest::newRow("no rules") << QList<int>() << 1;
        QTest::newRow("one rule") << QList<int>{10} << 2;
        QTest::newRow("three rules") << QList<int>{10, 20, 30} << 4;
    }
    void maxLevel()
    {
        // One more than the number of rules, since each rule leads one level up from level 1.
        QFETCH(QList<int>, scores);
        QTEST(PetMgr::maxLevel(rulesOf(scores)), "maxLevel");
    }

    // The log shows what went in and what came out of each calculation.
    void calculateLevelLogs()
    {
        LogCapture log;
        int level = 1, costScore = 5, curScore = 0, maxScore = 0;
        PetMgr::calculateLevel(rulesOf({10, 20, 30}), 40, level, costScore, curScore, maxScore);
        // The first line holds the arguments as passed in, including the outputs' old values. In
        // the second, bonusPoint is what remains after levelling, 40 - 35 = 5.
        QCOMPARE(
            log.lines(),
            (QStringList{QStringLiteral("calculateLevel bonusPoint: 40 level: 1 costScore: 5 cur_score: 0 "
                                        "max_score: 0"),
                         QStringLiteral("level: 3 costScore: 35bonusPoint: 5 max_score: 30")}));
    }

    void loadDataOnlyLogs()
    {
        LogCapture log;
        PetMgr::loadData();
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("loadData"), QStringLiteral("loadStPetData"),
                                           QStringLiteral("loadData end")}));
    }

    // The helper's own arithmetic follows the school's rules as the cloud client holds them:
    // none before the settings arrive, the platform's table after.
    void usesTheSchoolsRules()
    {
        FakePlatform platform;
        QVERIFY(platform.listen());
        // The base URL is known only once the platform listens, and it must be set before the
        // login that uses it.
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), platform.baseUrl());
        PlatMgr *client = PlatMgr::instance();
        QVERIFY(logInSampleTeacher(client, 10000));

        // Made before the settings arrive: it reads the family's rules as they stand at each call.
        const PetMgr pets(*client->pets());
        const PetMgr *mgr = &pets;
        QCOMPARE(mgr->maxLevel(), 1);
        int level = 1, costScore = 5, curScore = 0, maxScore = 0;
        mgr->calculateLevel(40, level, costScore, curScore, maxScore);
        QCOMPARE((QList<int>{level, costScore, curScore, maxScore}), (QList<int>{1, 5, 35, 0}));

        // The spy is connected before the request goes out, so the reply cannot be missed.
        QSignalSpy config(client->pets(), &PetApi::get_pet_config_result);
        client->pets()->get_pet_config(101);
        QVERIFY(config.wait(10000));
        QCOMPARE(config.first().at(0).toInt(), 0);
        QCOMPARE(mgr->maxLevel(), 4);
        // level and costScore still hold 1 and 5, because the call without rules left them alone;
        // the same 40 points now give level 3.
        mgr->calculateLevel(40, level, costScore, curScore, maxScore);
        QCOMPARE((QList<int>{level, costScore, curScore, maxScore}), (QList<int>{3, 35, 5, 30}));
        client->logout();
        QTest::qWait(100);
    }

    void eggImagePath()
    {
        QCOMPARE(PetMgr::eggImagePath(), mEnv->dataDir() + QStringLiteral("/pet/pet_image/蛋/egg.png"));
    }

    void petImagePath_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("tail");
        QTest::newRow("level 3") << "3"
                                 << "/pet/pet_image/龙/小火龙/小火龙3.png";
        QTest::newRow("ill") << "-1"
                             << "/pet/pet_image/龙/小火龙/小火龙_illness.png";
        QTest::newRow("level 0") << "0"
                                 << "/pet/pet_image/龙/小火龙/小火龙0.png";
        QTest::newRow("level 10") << "10"
                                  << "/pet/pet_image/龙/小火龙/小火龙10.png";
        QTest::newRow("no level") << ""
                                  << "/pet/pet_image/龙/小火龙/小火龙.png";
    }
    void petImagePath()
    {
        QFETCH(QString, level);
        QFETCH(QString, tail);
        PetData pet;
        pet.typeName = QStringLiteral("龙");
        pet.name = QStringLiteral("小火龙");
        // The level is text appended to the pet's name, except "-1", which selects the "_illness"
        // picture.
        QCOMPARE(PetMgr::petImagePath(&pet, level), mEnv->dataDir() + tail);
    }

    // The adoption picker shows one tab per type in ascending type number, whatever order the
    // types were met in.
    void petTypesAscending()
    {
        PetType three{3, QStringLiteral("鸟"), {}};
        PetType one{1, QStringLiteral("龙"), {}};
        PetType two{2, QStringLiteral("猫"), {}};
        QMap<int, PetType *> types;
        types.insert(three.type, &three);
        types.insert(one.type, &one);
        types.insert(two.type, &two);
        PetMgr::setPetTypes(types);
        const QList<PetType *> listed = PetMgr::petTypes();
        QCOMPARE(listed, (QList<PetType *>{&one, &two, &three}));
        // The list is static and holds pointers to this function's locals, so it is emptied before
        // they go out of scope.
        PetMgr::setPetTypes({});
        QVERIFY(PetMgr::petTypes().isEmpty());
    }
};

QTEST_MAIN(TestPetMgr)
#include "tst_petmgr.moc"
