// The selector against the fake platform: points from the class's badge counts, and a photo
// reloaded once the photo downloader has stored it.
#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "decodedpicture.h"
#include "fakeplatform.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/scaledimage.h"
#include "foundation/studentdata.h"
#include "foundation/studentdatadownloader.h"
#include "roster/rosterrefreshflow.h"
#include "roster/studentitem.h"
#include "roster/studentselector.h"
#include "sampleschool.h"
#include "testenv.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString kCount = QStringLiteral("/student/badgecount.htm");

Student student(int sid, const QString &name)
{
    Student s;
    s.sid = sid;
    s.empName = name;
    return s;
}

// (badge count, points) of every card.
QList<QPair<int, int>> shownPoints(const StudentSelector &selector)
{
    QList<QPair<int, int>> out;
    for (const StudentItem *card : selector.items())
        out << qMakePair(card->badgeCount(), card->bonusPoints());
    return out;
}

qint64 photoKey(const StudentItem *card)
{
    return card->findChild<QLabel *>(QStringLiteral("studentImage"))->pixmap(Qt::ReturnByValue).cacheKey();
}

} // namespace

class TestStudentSelectorCloud : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    FakePlatform *mPlatform = nullptr;
    RosterRefreshFlow *mRefresh = nullptr;

    // The selector hears the counts as the roster passes them on.
    void passCountsTo(StudentSelector &selector)
    {
        connect(mRefresh, &RosterRefreshFlow::badge_counts_changed, &selector,
                &StudentSelector::showBadgeCounts);
    }

    int refreshCounts()
    {
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::get_badge_count_result);
        PlatMgr::instance()->badges()->get_badge_count(QStringLiteral("101"));
        return result.wait(15000) ? result.first().at(0).toInt() : -100;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
        mEnv = new TestEnv(0);
        mPlatform = new FakePlatform;
        QVERIFY(mPlatform->listen());
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
        PlatMgr *mgr = PlatMgr::instance();
        mgr->setReplyTimeout(10s);
        QVERIFY(logInSampleTeacher(mgr));
        mRefresh = new RosterRefreshFlow(FeatureServices::ofProgram(), this);
    }
    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
        delete mPlatform;
        delete mEnv;
    }
    void init()
    {
        mPlatform->clearFaults();
        // The platform's four students in another order, and one it has no counts for.
        StudentData::instance()->setStudents(
            {student(101003, QStringLiteral("周欣怡")), student(101099, QStringLiteral("新同学")),
             student(101001, QStringLiteral("刘佳怡")), student(101002, QStringLiteral("黄可馨")),
             student(101004, QStringLiteral("马一诺"))});
    }

    // Each record lands on the card of its student; a card without a record keeps its points.
    void pointsFromTheReply()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        passCountsTo(selector);
        selector.items().at(1)->setBonusPoints(5, 50);
        QCOMPARE(refreshCounts(), 0);
        QCOMPARE(shownPoints(selector),
                 (QList<QPair<int, int>>{{10, 20}, {5, 50}, {9, 14}, {12, 8}, {0, 0}}));
        QVERIFY(selector.items()
                    .at(0)
                    ->findChild<QLabel *>(QStringLiteral("labelBonusPoints"))
                    ->text()
                    .contains(QStringLiteral(">20分<")));

        // A selector built afterwards starts from the counts the client holds.
        StudentSelector later(FeatureServices::ofProgram(), {}, true);
        QCOMPARE(shownPoints(later), (QList<QPair<int, int>>{{10, 20}, {0, 0}, {9, 14}, {12, 8}, {0, 0}}));
    }

    // A failed reply keeps what the cards show, although the client has dropped its table.
    void failedReplyKeepsPoints_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("platform refuses") << 200 << QByteArray(R"({"code":3,"msg":"忙"})") << 0;
        QTest::newRow("server error page")
            << 500 << QByteArray("<html><body>Internal Server Error</body></html>") << 0;
        QTest::newRow("cut-off reply") << 200 << QByteArray(R"({"code":0,"datas":[{"sid":101003,)") << 0;
        QTest::newRow("time-out") << 200 << QByteArray() << -1;
    }
    void failedReplyKeepsPoints()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        passCountsTo(selector);
        QCOMPARE(refreshCounts(), 0);
        const QList<QPair<int, int>> before = shownPoints(selector);
        QCOMPARE(before.first(), qMakePair(10, 20));

        if (status != 200)
            mPlatform->setStatus(FakePlatform::Platform, kCount, status);
        if (!body.isEmpty())
            mPlatform->setBody(FakePlatform::Platform, kCount, body);
        if (delayMs)
            mPlatform->setDelay(FakePlatform::Platform, kCount, delayMs);
        PlatMgr::instance()->setReplyTimeout(delayMs ? 1s : 10s);
        const int code = refreshCounts();
        PlatMgr::instance()->setReplyTimeout(10s);
        QVERIFY(code != 0 && code != -100);
        QCOMPARE(shownPoints(selector), before);
    }

    // The photo downloader names the address of each photo it stored; the first card with that
    // address reloads its photo, the others keep their heads.
    void downloadedPhotoReloads()
    {
        QList<Student> roster = StudentData::instance()->students;
        roster[2].imgUrl =
            mPlatform->url(FakePlatform::Platform, QStringLiteral("/upload/badge/praise_listen.png"));
        roster[2].imageLastUpdateTime = QStringLiteral("2024-03-01 08:00:00");
        roster[3].imgUrl =
            mPlatform->url(FakePlatform::Platform, QStringLiteral("/upload/badge/missing.png"));
        roster[3].imageLastUpdateTime = QStringLiteral("2024-03-01 08:00:00");
        StudentData::instance()->setStudents(roster);
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        const qint64 headBefore = photoKey(selector.items().at(3));
        QVERIFY(!QFileInfo::exists(StudentData::imagePath(roster.at(2))));

        StudentDataDownloader downloader;
        QObject::connect(&downloader, &StudentDataDownloader::student_image_downloaded, &selector,
                         [&selector](const QString &url) {
                             for (StudentItem *card : selector.items()) {
                                 if (card->property("imgUrl").toString() == url) {
                                     card->updateStudentImage();
                                     break;
                                 }
                             }
                         });
        QSignalSpy stored(&downloader, &StudentDataDownloader::student_image_downloaded);
        downloader.downloadStudentImages(roster);
        QVERIFY(stored.wait(kSignalWaitMs));
        QCOMPARE(stored.first().at(0).toString(), roster.at(2).imgUrl);
        const QString photo = StudentData::imagePath(roster.at(2));
        QVERIFY(QFileInfo::exists(photo));
        // The card shows the photo once it is decoded, which a loaded machine may take a while for.
        QVERIFY(waitUntilDecoded(photo));
        QCOMPARE(photoKey(selector.items().at(2)),
                 PixmapCache::instance()->get(photo, QString())->cacheKey());
        QTRY_VERIFY(!downloader.isBusy());
        QCOMPARE(stored.count(), 1);
        QCOMPARE(photoKey(selector.items().at(3)), headBefore);
    }
};

QTEST_MAIN(TestStudentSelectorCloud)
#include "tst_studentselectorcloud.moc"
