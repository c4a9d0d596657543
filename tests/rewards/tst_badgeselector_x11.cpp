// Needs a real X server (run under xvfb-run): the badge picker as the window system shows it,
// with a reason menu open over a detail step, and its frequently used page with a checked tile.
// Both pictures are kept as build artefacts.
#include "badgefixture.h"

#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"

#include "foundation/datadir.h"
#include "foundation/mymenu.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "rewards/badgedetailselector.h"
#include "rewards/badgeitem.h"
#include "rewards/badgeselector.h"
#include "rewards/usedbadgeitem.h"
#include "screenshots.h"
#include "testwaits.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

BadgeItem *tileNamed(const BadgeSelector *picker, const QString &name)
{
    for (BadgeItem *tile : picker->findChildren<BadgeItem *>()) {
        if (tile->findChild<QLabel *>(QStringLiteral("badgeName"))->text() == name)
            return tile;
    }
    return nullptr;
}

QImage grabScreen(const QString &name)
{
    return Screenshots::shootScreen(QStringLiteral("badgeselector_") + name);
}

// Whether the colour is found within a few pixels of the point.
bool colourNear(const QImage &image, const QPoint &at, const QColor &colour)
{
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixelColor(p) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

class TestBadgeSelectorX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<BadgeFixture> mFix;
    std::unique_ptr<QWidget> mHost;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mFix = std::make_unique<BadgeFixture>();
        // Sizes follow the screen the test runs on, as in the program.
        initScaleRates();
        QVERIFY(mFix->login());
        QVERIFY(mFix->loadStandardBadges());
        QVERIFY(mFix->loadUsed(badgefixture::pointsStored()));
        PlatMgr::instance()->badges()->download_badge_images();
        const QString folder = DataDir::instance()->path + QStringLiteral("/badge/");
        for (const char *file : {"praise_listen.png", "praise_speak.png", "praise_help.png",
                                 "improve_homework.png", "improve_talk.png"})
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QLatin1String(file)), 15000);
        Student s;
        s.sid = 9001;
        s.empName = QStringLiteral("周欣怡");
        Student t;
        t.sid = 9002;
        t.empName = QStringLiteral("刘佳怡");
        StudentData::instance()->setStudents({s, t});
    }
    void cleanupTestCase()
    {
        mHost.reset();
        mFix.reset();
    }
    void init()
    {
        mHost = std::make_unique<QWidget>();
        mHost->setStyleSheet(QStringLiteral("background-color: #F5F5F5;"));
        mHost->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        mHost->show();
        QVERIFY(QTest::qWaitForWindowExposed(mHost.get(), kWindowWaitMs));
    }
    void cleanup() { mHost.reset(); }

    // The praise page with a detail step under the panel and the menu of a badge with five
    // reasons (a title over three lines) open.
    void reasonMenuOverDetailStep()
    {
        QPointer<BadgeSelector> picker =
            new BadgeSelector(FeatureServices::ofProgram(), QList<int>{9001, 9002}, mHost.get());
        picker->setGeometry(mHost->rect());
        picker->showAnimation();
        picker->onPositiveClicked();
        QTest::qWait(300);

        QTest::mouseClick(tileNamed(picker, QStringLiteral("积极发言")), Qt::LeftButton);
        QVERIFY(picker->reasonMenu());
        QPushButton *first = picker->reasonMenu()->findChildren<QPushButton *>().first();
        first->click();
        QTRY_VERIFY(!picker->reasonMenu());
        BadgeDetailSelector *step = mHost->findChild<BadgeDetailSelector *>();
        QVERIFY(step);
        step->onAddCount();

        QTest::qWait(100);
        const QImage stepShot = grabScreen(QStringLiteral("detail"));
        auto *issue = step->findChild<QPushButton *>(QStringLiteral("btnIssue"));
        QVERIFY(colourNear(stepShot, issue->mapToGlobal(QPoint(4, 4)), QColor(0x00, 0xBA, 0x7C)));
        // The step is as white as the panel above it.
        QVERIFY(colourNear(stepShot, step->mapToGlobal(QPoint(step->width() - 10, 10)), Qt::white));

        QTest::mouseClick(tileNamed(picker, QStringLiteral("五个理由")), Qt::LeftButton);
        MyMenu *menu = picker->reasonMenu();
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu, kWindowWaitMs));
        QTest::qWait(300);
        const QImage shot = grabScreen(QStringLiteral("menu"));

        // The checked praise tab in green and the menu's white bubble.
        auto *tab = picker->findChild<QPushButton *>(QStringLiteral("btnPositive"));
        QVERIFY(colourNear(shot, tab->mapToGlobal(QPoint(scaledInt(20), tab->height() / 2)),
                           QColor(0x00, 0xBA, 0x7C)));
        QVERIFY(
            colourNear(shot, menu->mapToGlobal(QPoint(menu->width() / 2, menu->height() / 2)), Qt::white));
        menu->close();
        delete picker;
    }

    // The frequently used page with a checked tile and its detail step.
    void frequentPage()
    {
        QPointer<BadgeSelector> picker =
            new BadgeSelector(FeatureServices::ofProgram(), QList<int>{9001}, mHost.get());
        picker->setGeometry(mHost->rect());
        picker->showAnimation();
        QTRY_COMPARE(picker->usedItems().size(), 4);
        QTest::mouseClick(picker->usedItems().at(2), Qt::LeftButton);
        QVERIFY(mHost->findChild<BadgeDetailSelector *>());
        QTest::qWait(300);
        const QImage shot = grabScreen(QStringLiteral("used"));
        auto *circle = picker->usedItems().at(0)->findChild<QLabel *>(QStringLiteral("labelPoints"));
        QVERIFY(colourNear(shot, circle->mapToGlobal(QPoint(circle->width() / 2, circle->height() - 6)),
                           QColor(0xFA, 0x4D, 0x4D)));
        delete picker;
    }
};

QTEST_MAIN(TestBadgeSelectorX11)
#include "tst_badgeselector_x11.moc"
