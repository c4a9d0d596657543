#include "cloud/petdata.h"
#include "foundation/datadir.h"
#include "rewards/petmgr.h"
#include "cloud/pettype.h"
#include "testenv.h"

#include <QtTest>

#include <memory>

class TestPetMgr : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase() { mEnv = std::make_unique<TestEnv>(); }

    void oneInstance() { QCOMPARE(PetMgr::instance(), PetMgr::instance()); }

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
        PetMgr::instance()->setPetTypes(types);
        const QList<PetType *> listed = PetMgr::instance()->petTypes();
        QCOMPARE(listed, (QList<PetType *>{&one, &two, &three}));
        PetMgr::instance()->setPetTypes({});
        QVERIFY(PetMgr::instance()->petTypes().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPetMgr)
#include "tst_petmgr.moc"
