// Needs a real X server (run under xvfb-run): the adoption dialog, the level-up and finished
// overlays, the history and the rules sheet as the window system shows them on the screen the
// test runs on, each kept as a build artefact.
#include "foundation/scale.h"

#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "foundation/studentdata.h"
#include "petwindowkit.h"
#include "rewards/petadoptitem.h"
#include "rewards/petadoptselector.h"
#include "rewards/petfinishedview.h"
#include "rewards/petlevelupview.h"
#include "rewards/petruleview.h"
#include "rewards/petstarhistory.h"
#include "screenshots.h"
#include "shell/featureservices.h"
#include "testwaits.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace PetWindowKit;

namespace {

// Builds each pet window on real data structures, lets the window system draw it, then checks the
// picture of the whole screen. The catalogue, pictures and roster are loaded once and shared by
// the tests, while the page under the dialogs is made anew by each test that needs one. Each test
// shows its window, takes a screenshot through one helper, and most then compare single pixels or
// widget positions with it. The pixel checks rely on widget coordinates and screenshot coordinates
// having the same origin and scale.
const QList<QColor> kPetColours{QColor(0xF2, 0x8B, 0x3C), QColor(0x4C, 0xA8, 0xE8), QColor(0x7C, 0xC5, 0x5A),
                                QColor(0xE8, 0x5D, 0x8A), QColor(0xA0, 0x7C, 0xE0), QColor(0xF2, 0xC1, 0x2E),
                                QColor(0x5A, 0xC8, 0xB8)};

} // namespace

class TestPetWindowsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> mFixture;
    // Owns the dialogs opened with it as parent. It stays null in levelUp() and rules(), whose
    // views have no parent.
    std::unique_ptr<QWidget> mPage;

    // Saves the screen at its full device resolution but returns it in logical pixels, so that
    // callers can look up points obtained from mapTo(). At a ratio of 1.5, a grab of 1536x1152
    // comes back as 1024x768.
    QImage shoot(const QString &name)
    {
        QTest::qWait(500);
        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        // QVERIFY expands to a plain return, which won't compile in a function returning QImage,
        // hence the lambda. A failure marks the test as failed but leaves only the lambda, so
        // shoot() carries on.
        [&] { QVERIFY(QDir().mkpath(dir)); }();
        QScreen *screen = QGuiApplication::primaryScreen();
        const QString file =
            dir + QStringLiteral("/petwindows_%1_%2.png").arg(name).arg(screen->geometry().width());
        const QImage shot = screen->grabWindow(0).toImage();
        [&] { QVERIFY(shot.save(file)); }();
        qInfo().noquote() << "screenshot:" << file;
        // Looked at in the windows' own (logical) pixels, whatever the screen's scale.
        const qreal ratio = shot.devicePixelRatio();
        // Fast scaling picks existing pixels instead of blending neighbours, so the exact colour
        // comparisons still hold on a scaled screen.
        return ratio == 1.0 ? shot
                            : shot.scaled(shot.size() / ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // The pet page the dialogs lie over: a plain window over the whole screen.
    void showPage()
    {
        mPage = std::make_unique<QWidget>();
        mPage->setStyleSheet(QStringLiteral("background-color: #FFF7EC;"));
        mPage->setGeometry(QGuiApplication::primaryScreen()->geometry());
        mPage->show();
        QVERIFY(QTest::qWaitForWindowExposed(mPage.get(), kWindowWaitMs));
    }
    // The pet is looked up in the catalogue that initTestCase() loads, so petId has to be one of
    // its ids: 11 to 17, 21, 22 or 31.
    PetBean bean(int sid, const QString &name, int level, int petId)
    {
        PetBean b;
        b.sid = sid;
        b.name = name;
        b.level = level;
        b.pet = PetMgr(*PlatMgr::instance()->pets()).petData(petId);
        return b;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // On another platform plugin the screenshots would not come from an X server; failing here
        // stops the tests from running at all.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // Sizes follow the screen the test runs on, as in the program.
        initScaleRates();
        // The fonts the program's start-up gives every label and button.
        Screenshots::styleLabelsAndButtons();
        mFixture = std::make_unique<Fixture>();
        mFixture->loadGrowRules(0, {10, 20, 30, 40, 50, 60, 70});
        QList<CataloguePet> pets;
        const QStringList dragons{QStringLiteral("小火龙"), QStringLiteral("小水龙"),
                                  QStringLiteral("小土龙"), QStringLiteral("小风龙"),
                                  QStringLiteral("小雷龙"), QStringLiteral("小冰龙"),
                                  QStringLiteral("小光龙")};
        // Type 1 gets seven pets, ids 11 to 17. adoption() depends on these numbers: more than two
        // cards under the first tab and exactly two under the second.
        for (int i = 0; i < dragons.size(); ++i)
            pets << CataloguePet{11 + i, dragons.at(i), 1, QStringLiteral("龙")};
        pets << CataloguePet{21, QStringLiteral("花花"), 2, QStringLiteral("猫")}
             << CataloguePet{22, QStringLiteral("咪咪"), 2, QStringLiteral("猫")}
             << CataloguePet{31, QStringLiteral("跳跳"), 3, QStringLiteral("兔")};
        mFixture->loadCatalogue(pets);
        // Runs after the catalogue is loaded because the picture paths are made from its entries.
        // Ten pets share seven colours, so the eighth, id 21 at i = 7, takes colour 0 again, like
        // id 11.
        for (int i = 0; i < pets.size(); ++i) {
            PetData *pet = PetMgr(*PlatMgr::instance()->pets()).petData(pets.at(i).id);
            for (int level = 1; level <= 8; ++level)
                drawPicture(PetMgr::petImagePath(pet, QString::number(level)),
                            kPetColours.at(i % kPetColours.size()), 160);
        }
        Student student;
        student.sid = 101001;
        student.empName = QStringLiteral("王子涵");
        StudentData::instance()->setStudents({student});
    }
    void cleanupTestCase() { mFixture.reset(); }
    // Runs after every test, even one that returned early on a failed check. Deleting the page
    // deletes any dialog still parented to it, so none is left over the next test's screenshot.
    void cleanup() { mPage.reset(); }

    void adoption()
    {
        showPage();
        QPointer<PetAdoptSelector> dialog = new PetAdoptSelector(QStringLiteral("王子涵"), mPage.get());
        dialog->setGeometry(0, 0, mPage->width(), mPage->height());
        dialog->show();
        const QImage shot = shoot(QStringLiteral("adoption"));
        // The first tab is lit.
        QPushButton *first = dialog->findChildren<QPushButton *>(QStringLiteral("btnPetType")).first();
        // Near the top edge and towards the left, away from the middle of the button: a tab 40
        // high is sampled at (20, 3).
        const QPoint inTab = first->mapTo(mPage.get(), QPoint(first->height() / 2, 3));
        QCOMPARE(shot.pixelColor(inTab), QColor(0xFF, 0x80, 0x17));
        // A type of two pets: its cards where the first type's first two stand, none spread
        // over the page.
        const auto cardPlaces = [&] {
            // Hidden pages are skipped, so the same call gives the first type's cards before the
            // click and the second type's after it. Places are relative to the dialog, which makes
            // the two lists comparable.
            QList<QRect> places;
            for (auto *page : dialog->findChildren<QWidget *>(QStringLiteral("petTypePage"))) {
                if (!page->isVisible())
                    continue;
                for (auto *card : page->findChildren<PetAdoptItem *>())
                    places << QRect(card->mapTo(dialog, QPoint(0, 0)), card->size());
            }
            return places;
        };
        // Must be taken before the click below, which changes the visible page.
        const QList<QRect> many = cardPlaces();
        QVERIFY(many.size() > 2);
        dialog->findChildren<QPushButton *>(QStringLiteral("btnPetType")).at(1)->click();
        // The returned image is not needed here, but the wait inside shoot() also gives the new
        // page time to be laid out before its cards are measured.
        shoot(QStringLiteral("adoption_two"));
        const QList<QRect> two = cardPlaces();
        QCOMPARE(two.size(), 2);
        // QRect holds position and size, so a card that was stretched fails as well as one that
        // moved.
        QCOMPARE(two, many.mid(0, 2));
        dialog->close();
    }

    void levelUp()
    {
        QPointer<PetLevelUpView> view = new PetLevelUpView(
            bean(101001, QStringLiteral("欧阳王子涵李浩然张三丰丰"), 8, 11), nullptr, 60000);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view, kWindowWaitMs));
        const QImage shot = shoot(QStringLiteral("levelup"));
        // Inside the level circle, clear of its text.
        QWidget *circle = view->findChild<QWidget *>(QStringLiteral("levelCircle"));
        // The point is relative to the view but is read from the whole screen, so the check holds
        // only while the view starts at the screen's top left corner.
        QCOMPARE(shot.pixelColor(circle->mapTo(view, QPoint(scaledInt(8), circle->height() / 2))),
                 QColor(0xFF, 0x6B, 0x23));
        view->close();
    }

    void finished()
    {
        showPage();
        QPointer<PetFinishedView> view = new PetFinishedView(
            {bean(101001, QStringLiteral("Alexander王小明Christopher李浩然欧阳子涵"), 8, 12),
             bean(101002, QStringLiteral("李浩然"), 8, 21)},
            mPage.get());
        view->setGeometry(0, 0, mPage->width(), mPage->height());
        view->show();
        const QImage shot = shoot(QStringLiteral("finished"));
        QPushButton *adopt = view->findChild<QPushButton *>(QStringLiteral("btnAdoptNext"));
        QCOMPARE(shot.pixelColor(adopt->mapTo(mPage.get(), QPoint(adopt->width() / 2, 4))),
                 QColor(0xFF, 0x91, 0x0F));
        view->close();
    }

    void history()
    {
        showPage();
        // Set before the view exists, so that its request finds this answer. Id 999 has no entry
        // in the catalogue; the other six do.
        mFixture->platform()->setPetHistory(
            101001, {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"),
                     QStringLiteral("15"), QStringLiteral("21"), QStringLiteral("999")});
        // Created before the view so that no reply can slip past it. The wait below runs the event
        // loop until the signal comes or ten seconds pass.
        QSignalSpy reply(PlatMgr::instance()->pets(), &PetApi::get_pet_history_result);
        QPointer<PetStarHistory> view = new PetStarHistory(FeatureServices::ofProgram(), 101001, mPage.get());
        view->setGeometry(0, 0, mPage->width(), mPage->height());
        view->show();
        QVERIFY(reply.wait(10000));
        shoot(QStringLiteral("history"));
        view->close();
    }

    void rules()
    {
        QPointer<PetRuleView> view = new PetRuleView(FeatureServices::ofProgram());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view, kWindowWaitMs));
        const QImage shot = shoot(QStringLiteral("rules"));
        // The table's header.
        QWidget *table = view->findChild<QWidget *>(QStringLiteral("levelTable"));
        QCOMPARE(shot.pixelColor(table->mapTo(view, QPoint(scaledInt(20), scaledInt(8)))),
                 QColor(0xFF, 0x8B, 0x3E));
        // Where the sections are taller than the sheet (1024x768, 150 %) a bar says so, and
        // scrolled to the end the last lines are whole inside the sheet.
        auto *area = view->findChild<QScrollArea *>(QStringLiteral("ruleSections"));
        QScrollBar *bar = area->verticalScrollBar();
        QCOMPARE(bar->isVisible(), bar->maximum() > 0);
        // With nothing to scroll the maximum is 0 and this changes nothing, yet the check below
        // still requires the last label to fit.
        bar->setValue(bar->maximum());
        QWidget *last = view->findChild<QWidget *>(QStringLiteral("labelRule4"));
        const QRect lastInView(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
        // The whole label must lie inside, edges included. In a viewport 500 high, a label 40 high
        // may start at 460 at the latest, as its bottom row is then 499.
        QVERIFY2(area->viewport()->rect().contains(lastInView),
                 qPrintable(QStringLiteral("last lines at %1..%2 of %3")
                                .arg(lastInView.top())
                                .arg(lastInView.bottom())
                                .arg(area->viewport()->height())));
        // Without a scroll range this picture would only repeat the first one.
        if (bar->maximum() > 0)
            shoot(QStringLiteral("rules_end"));
        view->close();
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestPetWindowsX11)
#include "tst_petwindows_x11.moc"
