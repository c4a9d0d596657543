// The two read-only pet pages: a student's raised pets as the fake platform lists them (through
// the real cloud client), and the rules sheet with the school's level table and badge word.
#include "badgeword.h"
#include "cloud/growrule.h"
#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "foundation/menualiasmap.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "logcapture.h"
#include "mouseinput.h"
#include "petwindowkit.h"
#include "rewards/petadoptitem.h"
#include "rewards/petruleview.h"
#include "rewards/petstarhistory.h"
#include "shell/featureservices.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace PetWindowKit;

namespace {

// The student whose page the history tests open. initTestCase() registers the id with a name,
// which history() then expects in the name label; an answer carrying any other id, such as 101002,
// belongs to somebody else's page.
constexpr int kSid = 101001;
// Compared exactly with one pixel of a card's picture, so a type 1 pet showing any other picture
// fails the test.
const QColor kFinalColour(0xE8, 0x8A, 0x2C);

// Sends a press and a release at the same point, in the widget's own coordinates. The default of
// (-1, -1) stands for the centre; only x is looked at, so any point with a negative x is moved
// there too.
void click(QWidget *widget, QPoint pos = QPoint(-1, -1))
{
    if (pos.x() < 0)
        pos = widget->rect().center();
    MouseInput::press(widget, pos);
    MouseInput::release(widget, pos);
}

// The fake platform and the result signal carry pet ids as text. Order and duplicates are kept:
// {203, 203} becomes "203", "203", which the row with the same pet twice depends on.
QStringList ids(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts;
}

} // namespace

