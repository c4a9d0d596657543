// The class-pet page against the fake platform's pet school (base 5; levels need 10, 20, 30):
// the first load and its bar, the grid's catch-up with the students' points, level-ups, adoption
// and replacement with their failures, fully raised pets, the badge counts followed only on show,
// and the filters and the selection.
#include "cloud/downloadapi.h"
#include "cloud/petdata.h"
#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "petpagekit.h"
#include "rewards/animatedimagewidget.h"
#include "rewards/petadoptselector.h"
#include "rewards/petfinishedview.h"
#include "rewards/petlevelupview.h"
#include "rewards/petpagerules.h"
#include "rewards/petstarhistory.h"
#include "sampleschool.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using namespace PetPageKit;

namespace {

const int kLiu = 101001;   // 刘佳怡, girl
const int kHuang = 101002; // 黄可馨, boy
const int kZhou = 101003;  // 周欣怡, girl
const int kMa = 101004;    // 马一诺, boy

QString levelText(PetItem *card)
{
    return card->findChild<QLabel *>(QStringLiteral("labelLevel"))->text();
}

bool adoptButtonShown(PetItem *card)
{
    return !card->findChild<QWidget *>(QStringLiteral("btnAdoptPet"))->isHidden();
}

} // namespace

class TestPetView : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> mFixture;
    std::unique_ptr<MessageBoxWatcher> mBoxes;

    FakePlatform *platform() const { return mFixture->platform(); }
    int requests(const QString &path) const { return platform()->count(FakePlatform::Platform, path); }

    // The adoption dialog that lies over the page, once open.
    PetAdoptSelector *selector(Page &page) const { return page.host->findChild<PetAdoptSelector *>(); }
    // Picks the catalogue's pet in the open adoption dialog.
    void pick(Page &page, int petId)
    {
        PetAdoptSelector *dialog = selector(page);
        QVERIFY(dialog);
        dialog->onPetSelect(PetMgr(*PlatMgr::instance()->pets()).petData(petId));
    }
    void waitIdle(Page &page) { QTRY_VERIFY_WITH_TIMEOUT(!page.view->progressDialog()->isVisible(), 10000); }
    void closeLevelUps()
    {
        for (QWidget *w : levelUpViews()) {
            QPointer<QWidget> view(w);
            for (int guard = 0; view && guard < 50; ++guard) {
                QMetaObject::invokeMethod(view, "showNext");
                QTest::qWait(20);
            }
            QVERIFY(!view);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mFixture = std::make_unique<Fixture>();
        mBoxes = std::make_unique<MessageBoxWatcher>();
    }
    void cleanupTestCase()
    {
        mBoxes.reset();
        mFixture.reset();
    }
    void init()
    {
        platform()->clearFaults();
        platform()->clearRequests();
        mBoxes->clear();
    }
    void cleanup() { closeLevelUps(); }

    // The first load: the pet list, then the archive (bar 5 to 55), then the pictures (55 on),
    // then the class's pets; a second call meanwhile asks nothing more.
    void firstLoadFollowsTheDownloads()
    {
        Page page;
        QList<int> bar;
        auto *progress = page.view->findChild<QProgressBar *>(QStringLiteral("progressBar"));
        connect(progress, &QProgressBar::valueChanged, [&bar](int v) { bar << v; });
        page.view->refreshPetData();
        page.view->refreshPetData();
        QVERIFY(page.load());
        QCOMPARE(requests(QStringLiteral("/school/pet/list.htm")), 1);
        QCOMPARE(requests(kAdoptListPath), 1);

        QList<QString> order;
        for (const FakePlatform::Request &r : platform()->requests())
            order << r.path;
        const int archive = order.indexOf(QStringLiteral("/pet/zip/pets.zip"));
        QVERIFY(order.indexOf(QStringLiteral("/school/pet/list.htm")) < archive);
        QCOMPARE(order.lastIndexOf(kAdoptListPath), order.size() - 1);

        QVERIFY2(!bar.isEmpty() && bar.first() == 5, qPrintable(QString::number(bar.value(0))));
        QVERIFY(std::is_sorted(bar.cbegin(), bar.cend()));
        QVERIFY(bar.contains(55));
        const int afterArchive = bar.indexOf(55) + 1;
        QVERIFY(afterArchive < bar.size());
        QVERIFY(bar.at(afterArchive) > 55);
        QVERIFY(bar.last() <= 95);

        QVERIFY(page.view->findChild<QWidget *>(QStringLiteral("loadingPanel"))->isHidden());
        QCOMPARE(page.view->items().size(), StudentData::instance()->students.size());
        QCOMPARE(mBoxes->count(), 0);
    }

    // Without downloads the bar jumps to 50; a failed request says so and the next refresh tries
    // again. After a failed pet list, the end of some other download asks nothing.
    void loadFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("pet list") << QStringLiteral("/school/pet/list.htm")
                                  << QStringLiteral("获取宠物列表失败(服务器忙)。");
        QTest::newRow("class pets") << kAdoptListPath << QStringLiteral("获取宠物领养数据失败(服务器忙)。");
    }
    void loadFailures()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        Page page;
        QList<int> bar;
        connect(page.view->findChild<QProgressBar *>(QStringLiteral("progressBar")),
                &QProgressBar::valueChanged, [&bar](int v) { bar << v; });
        platform()->setCode(FakePlatform::Platform, path, 1500, QStringLiteral("服务器忙"));
        page.view->refreshPetData();
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        QCOMPARE(mBoxes->last().title, QStringLiteral("萌宠乐园"));
        QCOMPARE(mBoxes->last().message, text);
        QVERIFY(page.view->isInitializing());
        QVERIFY(!page.view->isLoading());
        QVERIFY(page.view->findChild<QWidget *>(QStringLiteral("loadingPanel"))->isVisible());

        // Another window's download ends: the page must not go on with its load.
        const int adoptLists = requests(kAdoptListPath);
        QSignalSpy state(PlatMgr::instance()->downloads(), &DownloadApi::file_download_state);
        PlatMgr::instance()->downloads()->download_file(
            platform()->url(FakePlatform::Platform, QStringLiteral("/pet/image/egg.png")),
            mFixture->env()->dataFile(QStringLiteral("other/%1.png").arg(path.size())), QString());
        QVERIFY(!state.isEmpty() || state.wait(10000));
        QTest::qWait(300);
        QCOMPARE(requests(kAdoptListPath), adoptLists);
        QVERIFY(page.view->isInitializing());

        platform()->clearFaults();
        bar.clear();
        QVERIFY(page.load());
        QVERIFY(!bar.isEmpty());
        QCOMPARE(bar.last(), 50);
        for (int v : qAsConst(bar))
            QVERIFY(v == 5 || v == 50);
        QCOMPARE(mBoxes->count(), 1);
    }

    // The grid catches up with the points: one level request for the pet that grew, nothing
    // for a student listed without a pet (the egg), a fully raised pet keeps its level.
    void gridCatchesUpWithThePoints()
    {
        mFixture->setPoints({{kLiu, 40}, {kHuang, 100}, {kZhou, 30}});
        mFixture->servePets({{kLiu, 8001, 11, 1, 5}, {kHuang, 8002, 21, 4, 65, 1, 2}});
        Page page;
        QVERIFY(page.load());
        QTRY_COMPARE_WITH_TIMEOUT(levelRequests(platform()), QStringList{QStringLiteral("8001:3:35")}, 10000);
        waitIdle(page);
        QTest::qWait(200);
        QCOMPARE(requests(kLevelPath), 1);

        const PetBean liu = page.card(kLiu)->petBean();
        QCOMPARE(liu.level, 3);
        QCOMPARE(liu.curScore, 5);
        QCOMPARE(liu.maxScore, 30);
        QCOMPARE(levelText(page.card(kLiu)), QStringLiteral("Lv.3"));
        const PetBean huang = page.card(kHuang)->petBean();
        QCOMPARE(huang.level, 4);
        QCOMPARE(huang.growStatus, 1);
        QCOMPARE(huang.growCompleteCount, 2);
        const PetBean zhou = page.card(kZhou)->petBean();
        QVERIFY(!zhou.pet);
        QCOMPARE(zhou.petPoints, 30);
        QVERIFY(adoptButtonShown(page.card(kZhou)));
        QVERIFY(levelUpViews().isEmpty());
    }

    // A points change that raises two pets: one overlay with both in roster order, one level
    // request with both, and the roster told while the overlay is up.
    void pointsRaiseTwoPets()
    {
        mFixture->setPoints({});
        mFixture->servePets({{kLiu, 8001, 11, 1, 5}, {kMa, 8004, 12, 1, 5}});
        Page page;
        QVERIFY(page.load());
        QSignalSpy waiting(page.view, &PetView::wait_play_animation);
        mFixture->setPoints({{kLiu, 20}, {kMa, 40}});
        QTRY_COMPARE_WITH_TIMEOUT(levelUpViews().size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(requests(kLevelPath), 1, 10000);
        QCOMPARE(levelRequests(platform()).first().split(QLatin1Char(' ')).size(), 2);
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.first().at(0).toBool(), true);

        // Roster order decides which comes first.
        const QList<int> sids = rosterSids();
        const bool liuFirst = sids.indexOf(kLiu) < sids.indexOf(kMa);
        QStringList names{QStringLiteral("刘佳怡"), QStringLiteral("马一诺")};
        if (!liuFirst)
            std::swap(names[0], names[1]);
        QStringList levels{QStringLiteral("8001:2:15"), QStringLiteral("8004:3:35")};
        if (!liuFirst)
            std::swap(levels[0], levels[1]);
        QCOMPARE(levelRequests(platform()).first(), levels.join(QLatin1Char(' ')));
        QPointer<QWidget> overlay = levelUpViews().first();
        auto desc = [&] { return overlay->findChild<QLabel *>(QStringLiteral("labelDesc"))->text(); };
        QVERIFY(desc().contains(names.at(0)));
        QVERIFY(!bobbing(page.card(kLiu)));
        QMetaObject::invokeMethod(overlay, "showNext");
        QVERIFY(desc().contains(names.at(1)));
        QMetaObject::invokeMethod(overlay, "showNext");
        QTRY_VERIFY(!overlay);
        QCOMPARE(waiting.size(), 2);
        QCOMPARE(waiting.last().at(0).toBool(), false);
        QVERIFY(bobbing(page.card(kLiu)));
        QCOMPARE(page.card(kMa)->petBean().level, 3);
    }

    // Adoption: the points check against the adoption base, the dialog, the request for a
    // student listed without a pet, the card at level 1 and the level request every time, and
    // a level-up when the points pay for more.
    void adoption_data()
    {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("stored");
        QTest::newRow("9 of 10") << 10 << 9
                                 << QStringLiteral(
                                        "当前积分小于领养基础分（10分），无法领养宠物，请继续加油吧。")
                                 << 0 << QString();
        QTest::newRow("10 of 10") << 10 << 10 << QString() << 1 << QStringLiteral(":1:10");
        QTest::newRow("5 of 5") << 5 << 5 << QString() << 1 << QStringLiteral(":1:5");
        QTest::newRow("40 of 5") << 5 << 40 << QString() << 3 << QStringLiteral(":3:35");
    }
    void adoption()
    {
        QFETCH(int, base);
        QFETCH(int, points);
        QFETCH(QString, warning);
        QFETCH(int, level);
        QFETCH(QString, stored);
        mFixture->loadGrowRules(base, {10, 20, 30});
        mFixture->setPoints({{kZhou, points}});
        mFixture->servePets({});
        Page page;
        QVERIFY(page.load());
        QSignalSpy waiting(page.view, &PetView::wait_play_animation);
        auto *adopt = page.card(kZhou)->findChild<QPushButton *>(QStringLiteral("btnAdoptPet"));
        adopt->click();
        if (!warning.isEmpty()) {
            QVERIFY(mBoxes->waitForBoxes(1));
            QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
            QCOMPARE(mBoxes->last().icon, QMessageBox::Warning);
            QCOMPARE(mBoxes->last().message, warning);
            QVERIFY(!selector(page));
            mFixture->loadGrowRules(5, {10, 20, 30});
            return;
        }
        QVERIFY(selector(page));
        pick(page, 12);
        QTRY_COMPARE_WITH_TIMEOUT(requests(kAdoptPath), 1, 10000);
        QCOMPARE(platform()->last(FakePlatform::Platform, kAdoptPath).value(QStringLiteral("sid")),
                 QString::number(kZhou));
        QTRY_COMPARE_WITH_TIMEOUT(requests(kLevelPath), 1, 10000);
        QVERIFY(levelRequests(platform()).first().endsWith(stored));
        QCOMPARE(requests(kReplacePath), 0);
        const PetBean bean = page.card(kZhou)->petBean();
        QCOMPARE(bean.level, level);
        QCOMPARE(bean.pet, PetMgr(*PlatMgr::instance()->pets()).petData(12));
        QVERIFY(bean.curScore >= 0);
        QCOMPARE(levelUpViews().size(), level > 1 ? 1 : 0);
        QCOMPARE(waiting.size(), level > 1 ? 1 : 0);
        if (level == 1)
            waitIdle(page);
        QCOMPARE(mBoxes->count(), 0);
        mFixture->loadGrowRules(5, {10, 20, 30});
    }

    // An agent may not adopt; the dialog never opens.
    void agentMayNotAdopt()
    {
        mFixture->setPoints({{kZhou, 50}});
        mFixture->servePets({});
        Page page;
        QVERIFY(page.load());
        const QString agent = QStringLiteral("agentli");
        QJsonObject login = FakePlatform::fixtureObject(QStringLiteral("teacher_wangli.json"));
        login.insert(QStringLiteral("userName"), agent);
        login.insert(QStringLiteral("isTeacher"), 0);
        platform()->addAccount(agent, QString::fromLatin1(FakePlatform::kPassword), login);
        PlatMgr::instance()->logout();
        QSignalSpy result(PlatMgr::instance(), &PlatMgr::login_result);
        PlatMgr::instance()->login(agent, QString::fromLatin1(FakePlatform::kPassword));
        QVERIFY(result.wait(10000));
        QCOMPARE(PlatMgr::instance()->teacherInfo().isTeacher, 0);

        page.view->onStudentAdoptPetMapped(kZhou);
        QVERIFY(mBoxes->waitForBoxes(1));
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("代理人无权操作领养宠物。"));
        QVERIFY(!selector(page));

        PlatMgr::instance()->logout();
        QVERIFY(logInSampleTeacher(PlatMgr::instance(), 10000));
        QCOMPARE(PlatMgr::instance()->teacherInfo().isTeacher, 1);
    }

    // Replacing a growing pet needs no points, sends only the replacement and keeps the level
    // and the points.
    void replacingKeepsTheGrowth()
    {
        mFixture->setPoints({{kLiu, 20}});
        mFixture->servePets({{kLiu, 8001, 11, 2, 15}});
        Page page;
        QVERIFY(page.load());
        const PetBean before = page.card(kLiu)->petBean();
        QCOMPARE(before.level, 2);
        mFixture->setPoints({{kLiu, 0}});
        const PetBean ill = page.card(kLiu)->petBean();
        QCOMPARE(ill.curScore, -15);
        platform()->clearRequests();

        page.card(kLiu)->findChild<QPushButton *>(QStringLiteral("btnReplacePet"))->click();
        QVERIFY(selector(page));
        pick(page, 21);
        QTRY_COMPARE_WITH_TIMEOUT(requests(kReplacePath), 1, 10000);
        const FakePlatform::Request r = platform()->last(FakePlatform::Platform, kReplacePath);
        QCOMPARE(r.value(QStringLiteral("adoptId")), QStringLiteral("8001"));
        QCOMPARE(r.value(QStringLiteral("newPetId")), QStringLiteral("21"));
        waitIdle(page);
        QTRY_COMPARE(page.card(kLiu)->petBean().pet, PetMgr(*PlatMgr::instance()->pets()).petData(21));
        const PetBean after = page.card(kLiu)->petBean();
        QCOMPARE(after.level, ill.level);
        QCOMPARE(after.curScore, ill.curScore);
        QCOMPARE(after.maxScore, ill.maxScore);
        QCOMPARE(after.petPoints, 0);
        QTest::qWait(200);
        QCOMPARE(requests(kAdoptPath), 0);
        QCOMPARE(requests(kLevelPath), 0);
    }

    // Every failed pet request says so under the page's title and leaves the card alone.
    void requestFailures_data()
    {
        QTest::addColumn<int>("sid");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("text");
        QTest::newRow("adopt") << kZhou << kAdoptPath << QStringLiteral("宠物领养失败(不行)。");
        QTest::newRow("replace") << kLiu << kReplacePath << QStringLiteral("宠物更换失败(不行)。");
        QTest::newRow("level") << kZhou << kLevelPath << QStringLiteral("宠物升级失败(不行)。");
        // A server error after the request went out: the platform may have done it, and the page
        // says it does not know rather than that it failed.
        QTest::newRow("adopt, server error")
            << kZhou << QStringLiteral("500:") + kAdoptPath
            << QStringLiteral("网络异常，未能确认宠物是否已领养。请重新打开萌宠乐园查看后再操作。");
        QTest::newRow("replace, server error")
            << kLiu << QStringLiteral("500:") + kReplacePath
            << QStringLiteral("网络异常，未能确认宠物是否已更换。请重新打开萌宠乐园查看后再操作。");
    }
    void requestFailures()
    {
        QFETCH(int, sid);
        QFETCH(QString, failing);
        QFETCH(QString, text);
        mFixture->setPoints({{kLiu, 20}, {kZhou, 5}});
        mFixture->servePets({{kLiu, 8001, 11, 2, 15}});
        Page page;
        QVERIFY(page.load());
        const PetBean before = page.card(sid)->petBean();
        if (failing.startsWith(QLatin1String("500:")))
            platform()->setStatus(FakePlatform::Platform, failing.mid(4), 500);
        else
            platform()->setCode(FakePlatform::Platform, failing, 1600, QStringLiteral("不行"));
        page.view->onStudentAdoptPetMapped(sid);
        pick(page, 12);
        QVERIFY(mBoxes->waitForBoxes(1, 10000));
        QCOMPARE(mBoxes->last().title, QStringLiteral("萌宠乐园"));
        QCOMPARE(mBoxes->last().message, text);
        QTRY_VERIFY(!page.view->progressDialog()->isVisible());
        if (!failing.endsWith(kLevelPath))
            QCOMPARE(page.card(sid)->petBean().pet, before.pet);
    }

    // A student who finished a pet adopts the next one; the platform's reply still carries the
    // old pet's cost. When storing the new level fails, the new pet is still healthy, now and
    // after the next change of points.
    void newPetStaysHealthyWhenItsLevelIsNotStored()
    {
        mFixture->setPoints({{kHuang, 12}});
        mFixture->servePets({{kHuang, 8002, 21, 4, 65, 1, 2}});
        Page page;
        QVERIFY(page.load());
        platform()->setCode(FakePlatform::Platform, kLevelPath, 1601, QStringLiteral("不行"));
        page.card(kHuang)->findChild<QPushButton *>(QStringLiteral("btnAdoptPet"))->click();
        pick(page, 11);
        QVERIFY(mBoxes->waitForBoxes(1, 10000));
        QCOMPARE(mBoxes->last().message, QStringLiteral("宠物升级失败(不行)。"));
        PetBean bean = page.card(kHuang)->petBean();
        QCOMPARE(bean.level, 1);
        QCOMPARE(bean.curScore, 7);
        QCOMPARE(bean.growStatus, 0);
        QCOMPARE(bean.growCompleteCount, 2);

        mFixture->setPoints({{kHuang, 13}});
        bean = page.card(kHuang)->petBean();
        QCOMPARE(bean.petPoints, 13);
        QCOMPARE(bean.level, 1);
        QCOMPARE(bean.curScore, 8);
    }

    // A level reply that reports a fully raised pet: one badge-count request, the finished
    // overlay at once or after the running level-up overlay, and the cards bob again only when
    // both are gone.
    void finishedPets_data()
    {
        QTest::addColumn<bool>("throughLevelUp");
        QTest::newRow("at once") << false;
        QTest::newRow("after the level-up") << true;
    }
    void finishedPets()
    {
        QFETCH(bool, throughLevelUp);
        // The fake's record of 8001 is what the level reply reports.
        mFixture->setPoints({{kLiu, throughLevelUp ? 40 : 70}});
        mFixture->servePets({{kLiu, 8001, 11, 3, 35}});
        int countsBefore = requests(kBadgeCountPath);
        Page page;
        QVERIFY(page.load());
        page.scrollTo(kMa);
        if (throughLevelUp) {
            waitIdle(page);
            platform()->clearRequests();
            mFixture->setPoints({{kLiu, 70}});
            countsBefore = requests(kBadgeCountPath);
            QTRY_COMPARE_WITH_TIMEOUT(levelUpViews().size(), 1, 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(requests(kLevelPath), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(page.card(kLiu)->petBean().growStatus, 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(requests(kBadgeCountPath), countsBefore + 1, 10000);
        QTest::qWait(300);
        QCOMPARE(requests(kBadgeCountPath), countsBefore + 1);

        QPointer<PetFinishedView> finished;
        if (throughLevelUp) {
            QVERIFY(!page.host->findChild<PetFinishedView *>());
            QVERIFY(!bobbing(page.card(kMa)));
            closeLevelUps();
        }
        finished = page.host->findChild<PetFinishedView *>();
        QVERIFY(finished);
        QVERIFY(finished->isVisible());
        QVERIFY(!bobbing(page.card(kMa)));
        QMetaObject::invokeMethod(finished, "showNext");
        QTRY_VERIFY(!finished);
        QVERIFY(bobbing(page.card(kMa)));
        waitIdle(page);
        const PetBean liu = page.card(kLiu)->petBean();
        QCOMPARE(liu.level, 4);
        QCOMPARE(liu.growCompleteCount, 1);
    }

    // The page follows the class's badge counts only while it is on show.
    void badgeCountsOnlyOnShow()
    {
        mFixture->setPoints({{kZhou, 1}});
        mFixture->servePets({});
        Page page;
        QVERIFY(page.load());
        page.scrollTo(kZhou);
        page.view->hide();
        QVERIFY(!bobbing(page.card(kZhou)));
        mFixture->setPoints({{kZhou, 2}});
        QCOMPARE(page.card(kZhou)->petBean().petPoints, 1);
        page.view->show();
        QVERIFY(bobbing(page.card(kZhou)));
        mFixture->setPoints({{kZhou, 3}});
        QCOMPARE(page.card(kZhou)->petBean().petPoints, 3);
    }

    // Only the cards within the grid's view bob: those below it join in as they scroll into view
    // and the others stop, and cards a filter hides stay still.
    void onlyCardsInViewBob()
    {
        mFixture->servePets({});
        Page page(QSize(1400, 700));
        QVERIFY(page.load());
        const QList<PetItem *> cards = page.view->items();
        QVERIFY(cards.size() >= 30);
        auto *area = page.view->findChild<QScrollArea *>(QStringLiteral("studentArea"));
        QScrollBar *bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        PetItem *first = cards.first();
        PetItem *last = cards.last();
        QTRY_VERIFY(!bobbing(last));
        QVERIFY(bobbing(first));
        const auto bobbingCount = [&cards] {
            return int(std::count_if(cards.cbegin(), cards.cend(), [](PetItem *c) { return bobbing(c); }));
        };
        QVERIFY(bobbingCount() < cards.size());

        bar->setValue(bar->maximum());
        QVERIFY(bobbing(last));
        QVERIFY(!bobbing(first));
        // Scrolled in, a card bobs on at once: its picture moves within a run's time.
        auto *picture = last->findChild<AnimatedImageWidget *>(QStringLiteral("animatedWidget"));
        QSignalSpy moves(picture, &AnimatedImageWidget::yOffsetChanged);
        QVERIFY(moves.wait(AnimatedImageWidget::kRunMs + 1000));

        // A card filtered out stays still, though it may lie where the view is.
        bar->setValue(0);
        QVERIFY(bobbing(first));
        auto *boys = page.view->findChild<QPushButton *>(QStringLiteral("btnMale"));
        QTest::mouseClick(boys, Qt::LeftButton);
        QTRY_VERIFY(std::all_of(cards.cbegin(), cards.cend(),
                                [](PetItem *c) { return c->isVisible() || !bobbing(c); }));
        QTRY_VERIFY(bobbingCount() > 0);
        QTest::mouseClick(boys, Qt::LeftButton);
        QTRY_VERIFY(bobbing(first));

        page.view->hide();
        QCOMPARE(bobbingCount(), 0);
    }

    // Left alone, the page's cards come to rest after their time and the page costs nothing; a
    // touch on the page sets them bobbing again, and they rest again after their time.
    void cardsRestWhenLeftAlone()
    {
        PetView::setRestDelay(std::chrono::milliseconds(300));
        const auto restoreDelay = qScopeGuard([] { PetView::setRestDelay(std::chrono::seconds(30)); });
        mFixture->servePets({});
        Page page(QSize(1400, 700));
        QVERIFY(page.load());
        PetItem *first = page.view->items().first();
        QVERIFY(bobbing(first));
        QTRY_VERIFY(page.view->isResting());
        QVERIFY(!bobbing(first));

        auto *area = page.view->findChild<QScrollArea *>(QStringLiteral("studentArea"));
        QTest::mousePress(area->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(area->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!page.view->isResting());
        QVERIFY(bobbing(first));
        QTRY_VERIFY(page.view->isResting());
        QVERIFY(!bobbing(first));
    }

    // A tap on a card names its student for a badge; the star tab opens the student's history.
    void cardTaps()
    {
        mFixture->setPoints({});
        mFixture->servePets({{kHuang, 8002, 21, 4, 65, 1, 2}});
        Page page;
        QVERIFY(page.load());
        QSignalSpy chosen(page.view, &PetView::students_selected);
        page.card(kZhou)->onItemClicked();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().at(0).value<QList<int>>(), QList<int>{kZhou});
        page.view->onPetStarMapped(kHuang);
        QVERIFY(page.host->findChild<PetStarHistory *>());
    }

    // Cards per row beside the filter column; none fit on a narrow page, and then every card
    // takes a row of its own.
    void columnsAndCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<QPoint>>("cells");
        QTest::newRow("three") << 90 + 3 * 240 + 239 << 3 << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}};
        QTest::newRow("exactly one") << 90 + 240 << 1 << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {0, 3}};
        QTest::newRow("none") << 90 + 239 << 0 << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {0, 3}};
        QTest::newRow("narrower than the column") << 40 << 0 << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {0, 3}};
    }
    void columnsAndCells()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(QList<QPoint>, cells);
        QCOMPARE(PetPageRules::columns(width, 90, 220, 20), columns);
        for (int n = 0; n < cells.size(); ++n)
            QCOMPARE(PetPageRules::cell(n, columns), cells.at(n));
    }
    void narrowPageStacksTheCards()
    {
        mFixture->setPoints({});
        mFixture->servePets({});
        Page page(QSize(scaledInt(90 + 200), 700));
        QVERIFY(page.load());
        QCOMPARE(page.view->columns(), 0);
        auto *grid = page.view->findChild<QGridLayout *>(QStringLiteral("studentLayout"));
        for (int i = 0; i < page.view->items().size(); ++i) {
            int row = -1, column = -1, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(page.view->items().at(i)), &row, &column, &rows, &columns);
            QCOMPARE(row, i);
            QCOMPARE(column, 0);
        }
        // Wider again: the cards share rows.
        page.host->resize(1400, 900);
        page.view->resize(1400, 900);
        QVERIFY(page.view->columns() > 1);
    }

    // The filters: one gender at a time, one initial at a time, both together; the selection
    // counts only what is on show when some cards are hidden.
    void filters_data()
    {
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("checkedButtons");
        const QString boy = QStringLiteral("男");
        const QString girl = QStringLiteral("女");
        QTest::newRow("boys") << QStringList{boy}
                              << QStringList{QStringLiteral("李强"), QStringLiteral("王小明"),
                                             QStringLiteral("张伟")}
                              << QStringList{boy};
        QTest::newRow("boys then girls")
            << QStringList{boy, girl}
            << QStringList{QStringLiteral("Amy"), QStringLiteral("刘芳"), QStringLiteral("王丽")}
            << QStringList{girl};
        QTest::newRow("girls twice") << QStringList{girl, girl}
                                     << QStringList{QStringLiteral("Amy"),    QStringLiteral("李强"),
                                                    QStringLiteral("刘芳"),   QStringLiteral("王丽"),
                                                    QStringLiteral("王小明"), QStringLiteral("张伟")}
                                     << QStringList{};
        QTest::newRow("W and boys") << QStringList{QStringLiteral("W"), boy}
                                    << QStringList{QStringLiteral("王小明")}
                                    << QStringList{boy, QStringLiteral("W")};
        QTest::newRow("W then L") << QStringList{QStringLiteral("W"), QStringLiteral("L")}
                                  << QStringList{QStringLiteral("李强"), QStringLiteral("刘芳")}
                                  << QStringList{QStringLiteral("L")};
        QTest::newRow("Z and girls") << QStringList{QStringLiteral("Z"), girl} << QStringList{}
                                     << QStringList{girl, QStringLiteral("Z")};
        QTest::newRow("A on and off")
            << QStringList{QStringLiteral("A"), QStringLiteral("A")}
            << QStringList{QStringLiteral("Amy"),  QStringLiteral("李强"),   QStringLiteral("刘芳"),
                           QStringLiteral("王丽"), QStringLiteral("王小明"), QStringLiteral("张伟")}
            << QStringList{};
    }
    void filters()
    {
        QFETCH(QStringList, presses);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, checkedButtons);
        const QList<Student> classRoster = StudentData::instance()->students;
        QList<Student> roster;
        const QList<QPair<QString, int>> people{{QStringLiteral("Amy"), 0},    {QStringLiteral("李强"), 1},
                                                {QStringLiteral("刘芳"), 0},   {QStringLiteral("王丽"), 0},
                                                {QStringLiteral("王小明"), 1}, {QStringLiteral("张伟"), 1}};
        for (int i = 0; i < people.size(); ++i) {
            Student s;
            s.sid = 900 + i;
            s.empName = people.at(i).first;
            s.sex = people.at(i).second;
            roster << s;
        }
        StudentData::instance()->setStudents(roster);
        mFixture->servePets({});
        Page page;
        const bool loaded = page.load();
        StudentData::instance()->setStudents(classRoster);
        QVERIFY(loaded);
        QSignalSpy all(page.view, &PetView::all_selected);

        auto *column = page.view->findChild<QWidget *>(QStringLiteral("pyContent"));
        const QList<QPushButton *> buttons = column->findChildren<QPushButton *>();
        QStringList captions;
        for (QPushButton *b : buttons)
            captions << b->text();
        QCOMPARE(captions, (QStringList{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("A"),
                                        QStringLiteral("L"), QStringLiteral("W"), QStringLiteral("Z")}));
        for (const QString &caption : presses)
            buttons.at(captions.indexOf(caption))->click();

        QStringList names;
        for (int i : page.view->shownIndexes()) {
            PetItem *card = page.view->items().at(i);
            QVERIFY(!card->isHidden());
            names << card->petBean().name;
        }
        QCOMPARE(names, shown);
        int hidden = 0;
        for (PetItem *card : page.view->items())
            hidden += card->isHidden() ? 1 : 0;
        QCOMPARE(hidden, roster.size() - shown.size());
        QStringList checked;
        for (QPushButton *b : buttons) {
            if (b->isChecked())
                checked << b->text();
        }
        QCOMPARE(checked, checkedButtons);

        // Checking every card on show while others are hidden counts as all.
        QVERIFY(!all.isEmpty());
        page.view->setMultiSelectMode(true);
        QSignalSpy count(page.view, &PetView::select_count_changed);
        for (int i : page.view->shownIndexes())
            page.view->items().at(i)->onItemClicked();
        if (!shown.isEmpty() && shown.size() < roster.size()) {
            QCOMPARE(all.last().at(0).toBool(), true);
            QCOMPARE(count.last().at(0).toInt(), shown.size());
        }
        QSignalSpy chosen(page.view, &PetView::students_selected);
        page.view->emitSelectedStudents();
        QCOMPARE(chosen.first().at(0).value<QList<int>>().size(), shown.size());
    }

    // Select-all checks what is on show; all cards shown and checked is all.
    void selectAllAndMultiSelect()
    {
        mFixture->setPoints({});
        mFixture->servePets({});
        Page page;
        QVERIFY(page.load());
        QSignalSpy all(page.view, &PetView::all_selected);
        QSignalSpy count(page.view, &PetView::select_count_changed);
        page.view->setMultiSelectMode(true);
        page.view->findChild<QPushButton *>(QStringLiteral("btnMale"))->click();
        const int boys = page.view->shownIndexes().size();
        page.view->selectAll(true);
        QCOMPARE(count.last().at(0).toInt(), boys);
        page.view->findChild<QPushButton *>(QStringLiteral("btnMale"))->click();
        QCOMPARE(all.last().at(0).toBool(), false);
        QCOMPARE(page.view->selectedIndexes().size(), boys);
        page.view->selectAll(true);
        QCOMPARE(count.last().at(0).toInt(), page.view->items().size());
        page.view->items().first()->onItemClicked();
        QCOMPARE(all.last().at(0).toBool(), false);
        page.view->items().first()->onItemClicked();
        QCOMPARE(all.last().at(0).toBool(), true);
        // Leaving multi-select unchecks the cards; the page's own selection is cleared apart.
        page.view->setMultiSelectMode(false);
        for (PetItem *card : page.view->items())
            QVERIFY(!card->isChecked());
        page.view->clearSelection();
        QVERIFY(page.view->selectedIndexes().isEmpty());
        // A tap now names one student again.
        QSignalSpy chosen(page.view, &PetView::students_selected);
        page.view->items().first()->onItemClicked();
        QCOMPARE(chosen.size(), 1);
    }
};

QTEST_MAIN(TestPetView)
#include "tst_petview.moc"
