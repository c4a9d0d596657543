// The roster window against the fake platform on a 1920 × 1080 screen: the badge data it asks
// for, its layout, minimising to the floating button and growing back, closing, maximising,
// logout and the delayed deletion, the award results it listens to, the picker mode, and the
// shell's hooks as the teacher panel calls them.
#include "foundation/scaledimage.h"
#include "rostercloud.h"

#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/badgeres.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "decodedpicture.h"
#include "foundation/floatactionbutton.h"
#include "foundation/pixmapcache.h"
#include "foundation/roundtitlebar.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "roster/rosterfeatures.h"
#include "roster/roundbottombar.h"
#include "roster/studentitem.h"
#include "roster/studentmainwindow.h"
#include "roster/studentselector.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/tmainwindow.h"
#include "testwaits.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace {

const QString kCounts = QStringLiteral("/student/badgecount.htm");
const QString kTeamPoints = QStringLiteral("/class/student/team/bonuspointlist.htm");
const QString kQuota = QStringLiteral("/badgeissue/limit.htm");
const QString kIssueResultLine = QStringLiteral("StudentMainWindow::onBadgeIssueResult code: 0");

// Where the panel would keep its floating badge button.
const QRect kFloatPlace(1700, 600, 100, 100);

// The minimise and restore pictures on their way.
QList<QWidget *> flights()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("rosterFlight") && w->isVisible())
            out << w;
    }
    return out;
}

// The last place of a widget, noted as it moves and kept after it is gone.
class PlaceTrail : public QObject
{
public:
    explicit PlaceTrail(QWidget *watched) : mWatched(watched)
    {
        last = watched->geometry();
        watched->installEventFilter(this);
    }
    QRect last;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == mWatched && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            last = mWatched->geometry();
        return false;
    }

private:
    QWidget *mWatched;
};

bool waitForLanding()
{
    QElapsedTimer clock;
    clock.start();
    while (!flights().isEmpty() && clock.elapsed() < 10000)
        QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return flights().isEmpty();
}

// Runs the deletions a window asked for.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Window, panel, title bar, grid, line and bottom bar.
QList<QRect> layout(StudentMainWindow *w)
{
    QWidget *panel = w->panel();
    return {w->geometry(),
            panel->geometry(),
            panel->findChild<QWidget *>(QStringLiteral("title_bar"))->geometry(),
            w->studentSelector()->geometry(),
            panel->findChild<QWidget *>(QStringLiteral("hline"))->geometry(),
            panel->findChild<QWidget *>(QStringLiteral("bottom_bar"))->geometry()};
}

RoundTitleBar *titleBar(StudentMainWindow *w)
{
    return w->panel()->findChild<RoundTitleBar *>(QStringLiteral("title_bar"));
}

RoundBottomBar *bottomBar(StudentMainWindow *w)
{
    return w->panel()->findChild<RoundBottomBar *>(QStringLiteral("bottom_bar"));
}

// The title bar's close button is the one without a name.
QToolButton *closeButton(StudentMainWindow *w)
{
    for (QToolButton *b : titleBar(w)->findChildren<QToolButton *>()) {
        if (b->objectName().isEmpty())
            return b;
    }
    return nullptr;
}

QString awardText(StudentMainWindow *w)
{
    return bottomBar(w)->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"))->text();
}

void clickCard(StudentMainWindow *w, int position)
{
    StudentItem *card = w->studentSelector()->items().at(position);
    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
}

QList<int> sids(const QList<Student> &students)
{
    QList<int> out;
    for (const Student &s : students)
        out << s.sid;
    return out;
}

qint64 photoKey(const StudentItem *card)
{
    return card->findChild<QLabel *>(QStringLiteral("studentImage"))->pixmap(Qt::ReturnByValue).cacheKey();
}

} // namespace

class TestStudentMainWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;
    std::unique_ptr<QWidget> mFloat;
    QList<QPointer<QWidget>> mWindows;

    // A roster in badge mode, placed and shown as the panel does, the button hidden.
    StudentMainWindow *openRoster()
    {
        auto *w = new StudentMainWindow(FeatureServices::ofProgram(), 0, QString(), {}, mFloat.get());
        mWindows << w;
        w->move(w->homePosition());
        w->show();
        mFloat->hide();
        return w;
    }

    // The badge-data requests the platform received, "name?values", in the order it received
    // them.
    QStringList badgeDataRequests() const
    {
        QStringList out;
        for (const FakePlatform::Request &r : mCloud->platform().requests()) {
            if (r.path == kCounts)
                out << QStringLiteral("counts?groupId=%1&type=%2").arg(r.value("groupId"), r.value("type"));
            else if (r.path == kTeamPoints)
                out << QStringLiteral("teams?groupId=%1&day=%2&lesson=%3")
                           .arg(r.value("groupId"), r.value("day"), r.value("lesson"));
            else if (r.path == kQuota)
                out << QStringLiteral("quota?groupId=%1").arg(r.value("groupId"));
        }
        return out;
    }
    // The same requests in the order the client sent them, by the address it logs as it sends
    // each. The platform may receive them in another order: the client opens a connection for
    // each request that finds none free, and the connections race.
    QStringList badgeDataSent(const LogCapture &log) const
    {
        QStringList out;
        for (const QString &line : log.lines()) {
            const QString address = line.section(QLatin1Char('?'), 0, 0);
            if (address == mCloud->platform().url(FakePlatform::Platform, kCounts))
                out << QStringLiteral("counts");
            else if (address == mCloud->platform().url(FakePlatform::Platform, kTeamPoints))
                out << QStringLiteral("teams");
            else if (address == mCloud->platform().url(FakePlatform::Platform, kQuota))
                out << QStringLiteral("quota");
        }
        return out;
    }
    static QStringList expectedBadgeData()
    {
        return {QStringLiteral("counts?groupId=101&type=6"),
                QStringLiteral("teams?groupId=101&day=%1&lesson=%2")
                    .arg(PlatMgr::instance()->timetable()->today().toString(QStringLiteral("yyyy-MM-dd")))
                    .arg(PlatMgr::instance()->timetable()->current_lesson()),
                QStringLiteral("quota?groupId=9")};
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    bool waitForBadgeData(int rounds)
    {
        QElapsedTimer clock;
        clock.start();
        while (badgeDataRequests().size() < 3 * rounds && clock.elapsed() < 15000)
            QTest::qWait(20);
        return badgeDataRequests().size() == 3 * rounds;
    }

    // An award of one badge through the platform, and its result.
    bool award()
    {
        Badge badge;
        badge.id = 11;
        BadgeRes reason;
        reason.id = 21;
        reason.bonuspoint = 2;
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        PlatMgr::instance()->badges()->badge_issue(QStringLiteral("101001"), badge, reason, 1, -1, 1, QString());
        return result.wait(15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mCloud = std::make_unique<RosterCloud>();
        QCOMPARE(Settings::instance()->screenWidth(), 1920);
        QCOMPARE(Settings::instance()->usableScreenHeight(), 1040);
    }
    void init()
    {
        QVERIFY(mCloud->login(false));
        Settings::instance()->setOnlyBadge(false);
        mCloud->platform().clearRequests();
        mFloat = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        mFloat->setGeometry(kFloatPlace);
        mFloat->show();
    }
    void cleanup()
    {
        QVERIFY(waitForLanding());
        for (const QPointer<QWidget> &w : qAsConst(mWindows))
            delete w.data();
        mWindows.clear();
        settle();
        mFloat.reset();
        FeatureRegistry::instance()->clear();
    }
    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
        mCloud.reset();
    }

    // Opening asks for the class's badge counts, its team points of today's lesson and the
    // school's quota, in that order; every restore asks again.
    void openingAndRestoringAskForBadgeData()
    {
        LogCapture log;
        const QStringList order{"counts", "teams", "quota"};
        StudentMainWindow *w = openRoster();
        QVERIFY(waitForBadgeData(1));
        QCOMPARE(badgeDataSent(log), order);
        QCOMPARE(sorted(badgeDataRequests()), sorted(expectedBadgeData()));

        w->onMiniClicked();
        QVERIFY(waitForLanding());
        QTest::qWait(100);
        QCOMPARE(badgeDataRequests().size(), 3);
        w->onMaxiClicked();
        QVERIFY(waitForBadgeData(2));
        QCOMPARE(badgeDataSent(log), order + order);
        QCOMPARE(sorted(badgeDataRequests().mid(3)), sorted(expectedBadgeData()));

        // After a close too.
        w->onCloseClicked();
        w->onMaxiClicked();
        QVERIFY(waitForBadgeData(3));
        QCOMPARE(badgeDataSent(log), order + order + order);
        QCOMPARE(sorted(badgeDataRequests().mid(6)), sorted(expectedBadgeData()));
    }

    // On a screen lower than the window (1366 x 768: 728 usable for a window 820 high) its title
    // bar and buttons stay on the screen: it is placed at the top, never above it.
    // On a screen lower or narrower than the design's 1380 × 820 window (1366 x 768, 1920 x 1080
    // at 150 %) the window is made smaller to the usable screen, at its top, the bottom bar whole
    // at the bottom and the views shorter (they scroll); restored from maximised, the same.
    void homeFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("window");
        QTest::newRow("1920x1080: the design") << QSize(1920, 1080) << QRect(270, 170, 1380, 820);
        QTest::newRow("1366x768: lower") << QSize(1366, 768) << QRect(0, 0, 1366, 728);
        QTest::newRow("1280x720: lower and narrower") << QSize(1280, 720) << QRect(0, 0, 1280, 680);
        QTest::newRow("1440x900: the design at the top") << QSize(1440, 900) << QRect(30, 0, 1380, 820);
    }
    void homeFitsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, window);
        Settings::instance()->setScreenSize(screen.width(), screen.height());
        const auto restore = qScopeGuard([] { Settings::instance()->setScreenSize(1920, 1080); });
        StudentMainWindow *w = openRoster();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        const auto check = [&] {
            QCOMPARE(w->geometry(), window);
            const QList<QRect> parts = layout(w);
            const QRect panel = parts.at(1);
            QCOMPARE(panel, window.adjusted(10, 10, -10, -10).translated(-window.topLeft()));
            QCOMPARE(parts.at(2), QRect(0, 0, panel.width(), 50));
            QCOMPARE(parts.at(3), QRect(0, 50, panel.width(), panel.height() - 140));
            QCOMPARE(parts.at(5), QRect(0, panel.height() - 90, panel.width(), 90));
        };
        check();
        titleBar(w)->findChild<QToolButton *>(QStringLiteral("btnMaxi"))->click();
        QVERIFY(titleBar(w)->isMaximum());
        QCOMPARE(w->height(), screen.height() - 40 + 20);
        titleBar(w)->findChild<QToolButton *>(QStringLiteral("btnMaxi"))->click();
        check();
    }

    // The panel's numbers: a 1360 × 800 panel in a window 20 larger, centred 50 above the
    // usable bottom; maximised, the usable screen from (-10, -10); restored, back home.
    void layoutOnTheScreen()
    {
        StudentMainWindow *w = openRoster();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        const QList<QRect> home{QRect(270, 170, 1380, 820), QRect(10, 10, 1360, 800),
                                QRect(0, 0, 1360, 50),      QRect(0, 50, 1360, 660),
                                QRect(0, 709, 1360, 1),     QRect(0, 710, 1360, 90)};
        QCOMPARE(layout(w), home);
        QCOMPARE(w->homePosition(), QPoint(270, 170));
        QCOMPARE(titleBar(w)->findChild<QWidget *>(QStringLiteral("btnMaxi"))->isVisibleTo(w), true);

        // Dragged away first: restoring brings it home all the same.
        w->move(40, 30);
        titleBar(w)->findChild<QToolButton *>(QStringLiteral("btnMaxi"))->click();
        QVERIFY(titleBar(w)->isMaximum());
        QCOMPARE(layout(w),
                 (QList<QRect>{QRect(-10, -10, 1940, 1060), QRect(10, 10, 1920, 1040), QRect(0, 0, 1920, 50),
                               QRect(0, 50, 1920, 900), QRect(0, 949, 1920, 1), QRect(0, 950, 1920, 90)}));
        // The bottom bar's panels follow it.
        QCOMPARE(bottomBar(w)->findChild<QWidget *>(QStringLiteral("toolBar"))->width(), 1920);

        titleBar(w)->findChild<QToolButton *>(QStringLiteral("btnMaxi"))->click();
        QVERIFY(!titleBar(w)->isMaximum());
        QCOMPARE(layout(w), home);
        QCOMPARE(bottomBar(w)->findChild<QWidget *>(QStringLiteral("toolBar"))->width(), 1360);
    }

    // The titles and the title-bar buttons of the two modes.
    void titles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("badge roster")
            << 0 << QStringLiteral("小红花(本学期颁发)") << QStringList{"btnHelp", "btnMini", "btnMaxi"};
        QTest::newRow("picker") << 1 << QStringLiteral("添加候选人") << QStringList();
    }
    void titles()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        auto *w = new StudentMainWindow(FeatureServices::ofProgram(), mode, QStringLiteral("添加候选人"), {},
                                        mode == 0 ? mFloat.get() : nullptr);
        mWindows << w;
        QList<QLabel *> labels = titleBar(w)->findChildren<QLabel *>();
        QStringList texts;
        for (QLabel *label : labels)
            texts << label->text();
        QVERIFY2(texts.contains(title), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(QStringLiteral("三年级一班 (40名学生)")), qPrintable(texts.join('|')));
        QStringList shown;
        for (const char *name : {"btnHelp", "btnMini", "btnMaxi"}) {
            if (titleBar(w)->findChild<QWidget *>(QLatin1String(name))->isVisibleTo(titleBar(w)))
                shown << QLatin1String(name);
        }
        QCOMPARE(shown, buttons);
        QVERIFY(closeButton(w)->isVisibleTo(titleBar(w)));
        QCOMPARE(titleBar(w)->isDraggable(), true);
    }

    // Every way the badge roster leaves the screen keeps the object and stops the award results;
    // all but a plain close fly it into the floating button. Restoring grows it back out of the
    // button, with the results and a fresh filter.
    void hidingAndRestoring_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("onlyBadge");
        QTest::addColumn<bool>("minimised");
        QTest::newRow("close") << "close" << false << false;
        QTest::newRow("close in badge-only mode") << "close" << true << true;
        QTest::newRow("title bar minimise") << "btnMini" << false << true;
        QTest::newRow("bottom bar minimise") << "btnMinimize" << false << true;
    }
    void hidingAndRestoring()
    {
        QFETCH(QString, how);
        QFETCH(bool, onlyBadge);
        QFETCH(bool, minimised);
        Settings::instance()->setOnlyBadge(onlyBadge);
        StudentMainWindow *w = openRoster();
        QPointer<StudentMainWindow> guard(w);
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        QSignalSpy closeTopList(w, &StudentMainWindow::close_top_list);
        // A filter on: hiding resets it.
        w->studentSelector()->findChild<QPushButton *>(QStringLiteral("btnMale"))->click();
        QVERIFY(w->studentSelector()->visiblePositions().size() < 40);
        const QRect home = w->geometry();

        if (how == QLatin1String("close"))
            closeButton(w)->click();
        else if (how == QLatin1String("btnMini"))
            titleBar(w)->findChild<QToolButton *>(how)->click();
        else
            bottomBar(w)->findChild<QToolButton *>(how)->click();

        QVERIFY(!w->isVisible());
        QVERIFY(!w->receivesAwardResults());
        QCOMPARE(closeTopList.count(), 1);
        QCOMPARE(mFloat->isVisible(), minimised);
        QCOMPARE(flights().size(), minimised ? 1 : 0);
        if (minimised) {
            // From the roster to the button.
            const PlaceTrail flight(flights().first());
            QCOMPARE(flight.last, home);
            QTRY_COMPARE_WITH_TIMEOUT(flight.last, kFloatPlace, 5000);
        }
        QVERIFY(waitForLanding());
        QCOMPARE(mFloat->isVisible(), minimised);
        QCOMPARE(w->studentSelector()->visiblePositions().size(), 40);
        settle();
        QVERIFY(guard);

        w->onMaxiClicked();
        QVERIFY(w->receivesAwardResults());
        QVERIFY(!mFloat->isVisible());
        QCOMPARE(flights().size(), 1);
        const PlaceTrail flight(flights().first());
        QCOMPARE(flight.last, kFloatPlace);
        QVERIFY(!w->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 5000);
        QCOMPARE(flight.last, home);
        QCOMPARE(w->geometry(), home);
        QVERIFY(waitForLanding());
    }

    // Logout and the panel's delayed deletion both close the roster and delete it; in
    // badge-only mode the floating button comes back.
    void logoutAndDelayedDeletion_data()
    {
        QTest::addColumn<bool>("logout");
        QTest::addColumn<bool>("onlyBadge");
        QTest::addColumn<bool>("minimisedFirst");
        QTest::newRow("logout") << true << false << false;
        QTest::newRow("logout, badge-only") << true << true << false;
        QTest::newRow("logout while minimised, badge-only") << true << true << true;
        QTest::newRow("delayed deletion") << false << false << false;
        QTest::newRow("delayed deletion, badge-only") << false << true << false;
    }
    void logoutAndDelayedDeletion()
    {
        QFETCH(bool, logout);
        QFETCH(bool, onlyBadge);
        QFETCH(bool, minimisedFirst);
        RosterFeatures::install(*FeatureRegistry::instance());
        Settings::instance()->setOnlyBadge(onlyBadge);
        PlatMgr *mgr = PlatMgr::instance();
        QSignalSpy counts(mgr->badges(), &BadgeApi::get_badge_count_result);
        QSignalSpy teams(mgr->classes(), &ClassDataApi::get_team_compete_result);
        QSignalSpy quota(mgr->badges(), &BadgeApi::get_badge_limit_result);
        // Opened as the panel opens it, so that the roster feature keeps it.
        QPointer<StudentMainWindow> w = qobject_cast<StudentMainWindow *>(
            featureInterface<PanelRoster>()->open(FeatureServices::ofProgram(), mFloat.get()));
        QVERIFY(w);
        mWindows << w.data();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        // A request still under way at the logout would come back refused and log out again.
        QTRY_VERIFY_WITH_TIMEOUT(!counts.isEmpty() && !teams.isEmpty() && !quota.isEmpty(), 15000);
        if (minimisedFirst) {
            w->onMiniClicked();
            QVERIFY(waitForLanding());
        }
        if (logout)
            PlatMgr::instance()->logout();
        else
            featureInterface<PanelRoster>()->drop();
        // Closed at once (if not deleted already), deleted as soon as the event loop runs.
        if (w)
            QVERIFY(!w->isVisible());
        settle();
        QVERIFY(!w);
        QCOMPARE(mFloat->isVisible(), onlyBadge);
    }

    // However often the panel restores the roster, each award result arrives once; none while
    // it is minimised.
    void awardResultsArriveOnce()
    {
        LogCapture log;
        StudentMainWindow *w = openRoster();
        QVERIFY(award());
        QTRY_COMPARE(log.count(kIssueResultLine), 1);

        w->onMaxiClicked();
        QVERIFY(waitForLanding());
        w->onMaxiClicked();
        QVERIFY(waitForLanding());
        QVERIFY(award());
        QTest::qWait(50);
        QCOMPARE(log.count(kIssueResultLine), 2);

        w->onMiniClicked();
        QVERIFY(waitForLanding());
        QVERIFY(award());
        QTest::qWait(50);
        QCOMPARE(log.count(kIssueResultLine), 2);

        w->onMaxiClicked();
        w->onMaxiClicked();
        QVERIFY(waitForLanding());
        QVERIFY(award());
        QTest::qWait(50);
        QCOMPARE(log.count(kIssueResultLine), 3);
    }

    // In the roster, "多选" starts counting at 0, taps and "全选" count, "取消" ends it; the award
    // button hands the selection on.
    void multipleSelectionInTheRoster()
    {
        LogCapture log;
        StudentMainWindow *w = openRoster();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        RoundBottomBar *bar = bottomBar(w);
        auto *issue = bar->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
        bar->findChild<QToolButton *>(QStringLiteral("btnMultiSelect"))->click();
        QVERIFY(w->studentSelector()->multiSelectMode());
        QCOMPARE(awardText(w), QStringLiteral("颁发小红花(0)"));
        QVERIFY(!issue->isEnabled());
        for (int p : {4, 0, 9})
            clickCard(w, p);
        QCOMPARE(awardText(w), QStringLiteral("颁发小红花(3)"));
        QVERIFY(issue->isEnabled());
        issue->click();
        QVERIFY(log.contains(QStringLiteral("StudentMainWindow::onWillBadgeToStudents count: 3")));

        auto *all = bar->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"));
        all->click();
        QCOMPARE(awardText(w), QStringLiteral("颁发小红花(40)"));
        clickCard(w, 4);
        QVERIFY(!all->isChecked());
        clickCard(w, 4);
        QVERIFY(all->isChecked());

        bar->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        QVERIFY(!w->studentSelector()->multiSelectMode());
        QVERIFY(w->studentSelector()->selectedPositions().isEmpty());
        QVERIFY(bar->findChild<QWidget *>(QStringLiteral("toolBar"))->isVisible());
    }

    // The picker counts the candidates it was given at once, takes up to six, and hands the
    // students back in the order they were chosen; it asks the platform for nothing.
    void pickerConfirms()
    {
        const QList<Student> roster = StudentData::instance()->students;
        auto *w = new StudentMainWindow(FeatureServices::ofProgram(), 1, QStringLiteral("添加候选人"),
                                        {roster.at(7), roster.at(3)}, nullptr);
        QPointer<StudentMainWindow> guard(w);
        mWindows << w;
        QList<QList<Student>> chosen;
        connect(w, &StudentMainWindow::students_selected, this, [&chosen](QList<Student> s) { chosen << s; });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        QVERIFY(!w->receivesAwardResults());
        QCOMPARE(awardText(w), QStringLiteral("确定选择(2)"));
        QVERIFY(bottomBar(w)->findChild<QWidget *>(QStringLiteral("toolBar")) == nullptr);

        for (int p : {10, 1, 20, 30})
            clickCard(w, p);
        QCOMPARE(awardText(w), QStringLiteral("确定选择(6)"));
        // The seventh is refused.
        clickCard(w, 35);
        QCOMPARE(awardText(w), QStringLiteral("确定选择(6)"));
        QVERIFY(!w->studentSelector()->items().at(35)->isChecked());
        // One taken back makes room.
        clickCard(w, 20);
        clickCard(w, 35);
        QCOMPARE(awardText(w), QStringLiteral("确定选择(6)"));

        bottomBar(w)->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"))->click();
        QCOMPARE(chosen.size(), 1);
        const QList<Student> students = chosen.first();
        QCOMPARE(sids(students), (QList<int>{roster.at(3).sid, roster.at(7).sid, roster.at(10).sid,
                                             roster.at(1).sid, roster.at(30).sid, roster.at(35).sid}));
        QCOMPARE(students.at(2).empName, roster.at(10).empName);
        settle();
        QVERIFY(!guard);
        QCOMPARE(mCloud->platform().count(FakePlatform::Platform, kCounts), 0);
    }

    void pickerLeftWithoutChoosing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("close") << false;
    }
    void pickerLeftWithoutChoosing()
    {
        QFETCH(bool, cancel);
        const QList<Student> roster = StudentData::instance()->students;
        auto *w = new StudentMainWindow(FeatureServices::ofProgram(), 1, QStringLiteral("添加候选人"),
                                        {roster.at(2)}, nullptr);
        QPointer<StudentMainWindow> guard(w);
        mWindows << w;
        int chosen = 0;
        connect(w, &StudentMainWindow::students_selected, this, [&chosen] { ++chosen; });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        clickCard(w, 5);
        if (cancel)
            bottomBar(w)->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        else
            closeButton(w)->click();
        settle();
        QVERIFY(!guard);
        QCOMPARE(chosen, 0);
    }

    // The roster as the teacher panel reaches it: the badge button opens the roster
    // and brings it back, the button shows when badge-only mode comes on only while the roster
    // is away, a downloaded photo reaches the first tile that shows it, and new teams drop the
    // roster.
    void panelThroughTheHooks()
    {
        QList<Student> roster = StudentData::instance()->students;
        const QList<Student> original = roster;
        const QString url = QStringLiteral("http://127.0.0.1:9/photo/shared.png");
        for (int p : {2, 3}) {
            roster[p].imgUrl = url;
            roster[p].imageLastUpdateTime = QStringLiteral("2024-03-01 08:00:00");
        }
        StudentData::instance()->setStudents(roster);
        RosterFeatures::install(*FeatureRegistry::instance());
        TMainWindow panel(FeatureServices::ofProgram());
        FloatActionButton *button = panel.badgeFloatButton();
        QVERIFY(button);
        button->show();

        panel.onBadgeFloatClicked();
        QPointer<StudentMainWindow> w = qobject_cast<StudentMainWindow *>(panel.rosterWindow());
        QVERIFY(w);
        mWindows << w.data();
        QCOMPARE(w->mode(), 0);
        QVERIFY(w->isVisible());
        QCOMPARE(w->pos(), QPoint(270, 170));
        QVERIFY(!button->isVisible());
        QVERIFY(featureInterface<PanelRoster>()->visible());
        panel.onOnlyBadgeChanged(true);
        QVERIFY(!button->isVisible());

        // The roster minimises into the panel's button; the button brings the same roster back.
        w->onMiniClicked();
        QVERIFY(waitForLanding());
        QVERIFY(button->isVisible());
        QVERIFY(!featureInterface<PanelRoster>()->visible());
        panel.onOnlyBadgeChanged(false);
        QVERIFY(!button->isVisible());
        panel.onOnlyBadgeChanged(true);
        QVERIFY(button->isVisible());
        panel.onBadgeFloatClicked();
        QCOMPARE(panel.rosterWindow(), w.data());
        QVERIFY(!button->isVisible());
        QVERIFY(waitForLanding());
        QVERIFY(w->isVisible());

        // A photo stored for the address: the first tile with it reloads, the second keeps its
        // head.
        const QString photo = StudentData::imagePath(roster.at(2));
        QVERIFY(QDir().mkpath(QFileInfo(photo).path()));
        QImage picture(60, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(photo, "PNG"));
        const qint64 second = photoKey(w->studentSelector()->items().at(3));
        panel.onStudentImageDownloaded(url);
        QVERIFY(waitUntilDecoded(photo));
        QCOMPARE(photoKey(w->studentSelector()->items().at(2)),
                 PixmapCache::instance()->get(photo, QString())->cacheKey());
        QCOMPARE(photoKey(w->studentSelector()->items().at(3)), second);

        // A new team list drops the kept roster; in badge-only mode the button shows again.
        Settings::instance()->setOnlyBadge(true);
        Q_EMIT PlatMgr::instance()->classes()->get_team_result(0, QString());
        QVERIFY(!panel.rosterWindow());
        settle();
        QVERIFY(!w);
        QVERIFY(button->isVisible());
        // The next press builds a new one.
        panel.onBadgeFloatClicked();
        QVERIFY(panel.rosterWindow());
        QVERIFY(panel.rosterWindow() != nullptr && panel.rosterWindow()->isVisible());
        StudentData::instance()->setStudents(original);
    }

    // Without the roster the panel's button opens nothing and says so.
    void panelWithoutHooks()
    {
        LogCapture log;
        TMainWindow panel(FeatureServices::ofProgram());
        panel.onBadgeFloatClicked();
        QVERIFY(!panel.rosterWindow());
        QVERIFY(log.contains(QStringLiteral("badge roster not available")));
    }
};

QTEST_MAIN(TestStudentMainWindow)
#include "tst_studentmainwindow.moc"