// All tests share one fixture and one host page, set up once. A test first puts its data on the
// fake platform or into the settings, then opens its own window, reads the labels back by object
// name, and closes the window again. Windows are held in a QPointer, since closing is expected to
// delete them and the pointer turning null is the proof.
class TestPetHistoryRules : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> mFixture;
    // Declared after the fixture, so it is destroyed before it even if cleanupTestCase() has not
    // run.
    std::unique_ptr<QWidget> mPage;

    // The page becomes a child of the host page and fills it. The caller must not delete it: it
    // goes when closed, or at the latest with the host.
    PetStarHistory *openHistory(int sid)
    {
        auto *page = new PetStarHistory(FeatureServices::ofProgram(), sid, mPage.get());
        page->setGeometry(0, 0, mPage->width(), mPage->height());
        page->show();
        return page;
    }
    // Waits for the history reply to have reached the page.
    static bool waitForReply(QSignalSpy &spy) { return spy.count() > 0 || spy.wait(10000); }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt needs this call when a resource collection is linked in from a static library, where
        // the linker may drop its automatic registration. It comes first so that the resources are
        // there for everything built below.
        Q_INIT_RESOURCE(answer);
        mFixture = std::make_unique<Fixture>();
        // Two types with six pets each. The ids and names in the data rows follow type and number:
        // 203 is the third pet of type 2, 宠2_3. An id such as 999 is not among them.
        mFixture->loadCatalogue(petsOfTypes({{1, 6}, {2, 6}}));
        // Every pet of type 1 has its final picture.
        for (int i = 1; i <= 6; ++i)
            drawPicture(
                PetMgr::petImagePath(PetMgr(*PlatMgr::instance()->pets()).petData(100 + i), QStringLiteral("8")),
                kFinalColour);
        Student student;
        student.sid = kSid;
        student.empName = QStringLiteral("王子涵");
        StudentData::instance()->setStudents({student});
        mPage = std::make_unique<QWidget>();
        // openHistory() copies this size to each page. The host must also be shown, because a
        // child widget only counts as visible while its parent is, and historyFails() checks just
        // that.
        mPage->resize(1400, 900);
        mPage->show();
    }
    void cleanupTestCase()
    {
        // The host goes first: a page left open by a test that stopped early is its child and is
        // deleted here, while the fixture still exists.
        mPage.reset();
        mFixture.reset();
    }

    // ---- History ----

    // The title counts every raised pet; each pet the catalogue knows gets a card, five to a row.
    void history_data()
    {
        // Cells are written "row,column" in the order of the cards. With five to a row the
        // eleventh card, index 10, lands at 10 / 5 = 2 and 10 % 5 = 0, so "2,0".
        QTest::addColumn<QList<int>>("petIds");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("eleven pets")
            << QList<int>{101, 102, 103, 104, 105, 106, 201, 202, 203, 204, 205}
            << QStringLiteral("获得的萌宠徽章(共11个)")
            << QStringList{QStringLiteral("宠1_1"), QStringLiteral("宠1_2"), QStringLiteral("宠1_3"),
                           QStringLiteral("宠1_4"), QStringLiteral("宠1_5"), QStringLiteral("宠1_6"),
                           QStringLiteral("宠2_1"), QStringLiteral("宠2_2"), QStringLiteral("宠2_3"),
                           QStringLiteral("宠2_4"), QStringLiteral("宠2_5")}
            << QStringList{QStringLiteral("0,0"), QStringLiteral("0,1"), QStringLiteral("0,2"),
                           QStringLiteral("0,3"), QStringLiteral("0,4"), QStringLiteral("1,0"),
                           QStringLiteral("1,1"), QStringLiteral("1,2"), QStringLiteral("1,3"),
                           QStringLiteral("1,4"), QStringLiteral("2,0")};
        // One card per entry, not per distinct pet: a pet raised twice counts twice and is shown
        // twice.
        QTest::newRow("the same pet twice") << QList<int>{203, 203} << QStringLiteral("获得的萌宠徽章(共2个)")
                                            << QStringList{QStringLiteral("宠2_3"), QStringLiteral("宠2_3")}
                                            << QStringList{QStringLiteral("0,0"), QStringLiteral("0,1")};
        // The title still says 3 while only two cards appear. The unknown pet leaves no gap: 102
        // moves up into "0,1".
        QTest::newRow("a pet the catalogue lost")
            << QList<int>{101, 999, 102} << QStringLiteral("获得的萌宠徽章(共3个)")
            << QStringList{QStringLiteral("宠1_1"), QStringLiteral("宠1_2")}
            << QStringList{QStringLiteral("0,0"), QStringLiteral("0,1")};
        // An empty answer is still a success. history() asks the grid for its count, so the grid
        // has to be built even without cards, whereas a failed request must leave no layout at
        // all.
        QTest::newRow("none yet") << QList<int>{} << QStringLiteral("获得的萌宠徽章(共0个)") << QStringList{}
                                  << QStringList{};
    }
    void history()
    {
        QFETCH(QList<int>, petIds);
        QFETCH(QString, title);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, cells);
        mFixture->platform()->setPetHistory(kSid, ids(petIds));
        // Drops the requests of earlier rows and tests, which would otherwise spoil the count of
        // exactly one further down.
        mFixture->platform()->clearRequests();
        // Made before the page so that no reply can slip past. wait() returns only once its event
        // loop regains control, after the whole emission, so slots connected directly have run by
        // then.
        QSignalSpy reply(PlatMgr::instance()->pets(), &PetApi::get_pet_history_result);
        QPointer<PetStarHistory> page = openHistory(kSid);
        QVERIFY(waitForReply(reply));

        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("labelStudentName"))->text(),
                 QStringLiteral("王子涵"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("labelCount"))->text(), title);
        QStringList names;
        QStringList at;
        auto *grid = page->findChild<QGridLayout *>();
        // Grid items come in the order they were added, so this loop checks the order of the cards
        // as well as their cells.
        for (int i = 0; i < grid->count(); ++i) {
            auto *card = qobject_cast<PetAdoptItem *>(grid->itemAt(i)->widget());
            QVERIFY(card->isFinishedStyle());
            names << card->findChild<QLabel *>(QStringLiteral("adoptItemName"))->text();
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            at << QStringLiteral("%1,%2").arg(row).arg(column);
            // The final picture, where there is one.
            auto *image = card->findChild<QLabel *>(QStringLiteral("adoptItemImage"));
            // Read off the GUI thread: the picture comes a moment later.
            if (names.last().startsWith(QStringLiteral("宠1_")))
                QTRY_VERIFY(!image->pixmap(Qt::ReturnByValue).isNull());
            // Fetched only after the wait above, as a copy taken earlier could still be null. Pets
            // of type 2 were given no picture, so theirs must be null.
            const QPixmap picture = image->pixmap(Qt::ReturnByValue);
            if (names.last().startsWith(QStringLiteral("宠1_")))
                QCOMPARE(picture.toImage().pixelColor(picture.width() / 2, picture.height() * 3 / 4),
                         kFinalColour);
            else
                QVERIFY(picture.isNull());
        }
        QCOMPARE(names, cards);
        QCOMPARE(at, cells);

        // One request, for this student's finished pets.
        const QList<FakePlatform::Request> requests = mFixture->platform()->requests(
            FakePlatform::Platform, QStringLiteral("/school/pet/adopt/list.htm"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().value(QStringLiteral("sid")), QString::number(kSid));
        QCOMPARE(requests.first().value(QStringLiteral("growStatus")), QStringLiteral("1"));
        page->close();
        // Polled rather than checked once, because a deferred deletion only happens when the event
        // loop runs.
        QTRY_VERIFY(page.isNull());
    }

    // A failed request leaves the page empty and says nothing; the teacher closes it.
    void historyFails_data()
    {
        // The three faults break the answer at different depths: well-formed with an error code,
        // JSON that ends in the middle, and no JSON at all.
        QTest::addColumn<QString>("fault");
        QTest::newRow("platform code") << QStringLiteral("code");
        QTest::newRow("cut off") << QStringLiteral("cut");
        QTest::newRow("not JSON") << QStringLiteral("body");
    }
    void historyFails()
    {
        QFETCH(QString, fault);
        const QString path = QStringLiteral("/school/pet/adopt/list.htm");
        FakePlatform *platform = mFixture->platform();
        // A good history lies behind each fault, so a page that overlooked the failure would show
        // two cards and be caught.
        platform->setPetHistory(kSid, ids({101, 102}));
        if (fault == QLatin1String("code"))
            platform->setCode(FakePlatform::Platform, path, 1301, QStringLiteral("查询失败"));
        else if (fault == QLatin1String("cut"))
            platform->setBody(FakePlatform::Platform, path, "{\"code\":0,\"datas\":[{\"petId\":1");
        else
            platform->setBody(FakePlatform::Platform, path, "<html>busy</html>");
        QSignalSpy reply(PlatMgr::instance()->pets(), &PetApi::get_pet_history_result);
        QPointer<PetStarHistory> page = openHistory(kSid);
        QVERIFY(waitForReply(reply));
        // The first argument is the result code; broken answers must be reported as non-zero too,
        // not only the platform's own error.
        QVERIFY(reply.first().at(0).toInt() != 0);
        // Done before the page is checked: a failing QVERIFY leaves the function at once, and the
        // faults would stay on the shared platform for later tests.
        platform->clearFaults();
        QVERIFY(!page->content()->layout());
        QVERIFY(page->content()->findChildren<QWidget *>().isEmpty());
        QVERIFY(page->isVisible());
        click(page, QPoint(5, 5));
        QTRY_VERIFY(page.isNull());
    }

    // Another student's history reaching the page builds nothing; its own does, once.
    void historyOfAnotherStudent()
    {
        mFixture->platform()->setPetHistory(kSid, ids({101}));
        QPointer<PetStarHistory> page = openHistory(kSid);
        // As the platform's answer to another window would come.
        Q_EMIT PlatMgr::instance()->pets()->get_pet_history_result(0, QString(), 101002, ids({101, 102, 103}));
        // The forged answer has the success code 0, so only its student id can make the page
        // refuse it.
        QVERIFY(!page->content()->layout());
        // The page's own answer comes from the event loop, after this.
        QSignalSpy reply(PlatMgr::instance()->pets(), &PetApi::get_pet_history_result);
        // This spy was made after the forged emission and does not count it; what it sees is the
        // page's own answer.
        QVERIFY(waitForReply(reply));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("labelCount"))->text(),
                 QStringLiteral("获得的萌宠徽章(共1个)"));
        // A later reply for the same student changes nothing.
        QSignalSpy again(PlatMgr::instance()->pets(), &PetApi::get_pet_history_result);
        // Asked through the client instead of the page, so the same signal reaches the open page a
        // second time.
        PlatMgr::instance()->pets()->get_pet_history(kSid);
        QVERIFY(again.wait(10000));
        QCOMPARE(page->findChildren<PetAdoptItem *>().size(), 1);
        page->findChild<QToolButton *>(QStringLiteral("btnClose"))->click();
        QTRY_VERIFY(page.isNull());
    }

    // ---- Rules ----

    void levelRows_data()
    {
        // There is one row more than there are rules, since adoption comes first. Colours
        // alternate from white, and the last step is marked 养成.
        QTest::addColumn<int>("adoptScore");
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("seven rules") << 0 << QList<int>{10, 20, 30, 40, 50, 60, 70}
                                     << QStringList{
                                            "Lv.0>Lv.1(领养)=0 #FFFFFF", "Lv.1>Lv.2=10 #FFF0E6",
                                            "Lv.2>Lv.3=20 #FFFFFF",      "Lv.3>Lv.4=30 #FFF0E6",
                                            "Lv.4>Lv.5=40 #FFFFFF",      "Lv.5>Lv.6=50 #FFF0E6",
                                            "Lv.6>Lv.7=60 #FFFFFF",      "Lv.7>Lv.8(养成)=70 #FFF0E6"};
        QTest::newRow("three rules") << 5 << QList<int>{10, 20, 30}
                                     << QStringList{"Lv.0>Lv.1(领养)=5 #FFFFFF", "Lv.1>Lv.2=10 #FFF0E6",
                                                    "Lv.2>Lv.3=20 #FFFFFF", "Lv.3>Lv.4(养成)=30 #FFF0E6"};
        // Without rules the single row keeps its 领养 mark and is not marked as the final step.
        QTest::newRow("adoption only") << 5 << QList<int>{} << QStringList{"Lv.0>Lv.1(领养)=5 #FFFFFF"};
    }
    void levelRows()
    {
        QFETCH(int, adoptScore);
        QFETCH(QList<int>, scores);
        QFETCH(QStringList, rows);
        QList<GrowRule> rules;
        // Rule i leads from level i + 1 to i + 2: for i = 0 and a score of 10 that is {1, 2, 10,
        // 1}, shown as "Lv.1>Lv.2=10".
        for (int i = 0; i < scores.size(); ++i)
            rules << GrowRule{i + 1, i + 2, scores.at(i), i + 1};
        QStringList shown;
        for (const PetRuleView::LevelRow &row :
             PetRuleView::levelRows(GrowRule{0, 1, adoptScore, 0}, rules, PetMgr::maxLevel(rules)))
            shown << QStringLiteral("%1>%2=%3 %4").arg(row.from, row.to, row.score, row.colour);
        QCOMPARE(shown, rows);
    }

    // The table as the sheet shows it for the school's settings: the adoption rule and seven
    // rules give eight rows under the header.
    void ruleTable()
    {
        mFixture->loadGrowRules(0, {10, 20, 30, 40, 50, 60, 70});
        QPointer<PetRuleView> view = new PetRuleView(FeatureServices::ofProgram());
        view->show();
        auto *table = view->findChild<QWidget *>(QStringLiteral("levelTable"));
        QCOMPARE(table->styleSheet(), QStringLiteral("border: 2px solid #FFB374; border-radius: 0px; }"));
        QCOMPARE(table->size(), QSize(400, 352));
        QStringList rows;
        // The lists are matched by index. findChildren() follows the order of the children, so
        // this relies on the table creating its labels row by row.
        const QList<QLabel *> from = table->findChildren<QLabel *>(QStringLiteral("labelFrom"));
        const QList<QLabel *> to = table->findChildren<QLabel *>(QStringLiteral("labelTo"));
        const QList<QLabel *> score = table->findChildren<QLabel *>(QStringLiteral("labelScore"));
        const QList<QWidget *> cells = table->findChildren<QWidget *>(QStringLiteral("levelCell"));
        QCOMPARE(from.size(), 8);
        for (int i = 0; i < from.size(); ++i) {
            rows << from.at(i)->text() + QLatin1Char('>') + to.at(i)->text() + QLatin1Char('=') +
                        score.at(i)->text();
            const QString colour = i % 2 == 0 ? QStringLiteral("#FFFFFF") : QStringLiteral("#FFF0E6");
            QCOMPARE(cells.at(i)->styleSheet(),
                     QStringLiteral("background: %1; border: 1px solid #FFB374;").arg(colour));
            QVERIFY(score.at(i)->styleSheet().contains(QStringLiteral("background: %1;").arg(colour)));
        }
        QCOMPARE(rows.first(), QStringLiteral("Lv.0>Lv.1(领养)=0"));
        QCOMPARE(rows.at(1), QStringLiteral("Lv.1>Lv.2=10"));
        QCOMPARE(rows.last(), QStringLiteral("Lv.7>Lv.8(养成)=70"));
        view->close();
        QTRY_VERIFY(view.isNull());
    }

    // The four sections as written; the badge word is the school's.
    void ruleTexts_data()
    {
        // An empty alias must fall back to the standard word 小红花.
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("word");
        QTest::newRow("no alias") << QString() << QStringLiteral("小红花");
        QTest::newRow("school's alias") << QStringLiteral("小星星") << QStringLiteral("小星星");
    }
    void ruleTexts()
    {
        QFETCH(QString, alias);
        QFETCH(QString, word);
        QVERIFY(useBadgeWord(mFixture->env()->dataFile(QStringLiteral("alias.txt")), alias));

        // Has to exist before the view, whose size line in the log is checked at the end.
        LogCapture log;
        QPointer<PetRuleView> view = new PetRuleView(FeatureServices::ofProgram());
        view->show();
        QStringList headings;
        // Headings are recognised by their bold style alone, so any further bold label in the view
        // would join the list and break the comparison.
        for (QLabel *label : view->findChildren<QLabel *>()) {
            if (label->styleSheet().contains(QLatin1String("font: bold")))
                headings << label->text();
        }
        QCOMPARE(headings,
                 (QStringList{QStringLiteral("一、什么是萌宠乐园？"), QStringLiteral("二、宠物成长体系"),
                              QStringLiteral("三、宠物的健康与状态管理"), QStringLiteral("四、温馨提示")}));
        const QString first = view->findChild<QLabel *>(QStringLiteral("labelRule1"))->text();
        QVERIFY2(first.endsWith(QStringLiteral("系统自动将颁发%1获得的积分自动同步成宠物积分。").arg(word)),
                 qPrintable(first));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("labelRule4"))->text(),
                 QStringLiteral("萌宠乐园的设计初衷，是希望大家在快乐中养成好习惯。\r\n 1. "
                                "不必过度追求升级速度，重要的是每天坚持"
                                "进步一点点；\r\n 2. 如果对规则有疑问，可随时向客服老师咨询。"));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("labelTitle"))->text(),
                 QStringLiteral("萌宠乐园规则说明"));
        const QRect screen(0, 0, Settings::instance()->screenWidth(),
                           Settings::instance()->usableScreenHeight());
        QCOMPARE(view->geometry(), screen);
        QVERIFY(log.contains(
            QStringLiteral("petlevelupview w: %1 h: %2").arg(screen.width()).arg(screen.height())));
        view->close();
        QTRY_VERIFY(view.isNull());
    }

    // The dimmed area and the close button close the sheet; a tap on the sheet does not.
    void ruleClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("dimmed area") << QStringLiteral("mask");
        QTest::newRow("close button") << QStringLiteral("button");
    }
    void ruleClose()
    {
        QFETCH(QString, how);
        QPointer<PetRuleView> view = new PetRuleView(FeatureServices::ofProgram());
        view->show();
        auto *sheet = view->findChild<QWidget *>(QStringLiteral("ruleSheet"));
        click(sheet, QPoint(200, 300));
        // A QLabel passes mouse events it does not handle on to its parent, so a tap on the text
        // could travel up to whatever closes the view. It must not.
        click(view->findChild<QLabel *>(QStringLiteral("labelRule1")));
        QVERIFY(!view.isNull() && view->isVisible());
        if (how == QLatin1String("mask"))
            click(view->findChild<QWidget *>(QStringLiteral("ruleMask")), QPoint(10, 10));
        else
            view->findChild<QToolButton *>(QStringLiteral("btnClose"))->click();
        QTRY_VERIFY(view.isNull());
    }
};

// Creates the application object and runs the private slots, feeding each test from the slot of
// the same name ending in _data. The moc include below is needed because the Q_OBJECT class lives
// in a source file.
QTEST_MAIN(TestPetHistoryRules)
#include "tst_pethistoryrules.moc"
