// Needs a real X server (run under xvfb-run): the pet page of a class of 40 over the whole
// screen, its cards in every state (eggs, growing, ill, fully raised with stars), kept as a build
// artefact on the screen the test runs on.
#include "foundation/scale.h"
#include "cloud/platmgr.h"
#include "petpagekit.h"
#include "screenshots.h"
#include "testwaits.h"

#include <QScreen>

using namespace PetPageKit;

namespace {

const QList<QColor> kPagePetColours{QColor(0xF2, 0x8B, 0x3C), QColor(0x4C, 0xA8, 0xE8),
                                    QColor(0x7C, 0xC5, 0x5A), QColor(0xE8, 0x5D, 0x8A)};

} // namespace

class TestPetViewX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> mFixture;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        initScaleRates();
        Screenshots::styleLabelsAndButtons();
        mFixture = std::make_unique<Fixture>();
    }
    void cleanupTestCase() { mFixture.reset(); }

    void fortyCardsInMixedStates()
    {
        QVERIFY(QDir().mkpath(TestEnv::binaryDir() + QStringLiteral("/artifacts")));
        // A first load brings the pictures; then pictures a teacher can tell apart replace them.
        mFixture->servePets({});
        {
            // The load panel as the teacher sees it while the class's pets are on their way.
            QScreen *screen = QGuiApplication::primaryScreen();
            Page warmUp(screen->geometry().size());
            QVERIFY(QTest::qWaitForWindowExposed(warmUp.host.get(), kWindowWaitMs));
            mFixture->platform()->setDelay(FakePlatform::Platform, kAdoptListPath, 1500);
            warmUp.view->refreshPetData();
            QTRY_COMPARE_WITH_TIMEOUT(mFixture->platform()->count(FakePlatform::Platform, kAdoptListPath), 1,
                                      20000);
            QTest::qWait(300);
            QVERIFY(screen->grabWindow(0).save(
                TestEnv::binaryDir() +
                QStringLiteral("/artifacts/petview_loading_%1.png").arg(screen->geometry().width())));
            QVERIFY(warmUp.load());
            mFixture->platform()->clearFaults();
            mFixture->servePets({});
        }
        int colour = 0;
        for (const int petId : {11, 12, 21}) {
            PetData *pet = PetMgr(*PlatMgr::instance()->pets()).petData(petId);
            QVERIFY(pet);
            const QColor c = kPagePetColours.at(colour++);
            for (int level = 1; level <= 4; ++level)
                PetWindowKit::drawPicture(PetMgr::petImagePath(pet, QString::number(level)),
                                          c.lighter(100 + level * 8), 200);
            PetWindowKit::drawPicture(PetMgr::petImagePath(pet, QStringLiteral("-1")), Qt::gray, 200);
        }
        PetWindowKit::drawPicture(PetMgr::eggImagePath(), QColor(0xF7, 0xE3, 0xB5), 200);

        // Every fourth student has no pet; the others grow, fall ill or are fully raised.
        const QList<int> sids = rosterSids();
        QCOMPARE(sids.size(), 40);
        QList<ServedPet> pets;
        QMap<int, int> points;
        for (int i = 0; i < sids.size(); ++i) {
            const int sid = sids.at(i);
            const int petId = QList<int>{11, 12, 21}.at(i % 3);
            switch (i % 4) {
            case 0:
                points.insert(sid, i % 8);
                break;
            case 1:
                pets << ServedPet{sid, 9000 + i,          petId, 1 + i % 3, QList<int>{5, 15, 35}.at(i % 3),
                                  0,   i % 5 == 0 ? 1 : 0};
                points.insert(sid, QList<int>{12, 27, 50}.at(i % 3));
                break;
            case 2:
                pets << ServedPet{sid, 9000 + i, petId, 2, 15, 0, 0};
                points.insert(sid, 4);
                break;
            default:
                pets << ServedPet{sid, 9000 + i, petId, 4, 65, 1, 1 + i % 3};
                points.insert(sid, 70);
                break;
            }
        }
        mFixture->setPoints(points);
        mFixture->servePets(pets);

        QScreen *screen = QGuiApplication::primaryScreen();
        Page page(screen->geometry().size());
        page.host->setAutoFillBackground(true);
        QPalette palette = page.host->palette();
        palette.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF4));
        page.host->setPalette(palette);
        page.host->move(screen->geometry().topLeft());
        QVERIFY(QTest::qWaitForWindowExposed(page.host.get(), kWindowWaitMs));
        QVERIFY(page.load());
        QCOMPARE(page.view->items().size(), 40);
        QVERIFY(page.view->columns() >= 4);
        // No level to store: every card was served as its points make it.
        QTest::qWait(800);
        QCOMPARE(levelRequests(mFixture->platform()).size(), 0);

        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(dir));
        const QString file = dir + QStringLiteral("/petview_40cards_%1.png").arg(screen->geometry().width());
        QVERIFY(screen->grabWindow(0).save(file));
        qInfo().noquote() << "screenshot:" << file;
    }
};

QTEST_MAIN(TestPetViewX11)
#include "tst_petview_x11.moc"
