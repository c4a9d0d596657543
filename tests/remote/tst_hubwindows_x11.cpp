// Where the hub puts the windows the phone opens, on a real X screen: the countdown and the chart
// on the right edge, the team scores under them, the answer list left of them and the badge
// notices left of the list, none over another and all on the screen; full-screen mode tiles the
// shown windows side by side and restore brings them back. Screenshots are kept as build
// artefacts.
#include "foundation/scale.h"
#include "hubkit.h"
#include "quiz/groupresultwindow2.h"
#include "quiz/resultlistwindow.h"
#include "quiz/resultwindow.h"
#include "quiz/teststartwindow.h"
#include "remote/floatwindow.h"
#include "remote/phonewindowplacement.h"
#include "rewards/badgewindow.h"
#include "testenv.h"

#include "rawhttpclient.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

using namespace hubkit;

// Checks real window geometry by sending commands to a hub and reading the windows from its slots
// once the X server has exposed them. Positions are compared with the primary screen's available
// area, so the same tests hold for any screen size and origin. The environment is shared by the
// whole run, while init() and cleanup() give each test its own hub. placement() and the
// full-screen test compare rectangles and save screenshots; the last test uploads files over raw
// HTTP and looks for the resulting note among the top-level widgets.
class TestHubWindowsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // Comes after mEnv so that the hub is destroyed before the environment it uses.
    std::unique_ptr<MainWindow> mHub;

    // The teacher's screen where it stands on the desktop (right of a projector, in one run).
    QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    int anchorY() const { return mHub->floatWindow()->y(); }

    // Saves the whole primary screen as name and width, for example "hub_fullscreen_1920.png", so
    // runs at different screen widths do not overwrite each other's pictures.
    void screenshot(const QString &name)
    {
        QTest::qWait(1200); // the fade-ins end
        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        // mkpath() creates missing parent directories too and succeeds if the directory is already
        // there.
        QVERIFY(QDir().mkpath(dir));
        const QString path =
            dir +
            QStringLiteral("/%1_%2.png").arg(name).arg(QGuiApplication::primaryScreen()->geometry().width());
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(path));
        qInfo().noquote() << "screenshot in" << path;
    }

    // A null window gives false, so an unfilled slot fails the caller's QVERIFY before its
    // geometry is read.
    static bool exposed(QWidget *window) { return window && QTest::qWaitForWindowExposed(window, 15000); }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>();
        mEnv->setAppIni(QStringLiteral("version.ini"), QStringLiteral("upgrade/url"),
                        QStringLiteral("http://127.0.0.1:%1/appversion.htm").arg(freeTcpPort()));
        // Set from the real screen's full width before any hub exists, so that the windows are
        // created at the scale of this screen.
        setScaleRates(96, QGuiApplication::primaryScreen()->geometry().width());
        setRoster();
    }

    void init()
    {
        mHub = makeHub();
        QVERIFY(mHub->httpPort() > 0);
    }

    void cleanup() { mHub.reset(); }

    // Each shown window inside the available area and clear of the others.
    void checkApart(const QList<QWidget *> &windows)
    {
        // Qt Test does not run this slot by itself because it takes an argument. A failed check
        // marks the running test as failed but returns only from here, so the caller continues.
        // Each pair is compared once, with j starting after i.
        const QRect screen = area();
        for (int i = 0; i < windows.size(); ++i) {
            QVERIFY2(screen.contains(windows.at(i)->geometry()), windows.at(i)->metaObject()->className());
            for (int j = i + 1; j < windows.size(); ++j)
                QVERIFY2(!windows.at(i)->geometry().intersects(windows.at(j)->geometry()),
                         qPrintable(QStringLiteral("%1 %2").arg(windows.at(i)->metaObject()->className(),
                                                                windows.at(j)->metaObject()->className())));
        }
    }

    void placement()
    {
        QVERIFY(send(*mHub, QStringLiteral("/test_start?type=single_choice")));
        TestStartWindow *start = mHub->phoneWindows().testStartWindow();
        QVERIFY(exposed(start));
        // QRect::right() is the last column inside the rectangle, so equal values mean the window
        // ends exactly at the screen's edge.
        QCOMPARE(start->geometry().right(), area().right());

        QVERIFY(send(*mHub, QStringLiteral("/test_start?type=group_answer")));
        TestStartWindow *group = mHub->phoneWindows().groupStartWindow();
        QVERIFY(exposed(group));
        QCOMPARE(group->geometry().right(), area().right());

        QVERIFY(send(*mHub, groupInfo({{QStringLiteral("红队"), 12, 3},
                                       {QStringLiteral("蓝队"), 8, 0},
                                       {QStringLiteral("探索者小队"), 15, 2}})));
        GroupResultWindow2 *teams = mHub->phoneWindows().groupResultWindow();
        QVERIFY(exposed(teams));
        QCOMPARE(teams->geometry().right(), area().right());
        // The panel starts on the row right after the group window's last one, so the two touch
        // without overlapping.
        QCOMPARE(teams->y(), group->geometry().bottom() + 1);

        QVERIFY(send(*mHub, QStringLiteral("POST /badge/issue.htm badgeId=7&bonuspoint=1&count=2&origin=0&"
                                           "remark=&resId=3&studentIds=1,2,3&title=x")));
        BadgeWindow *badges = mHub->phoneWindows().badgeWindow();
        QVERIFY(exposed(badges));
        // The notices sit at a fixed offset from the top of the area, or higher where the screen
        // is too low for that.
        QCOMPARE(badges->y(), area().y() + std::min(PhoneWindowPlacement::kBadgeNoticeY,
                                                    area().height() - badges->height()));
        checkApart({group, teams, badges});
        screenshot(QStringLiteral("hub_start_teams_badges"));

        QVERIFY(send(*mHub,
                     iqaResult(QStringLiteral("single_choice"), QStringLiteral("B"),
                               {{1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {4, QStringLiteral("B")}},
                               QStringLiteral("result_distribution"), QStringLiteral("B"))));
        ResultWindow *result = mHub->phoneWindows().resultWindow();
        ResultListWindow *list = mHub->phoneWindows().resultListWindow();
        QVERIFY(exposed(result));
        QVERIFY(exposed(list));
        QCOMPARE(result->geometry().right(), area().right());
        // The list ends on the column just before the chart begins. The badge notices opened
        // earlier are still up and must stay clear of both.
        QCOMPARE(list->geometry().right() + 1, result->x());
        checkApart({result, list, badges});
        screenshot(QStringLiteral("hub_result_list"));
    }

    void fullScreenTilesTheShownWindows()
    {
        QVERIFY(send(*mHub,
                     iqaResult(QStringLiteral("true_false"), QStringLiteral("对"),
                               {{1, QStringLiteral("Y")}, {2, QStringLiteral("N")}, {3, QStringLiteral("Y")}},
                               QStringLiteral("result_distribution"), QStringLiteral("对"))));
        ResultWindow *result = mHub->phoneWindows().resultWindow();
        ResultListWindow *list = mHub->phoneWindows().resultListWindow();
        QVERIFY(exposed(result));
        QVERIFY(exposed(list));
        // Both rectangles are kept because the enlarged geometry is worked out from the original
        // sizes, and leaving the mode must bring back exactly these.
        const QRect resultBefore = result->geometry();
        const QRect listBefore = list->geometry();

        QVERIFY(send(*mHub, QStringLiteral("/set_fullscreen_mode?action=enter")));
        // With two windows shown, each gets half the width. The list takes the left half and the
        // chart the right, the same order they have in the normal layout.
        const int half = area().width() / 2;
        const QRect left(area().x(), area().y(), half, area().height());
        const QRect right(area().x() + half, area().y(), half, area().height());
        // While the animation runs, the geometry is somewhere between the two states, so nothing
        // is compared before both windows have stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!result->isAnimating() && !list->isAnimating(), 15000);
        QVERIFY(result->isMaximum());
        QVERIFY(list->isMaximum());
        QCOMPARE(list->geometry(), BaseWindow::maximizedGeometry(listBefore.size(), left));
        QCOMPARE(result->geometry(), BaseWindow::maximizedGeometry(resultBefore.size(), right));
        // Each fills its half as far as its shape allows.
        QVERIFY(list->geometry().width() == half || list->geometry().height() == area().height());
        QVERIFY(result->geometry().width() == half || result->geometry().height() == area().height());
        screenshot(QStringLiteral("hub_fullscreen"));

        QVERIFY(send(*mHub, QStringLiteral("/set_fullscreen_mode?action=exit")));
        // Waiting for isMaximum() to clear as well keeps the moment before the restore animation
        // starts from being taken for its end.
        QTRY_VERIFY_WITH_TIMEOUT(!result->isMaximum() && !result->isAnimating() && !list->isAnimating(),
                                 15000);
        QCOMPARE(result->geometry(), resultBefore);
        QCOMPARE(list->geometry(), listBefore);
    }

    // Phone uploads past the folders' quota: the oldest upload goes, and the teacher is told
    // its name in a note that shows names as they are, markup and all.
    void theTeacherSeesTheUploadsTheQuotaRemoved()
    {
        // Each upload carries 1000 bytes: two make 2000 and fit, the third would make 3000, so the
        // first has to go. The hub is already running at this point, so the test relies on the
        // setting being picked up after start-up.
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("phone/folder_quota_bytes"), 2500);
        const QByteArray boundary = "----PhoneBoundary";
        const auto upload = [&](const QByteArray &name) {
            // In the body each boundary is preceded by "--", and the last one is also followed by
            // "--" to end the form. The length header below is taken from the finished body in
            // bytes, as the name contains characters of several bytes.
            const QByteArray body = "--" + boundary +
                                    "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
                                    "\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                                    QByteArray(1000, 'u') + "\r\n--" + boundary + "--\r\n";
            return RawHttpClient::exchange(
                mHub->httpPort(),
                "POST /files/pdf HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                    "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        };
        // The phone in use pushes them (another device keeps only its share of the room).
        QVERIFY(send(*mHub, QStringLiteral("/heartbeat?type=active")));
        QVERIFY(upload("<b>第一课.pdf").startsWith("HTTP/1.1 200"));
        QVERIFY(upload("second.pdf").startsWith("HTTP/1.1 200"));
        QVERIFY(upload("third.pdf").startsWith("HTTP/1.1 200"));
        // Looks the label up afresh at each call, since the note does not exist at first. It gives
        // null while there is no visible note, which keeps the QTRY below polling.
        const auto note = []() -> QLabel * {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QLatin1String("uploadsRemovedToast") && top->isVisible())
                    return top->findChild<QLabel *>();
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(note(), 15000);
        QCOMPARE(note()->text(), QStringLiteral("手机上传空间已满，已删除较早的上传：\n<b>第一课.pdf"));
        // With QLabel's default automatic format, a text containing "<b>" could be rendered as
        // markup and the tag would vanish from the file name.
        QCOMPARE(note()->textFormat(), Qt::PlainText);
        screenshot(QStringLiteral("hub_uploads_removed"));
        // The environment outlives this test, so the tiny quota is removed with its file and does
        // not apply to a hub started later.
        QFile::remove(mEnv->appFile(QStringLiteral("server.ini")));
    }
};

QTEST_MAIN(TestHubWindowsX11)
#include "tst_hubwindows_x11.moc"
