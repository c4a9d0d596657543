// The badge quota and the score help laid over the roster: the quota as the cloud client last
// heard it from the fake platform, the school's badge word, and both help samples, each closed by
// its title bar or a click outside.
#include "badgeword.h"

#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "petwindowkit.h"

#include "foundation/menualiasmap.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "rewards/badgelimitwidget.h"
#include "rewards/helpselector.h"
#include "rewards/petitem.h"
#include "roster/studentitem.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QToolButton>

namespace {

// Builds the quota and score-help overlays on a plain widget that stands for the roster's panel,
// and compares sizes, texts and sample values with what a user should see. The quota takes a path
// through the cloud client: a reply is set on the fake platform, requested, awaited, and only then
// is the overlay built from what the client holds. The help depends on the pet catalogue loaded
// just before it. The fixture, the panel and the client's last quota are shared by all tests, so
// their order matters.
const QString kLimitPath = QStringLiteral("/badgeissue/limit.htm");
const QByteArray kSampleQuota =
    R"({"code":0,"msg":"","datas":{"monthMaxNum":200,"issueMonthNum":12,)"
    R"("weekMaxNum":60,"issueWeekNum":5,"dayMaxNegativeNum":10,"issueDayNegativeNum":1}})";

// Labels hold rich text. Passing it through a document drops the tags and decodes the entities,
// which leaves the words as a reader sees them; "&lt;b&gt;" comes out as "<b>".
QString plain(const QLabel *label)
{
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

} // namespace

// QPointers watch the overlays, because each test ends by waiting for its overlay to delete itself
// after it is closed.
class TestRosterOverlays : public QObject
{
    Q_OBJECT
    std::unique_ptr<PetWindowKit::Fixture> mFixture;
    // Owned by the class from initTestCase to cleanupTestCase and the parent of every overlay
    // built here.
    QWidget *mRoster = nullptr;

    // A stand-in for the roster's panel, 1360 × 800.
    QWidget *panel() { return mRoster; }

    // The point (3, 3) lies at the corner of the mask, clear of the content, so the click lands on
    // the mask itself.
    void clickOutside(MaskWidget *overlay)
    {
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // Fixes the scale, so the pixel sizes expected below do not depend on the machine's
        // screen.
        setScaleRates(96, 1920);
        mFixture = std::make_unique<PetWindowKit::Fixture>();
        mRoster = new QWidget;
        mRoster->resize(1360, 800);
        // A child of a hidden widget is never visible, so the panel must be shown before the
        // overlays are tried.
        mRoster->show();
    }
    // Runs before every test row and resets the badge word, so an alias set by one row cannot leak
    // into the next.
    void init() { QVERIFY(useBadgeWord(mFixture->env()->dataFile(QStringLiteral("alias.txt")), QString())); }
    void cleanupTestCase()
    {
        // The panel goes first and takes with it any overlay that a failed test left behind, while
        // the fixture still stands.
        delete mRoster;
        mFixture.reset();
    }

    // Runs first: nothing has been asked of the platform yet.
    void quotaBeforeAnyReply()
    {
        // Qt Test runs slots in the order of their declaration. A test placed above this one that
        // fetched a quota would leave its numbers in the client, and the zeros and missing limits
        // expected here would fail.
        QPointer<BadgeLimitWidget> quota =
            new BadgeLimitWidget(FeatureServices::ofProgram(), 1360, 800, panel());
        quota->show();
        // The content is half of the 1360 × 800 passed in, each way.
        QCOMPARE(quota->content()->size(), QSize(680, 400));
        QCOMPARE(quota->findChild<QLabel *>(QStringLiteral("labelTitle"))->text(),
                 QStringLiteral("小红花配额信息"));
        QCOMPARE(plain(quota->findChild<QLabel *>(QStringLiteral("labelWeek"))),
                 QStringLiteral("小红花本周已颁发0/无限制"));
        QCOMPARE(plain(quota->findChild<QLabel *>(QStringLiteral("labelMonth"))),
                 QStringLiteral("小红花本月已颁发0/无限制"));
        QCOMPARE(plain(quota->findChild<QLabel *>(QStringLiteral("labelDayNegative"))),
                 QStringLiteral("负面小红花今日已颁发0/无限制"));
        clickOutside(quota);
        QTRY_VERIFY(quota.isNull());
    }

