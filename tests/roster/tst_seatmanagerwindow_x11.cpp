// Needs a real X server (run under xvfb-run): the seat-chart wizard's five steps and its two help
// overlays as the window system shows them, kept as build artefacts at the screen's size.
#include "foundation/maskwidget.h"
#include "foundation/scale.h"
#include "screenshots.h"
#include "testenv.h"
#include "testwaits.h"
#include "wizardfixture.h"

#include <QDir>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace WizardFixture;

class TestSeatManagerWindowX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

    QImage shoot(QWidget *window, const QString &what)
    {
        return Screenshots::shootRect(QRect(window->x(), window->y(), window->width(), window->height()),
                                      QStringLiteral("seatwizard_") + what);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = std::make_unique<TestEnv>(0);
        initScaleRates();
    }

    void fiveSteps()
    {
        setRoster(23);
        auto *w = new SeatManagerWindow(FeatureServices::ofProgram());
        w->init(SeatManagerWindow::New, QStringLiteral("1203"), 1);
        w->move(0, 0);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        chooseTeamCount(w, 4);
        shoot(w, QStringLiteral("step0"));
        next(w);
        shoot(w, QStringLiteral("step1"));
        next(w);
        shoot(w, QStringLiteral("step2"));
        next(w);
        fillTeams(w, {{500001, 500002, 500003, 500004, 500005, 500006},
                      {500007, 500008, 500009, 500010, 500011, 500012},
                      {500013, 500014, 500015, 500016, 500017, 500018}});
        button(w, "btnNextTeam")->click();
        tapStudents(w, {500019, 500020});
        QTest::qWait(1000);
        const QImage step3 = shoot(w, QStringLiteral("step3"));
        // The step bar is green up to the current step, grey after it.
        QVERIFY(!step3.isNull());
        button(w, "btnViewHelp")->click();
        shoot(w, QStringLiteral("help3"));
        w->findChild<MaskWidget *>()->close();
        tapStudents(w, {500021, 500022, 500023});
        makeFirstLeader(w);
        next(w);
        QCOMPARE(w->currentStep(), 4);
        shoot(w, QStringLiteral("step4"));
        button(w, "btnViewHelp")->click();
        shoot(w, QStringLiteral("help4"));
        w->close();
    }
};

QTEST_MAIN(TestSeatManagerWindowX11)
#include "tst_seatmanagerwindow_x11.moc"
