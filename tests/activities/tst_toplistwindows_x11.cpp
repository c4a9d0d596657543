// Needs a real X server (run under xvfb-run): the leaderboard's three boards at the screen's own
// scale, filled from the fake platform, kept as build artefacts named after the screen width.
#include "../roster/rostercloud.h"
#include "activities/toplistitem.h"
#include "activities/toplistwindow.h"
#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "screenshots.h"
#include "testwaits.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace {

// Ceiling of the wait for a board's answer from the platform on loopback.
constexpr int kLoadedAnswerMs = 60000;

// Whether a label's ink fits inside it at its font.
bool toplistTextFits(const QLabel *label)
{
    return label->textFormat() == Qt::RichText || Screenshots::inkFits(label);
}

} // namespace

class TestTopListWindowsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

    void show(int board, const QString &name)
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // As the roster passes it: its own design height less 20, kept on the screen.
        const int height = qMin(scaledInt(800), screen.height() - scaledInt(40)) - 20;
        QSignalSpy badge(PlatMgr::instance()->badges(), &BadgeApi::get_badge_count_result1);
        QSignalSpy progress(PlatMgr::instance()->badges(), &BadgeApi::get_progress_rank_result);
        QPointer<TopListWindow> w = new TopListWindow(FeatureServices::ofProgram(), board, height, nullptr);
        w->move(screen.x() + 20, screen.y() + 10);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        // The answer may come while the window is being shown, before a wait for a next one began.
        QSignalSpy &answer = board == 1 ? progress : badge;
        QTRY_VERIFY_WITH_TIMEOUT(!answer.isEmpty(), kLoadedAnswerMs);
        QCOMPARE(answer.first().at(0).toInt(), 0);
        const QList<TopListItem *> rows = w->findChildren<TopListItem *>();
        QVERIFY(!rows.isEmpty());
        for (const TopListItem *row : rows) {
            for (const QLabel *label : row->findChildren<QLabel *>())
                QVERIFY2(toplistTextFits(label),
                         qPrintable(label->objectName() + QLatin1Char(' ') + label->text()));
        }
        QVERIFY(w->geometry().bottom() <= screen.bottom());
        Screenshots::shootFrame(w, name);
        delete w.data();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mCloud = std::make_unique<RosterCloud>();
        initScaleRates();
        QVERIFY(mCloud->login(false));
        // A loaded machine may take long for an answer on loopback while a window is shown: the
        // boards are shown with the platform's answer, not with a time-out.
        PlatMgr::instance()->setReplyTimeout(std::chrono::milliseconds(kLoadedAnswerMs));
        QSignalSpy list(PlatMgr::instance()->badges(), &BadgeApi::get_badge_list_result);
        PlatMgr::instance()->badges()->get_badge_list(QStringLiteral("101"));
        QVERIFY(list.wait(kSignalWaitMs));
        QSignalSpy teams(PlatMgr::instance()->classes(), &ClassDataApi::get_team_result);
        PlatMgr::instance()->classes()->get_team(QStringLiteral("101"), 0);
        QVERIFY(teams.wait(kSignalWaitMs));

        // Twelve students with a tie for third, so that two rows wear the bronze medal.
        mCloud->platform().route(
            FakePlatform::Platform, QStringLiteral("/student/badgecount.htm"),
            [](const FakePlatform::Request &) {
                const int points[] = {31, 24, 18, 18, 15, 12, 9, 7, 5, 3, 0, -2};
                QJsonArray datas;
                const QList<Student> students = StudentData::instance()->students;
                for (int i = 0; i < 12 && i < students.size(); ++i) {
                    const int p = points[i];
                    datas.append(QJsonObject{{"sid", students.at(i * 3 % students.size()).sid},
                                             {"empName", students.at(i * 3 % students.size()).empName},
                                             {"badgeCount", 6 + i % 3},
                                             {"positiveBadgeCount", 5 + i % 3},
                                             {"negativeBadgeCount", 1},
                                             {"bonusPoints", p},
                                             {"positivepoints", p + 3},
                                             {"negativepoints", -3},
                                             {"badge", QJsonObject{{"semesterCount", 6}}}});
                }
                return FakePlatform::Reply::json({{"code", 0}, {"msg", ""}, {"datas", datas}});
            },
            true);
    }

    void cleanupTestCase() { mCloud.reset(); }

    void studentBoard() { show(0, QStringLiteral("toplist_students")); }
    void progressBoard() { show(1, QStringLiteral("toplist_progress")); }
    void teamBoard() { show(2, QStringLiteral("toplist_teams")); }
};

QTEST_MAIN(TestTopListWindowsX11)
#include "tst_toplistwindows_x11.moc"