    // Each line reads issued/limit: weekMaxNum 60 with issueWeekNum 5 gives 5/60.
    void quotaLines_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QStringList>("lines"); // title, week, month, negative today
        QTest::newRow("the sample school's quota")
            << kSampleQuota << QString()
            << QStringList{"小红花配额信息", "小红花本周已颁发5/60", "小红花本月已颁发12/200",
                           "负面小红花今日已颁发1/10"};
        // Only a negative limit means unlimited: -1 and -5 both read 无限制, while 0 is a real limit
        // and reads 0/0.
        QTest::newRow("a weekly limit of 0 is a limit")
            << QByteArray(R"({"code":0,"msg":"","datas":{"weekMaxNum":0,"issueWeekNum":0,"monthMaxNum":-1,)"
                          R"("issueMonthNum":7,"dayMaxNegativeNum":-5,"issueDayNegativeNum":2}})")
            << QString()
            << QStringList{"小红花配额信息", "小红花本周已颁发0/0", "小红花本月已颁发7/无限制",
                           "负面小红花今日已颁发2/无限制"};
        // The word must come out letter for letter, so its tags have to be escaped in the
        // rich-text lines and must not turn into bold type.
        QTest::newRow("the school's own word, even with markup")
            << kSampleQuota << QStringLiteral("<b>星</b>")
            << QStringList{"<b>星</b>配额信息", "<b>星</b>本周已颁发5/60", "<b>星</b>本月已颁发12/200",
                           "负面<b>星</b>今日已颁发1/10"};
    }
    void quotaLines()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, alias);
        QFETCH(QStringList, lines);
        mFixture->platform()->setBody(FakePlatform::Platform, kLimitPath, reply);
        QVERIFY(useBadgeWord(mFixture->env()->dataFile(QStringLiteral("alias.txt")), alias));
        // The spy is in place before the request, and the overlay is built only after the reply
        // has come, since it shows what the client already knows.
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::get_badge_limit_result);
        PlatMgr::instance()->badges()->get_badge_limit(QStringLiteral("9"));
        QVERIFY(result.wait(10000));

        QPointer<BadgeLimitWidget> quota =
            new BadgeLimitWidget(FeatureServices::ofProgram(), 1360, 800, panel());
        quota->show();
        // The title is compared as raw text, without plain(), so escaped markup in it would fail
        // here.
        QCOMPARE(quota->findChild<QLabel *>(QStringLiteral("labelTitle"))->text(), lines.at(0));
        QCOMPARE(plain(quota->findChild<QLabel *>(QStringLiteral("labelWeek"))), lines.at(1));
        QCOMPARE(plain(quota->findChild<QLabel *>(QStringLiteral("labelMonth"))), lines.at(2));
        QCOMPARE(plain(quota->findChild<QLabel *>(QStringLiteral("labelDayNegative"))), lines.at(3));
        // A click on the panel leaves it open.
        QTest::mouseClick(quota, Qt::LeftButton, Qt::NoModifier, quota->content()->geometry().center());
        QVERIFY(!quota.isNull());
        clickOutside(quota);
        QTRY_VERIFY(quota.isNull());
    }

    // Both samples, with and without a pet catalogue, closed each way.
    void help_data()
    {
        // The student tile does not use the catalogue, so only the pet card is tried with and
        // without one.
        QTest::addColumn<bool>("petMode");
        QTest::addColumn<bool>("catalogue");
        QTest::addColumn<bool>("byTitleBar");
        QTest::newRow("pet card, empty catalogue, outside") << true << false << false;
        QTest::newRow("pet card, lowest id of the catalogue, title bar") << true << true << true;
        QTest::newRow("student tile, title bar") << false << false << true;
        QTest::newRow("student tile, outside") << false << false << false;
    }
    void help()
    {
        QFETCH(bool, petMode);
        QFETCH(bool, catalogue);
        QFETCH(bool, byTitleBar);
        // The lower id, 102, is listed second, so taking the first entry would fail. The other
        // branch loads an empty catalogue to clear the pets of an earlier row.
        if (catalogue)
            mFixture->loadCatalogue({{305, QStringLiteral("后来的"), 3, QStringLiteral("类3")},
                                     {102, QStringLiteral("小白兔"), 1, QStringLiteral("类1")}});
        else
            mFixture->loadCatalogue({});

        QPointer<HelpSelector> help = new HelpSelector(FeatureServices::ofProgram(), petMode, panel());
        // The size is read before setGeometry stretches the overlay over the panel; at this point
        // it is still the size of the content.
        QCOMPARE(help->size(), petMode ? QSize(1000, 680) : QSize(500, 460));
        help->setGeometry(panel()->rect());
        help->showAnimation();
        auto *bar = help->findChild<RoundTitleBar *>(QStringLiteral("title_bar"));
        QVERIFY(bar);
        QCOMPARE(bar->geometry(), QRect(0, 0, petMode ? 1000 : 500, 50));
        QVERIFY(bar->findChildren<QLabel *>().first()->text() == QStringLiteral("分值说明"));
        const QString name = HelpSelector::sampleName();
        const QString explained = plain(help->findChild<QLabel *>(QStringLiteral("labelExplain")));
        if (petMode) {
            auto *card = help->findChild<PetItem *>();
            QVERIFY(card);
            const PetBean bean = card->petBean();
            QCOMPARE(bean.name, name);
            // In order: no real student, level 2, 10 of 30 points and 3 finished pets. The
            // explanation below has to quote these same numbers, with level 3 as the next one.
            QCOMPARE(QList<int>({bean.sid, bean.level, bean.curScore, bean.maxScore, bean.growCompleteCount,
                                 bean.growStatus, bean.petPoints}),
                     QList<int>({0, 2, 10, 30, 3, 0, 0}));
            // With an empty catalogue the card has no pet at all, so the pointer is tested before
            // its id is read.
            QCOMPARE(bean.pet ? bean.pet->id : 0, catalogue ? 102 : 0);
            QCOMPARE(card->size(), QSize(220, 270));
            QCOMPARE(explained,
                     QStringLiteral("本示例表示学生") + name +
                         QStringLiteral("当前领养的宠物等级为2级，升到下一级（3级）需要的积分总计为30分，") +
                         name +
                         QStringLiteral("目前在2级已获得10分，已养成宠物个数为3个。未领养或已养成状态时，仅显"
                                        "示当前宠物积分。"));
        } else {
            auto *tile = help->findChild<StudentItem *>();
            QVERIFY(tile);
            QCOMPARE(tile->student().empName, name);
            QCOMPARE(tile->badgeCount(), 10);
            QCOMPARE(tile->bonusPoints(), 100);
            // Centres the tile in the 500 wide content: half the width, 250, less half the tile.
            QCOMPARE(tile->pos(), QPoint(250 - tile->width() / 2, 90));
            QCOMPARE(explained, QStringLiteral("当前示例分值表示学生") + name +
                                    QStringLiteral("本学期获得小红花总分为100分，总个数为10枚"));
        }
        if (byTitleBar) {
            // The bar may hold buttons that are hidden. isVisibleTo(bar) asks only about the
            // button within the bar, and the last one that passes is clicked.
            QToolButton *close = nullptr;
            for (QToolButton *b : bar->findChildren<QToolButton *>()) {
                if (b->isVisibleTo(bar))
                    close = b;
            }
            QVERIFY(close);
            close->click();
        } else {
            clickOutside(help);
        }
        QTRY_VERIFY(help.isNull());
    }
};

// Widgets need an application object, which this macro creates before the tests run.
QTEST_MAIN(TestRosterOverlays)
#include "tst_rosteroverlays.moc"
