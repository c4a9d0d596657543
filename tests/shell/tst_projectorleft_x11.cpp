// Needs two monitors on one X desktop (CTest runs it on `xvfbtest.sh projector-left`: Xorg's dummy
// driver, a 1280 x 720 projector at 0,0 left of the laptop's 1920 x 1080 at 1280,0, the laptop
// primary). Every window the teacher opens stands on the laptop's screen, where its own rule puts
// it there: at the right edge, centred, or over the whole screen; none on the projector.
#include "panelrig.h"

#include "activities/screenboard.h"
#include "activities/votewindow.h"
#include "courseware/mycourseware.h"
#include "foundation/progressdialog.h"
#include "foundation/screenplacement.h"
#include "quiz/examlistwindow.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texaminationpaperlist.h"
#include "quiz/texamprocessor.h"
#include "quiz/texamstartwindow.h"
#include "quiz/tgroupresultwindow2.h"
#include "roster/studentmainwindow.h"
#include "screenshots.h"
#include "shell/rightedgeplacement.h"
#include "shell/tfloatwindow.h"
#include "shell/tmainwindow.h"
#include "shell/tstatuswindow.h"
#include "testwaits.h"

#include <QScreen>

namespace {

const char kStationAddr[] = "00:11:22:33:44:69";
const QRect kLaptop(1280, 0, 1920, 1080);

// Whether `w`'s middle stands on the middle of the laptop's screen (left to right), give or take
// a shadow's margin.
bool centredOnLaptop(const QWidget *w)
{
    return qAbs(w->frameGeometry().center().x() - kLaptop.center().x()) <= 40;
}

} // namespace

class TestProjectorLeftX11 : public QObject, public PanelRig
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), kLaptop);
        startOnScreen(kStationAddr);
        Screenshots::styleLabels();
        TMainWindow::setHideDelay(std::chrono::hours(1));
    }
    void cleanupTestCase() { endSession(); }

    // The panel, its handle and strip at the laptop's right edge.
    void panelAtTheLaptopsRightEdge()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        panel.floatWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.floatWindow(), kWindowWaitMs));
        QCOMPARE(panel.floatWindow()->geometry().right(), kLaptop.right());
        panel.onShow();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, kWindowWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(panel.geometry().right(), kLaptop.right(), kWindowWaitMs);
        QVERIFY(kLaptop.contains(panel.geometry()));
        QTRY_VERIFY_WITH_TIMEOUT(kLaptop.contains(panel.statusWindow()->geometry()), kWindowWaitMs);
    }

    // The windows of the features, each where its rule puts it on the laptop.
    void featureWindowsOnTheLaptop()
    {
        // The team scores near the right edge, and when folded only their arrow strip at the edge.
        QPointer<TGroupResultWindow2> teams = new TGroupResultWindow2;
        const auto closeTeams = qScopeGuard([teams] { delete teams.data(); });
        teams->show();
        teams->expand();
        QTRY_COMPARE_WITH_TIMEOUT(teams->pos(),
                                  RightEdgePlacement::teamPanel(teams->size(), ScreenPlacement::usableArea()),
                                  kWindowWaitMs);
        QVERIFY2(kLaptop.contains(teams->geometry()), "the team scores on the laptop");
        teams->collapse();
        QTRY_VERIFY2_WITH_TIMEOUT(teams->x() > kLaptop.right() - scaledInt(60),
                                  "only the arrow strip on the laptop", kWindowWaitMs);
        QVERIFY(teams->x() < kLaptop.right());

        // The paper list beside the panel's right edge.
        // (Each window on the heap: a session the fake platform calls invalid closes some.)
        QPointer<TExamProcessor> exams = new TExamProcessor(FeatureServices::ofProgram());
        const auto endExams = qScopeGuard([exams] { delete exams.data(); });
        exams->showPaperList(200);
        QVERIFY(exams->paperList());
        QVERIFY(QTest::qWaitForWindowExposed(exams->paperList(), kWindowWaitMs));
        QCOMPARE(exams->paperList()->geometry().right() + 1, kLaptop.right() + 1 - scaledInt(100));

        // The courseware browser, the same.
        QPointer<MyCourseWare> courseware = new MyCourseWare(FeatureServices::ofProgram());
        const auto closeCourseware = qScopeGuard([courseware] { delete courseware.data(); });
        courseware->show();
        QVERIFY(QTest::qWaitForWindowExposed(courseware, kWindowWaitMs));
        QCOMPARE(courseware->geometry().right() + 1, kLaptop.right() + 1 - scaledInt(100));

        // The vote, the class-test list and the roster in the middle.
        QPointer<VoteWindow> vote = new VoteWindow(FeatureServices::ofProgram());
        const auto closeVote = qScopeGuard([vote] { delete vote.data(); });
        vote->show();
        QPointer<ExamListWindow> list = new ExamListWindow(FeatureServices::ofProgram());
        const auto closeList = qScopeGuard([list] { delete list.data(); });
        list->show();
        QPointer<StudentMainWindow> roster =
            new StudentMainWindow(FeatureServices::ofProgram(), 0, QString(), {}, nullptr);
        const auto closeRoster = qScopeGuard([roster] { delete roster.data(); });
        roster->move(roster->homePosition());
        roster->show();
        for (QWidget *w : QList<QWidget *>{vote.data(), list.data(), roster.data()}) {
            QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
            QVERIFY2(kLaptop.contains(w->frameGeometry()), w->metaObject()->className());
            QVERIFY2(centredOnLaptop(w), w->metaObject()->className());
        }

        QTest::qWait(300);
        const QString shot = Screenshots::artefactPath(QStringLiteral("projectorleft"));
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(shot));
        qInfo().noquote() << "screenshot:" << shot;

        // The screen board over the laptop's screen.
        QPointer<ScreenBoard> board = new ScreenBoard;
        const auto closeBoard = qScopeGuard([board] { delete board.data(); });
        board->show();
        QVERIFY(QTest::qWaitForWindowExposed(board, kWindowWaitMs));
        QCOMPARE(board->geometry().topLeft(), kLaptop.topLeft());
        QCOMPARE(board->width(), kLaptop.width());
    }
};

QTEST_MAIN(TestProjectorLeftX11)
#include "tst_projectorleft_x11.moc"
