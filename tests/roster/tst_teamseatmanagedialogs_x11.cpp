// Needs a real X server (run under xvfb-run): the team type dialog with its counts and the
// operation dialog with all three choices, as the window system shows them, kept as build
// artefacts at the screen's size.
#include "foundation/progressbar.h"
#include "foundation/progressdialog.h"
#include "roster/rosterfeatures.h"
#include "rostercloud.h"
#include "screenshots.h"
#include "teamseatdialogfixture.h"
#include "testwaits.h"

#include <QDir>
#include <QPushButton>
#include <QScreen>

#include <memory>

using namespace TeamSeatDialogFixture;

class TestTeamSeatManageDialogsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

    QImage shoot(QWidget *window, const QString &what)
    {
        // The frame the window manager adds, if any, is taken in.
        return Screenshots::shootFrame(window, QStringLiteral("teamseatdialog_") + what);
    }

    // Every button's text fits inside it.
    static void verifyTextsFit(QWidget *dialog)
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->isHidden())
                continue;
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 8 < b->width(), qPrintable(b->text()));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        mCloud = std::make_unique<RosterCloud>();
        SeatChartFixture::loadRoster(*StudentData::instance());
        QVERIFY(mCloud->login(false));
    }

    void typeDialog()
    {
        storeOnPlatform(mCloud->platform(), QStringLiteral("101"), 0, 4, 4);
        storeOnPlatform(mCloud->platform(), QStringLiteral("101"), 1, 12, 12);
        auto *dialog = new TeamSeatManageTypeSelectDialog(FeatureServices::ofProgram());
        dialog->move(200, 150);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog, kWindowWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->pendingRequests() <= 0, 15000);
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("btnMyTeam"))->text(),
                 QStringLiteral("我的小组1(12)"));
        verifyTextsFit(dialog);
        QVERIFY(!shoot(dialog, QStringLiteral("type")).isNull());
        dialog->close();
    }

    // Opened as the settings panel opens it, while its counts are still on the way: the busy
    // dialog stands over the type dialog.
    void busyWhileFetching()
    {
        ClassContext::instance()->classId = QStringLiteral("8801");
        mCloud->platform().setDelay(FakePlatform::Platform, QStringLiteral("/user/data.htm"), 3000);
        TeamSeatManageTypeSelectDialog *dialog =
            RosterFeatures::openTeamSeatManage(FeatureServices::ofProgram());
        QVERIFY(dialog && dialog->progressDialog());
        QVERIFY(QTest::qWaitForWindowExposed(dialog, kWindowWaitMs));
        QVERIFY(dialog->progressDialog()->isVisible());
        QTest::qWait(400);
        const QRect shown = dialog->frameGeometry();
        const QRect busy = dialog->progressDialog()->frameGeometry();
        QVERIFY2(shown.contains(busy.center()), "the busy dialog stands apart from the type dialog");
        // In the middle of it, its turning picture in its own middle.
        QVERIFY2((busy.center() - shown.center()).manhattanLength() <= 2, "the busy dialog is off centre");
        ProgressBar *picture = dialog->progressDialog()->progressBar();
        const QPoint pictureCentre = picture->mapTo(dialog->progressDialog(), picture->rect().center());
        QVERIFY2(qAbs(pictureCentre.x() - dialog->progressDialog()->rect().center().x()) <= 2,
                 "the turning picture is off centre");
        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QScreen *screen = QGuiApplication::primaryScreen();
        screen->grabWindow(0)
            .copy(shown.adjusted(-40, -40, 40, 40))
            .save(dir + QStringLiteral("/teamseatdialog_busy_%1.png").arg(screen->geometry().width()));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->pendingRequests() <= 0, 15000);
        mCloud->platform().clearFaults();
        dialog->close();
    }

    void operateDialog()
    {
        auto *dialog = new TeamSeatManageOperateSelectDialog(FeatureServices::ofProgram(), true, true,
                                                             QStringLiteral("101"), 1, nullptr);
        dialog->move(200, 150);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog, kWindowWaitMs));
        verifyTextsFit(dialog);
        QVERIFY(!shoot(dialog, QStringLiteral("operate")).isNull());
        dialog->close();
    }
};

QTEST_MAIN(TestTeamSeatManageDialogsX11)
#include "tst_teamseatmanagedialogs_x11.moc"
