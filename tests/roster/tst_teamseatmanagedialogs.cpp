// The team type and operation dialogs in front of the seat-chart wizard, against the fake
// platform: counts from the cloud client or fetched for them, the rights checks, where each
// choice leads, the login they ask for, and a logout closing them.
#include "shell/pcclass.h"
#include "foundation/progressdialog.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "messageboxwatcher.h"
#include "roster/rosterfeatures.h"
#include "roster/seatmanagerwindow.h"
#include "roster/teamcountselectpage.h"
#include "rostercloud.h"
#include "shell/featureregistry.h"
#include "shell/loginwindow.h"
#include "shell/panelfeatures.h"
#include "teamseatdialogfixture.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

using namespace TeamSeatDialogFixture;

namespace {

// The two platform paths behind a count: the team lists come from the first and the stored charts
// from the second, under keys such as seat_7201_1. The chart upload uses the second path as well,
// so a fault set on it hits both reading and saving.
const QString kTeamList = QStringLiteral("/class/student/team.htm");
const QString kUserData = QStringLiteral("/user/data.htm");

// Captions in the fixed order public, mine 1, mine 2, which are the kinds 0, 1 and 4. Tests that
// care about one count rely on this order and read index 1 for kind 1. All three buttons must
// exist, as the lookup is used unchecked.
QStringList buttonTexts(QDialog *dialog)
{
    QStringList texts;
    for (const char *name : {"btnDefaultTeam", "btnMyTeam", "btnMyTeam2"})
        texts.append(dialog->findChild<QPushButton *>(QLatin1String(name))->text());
    return texts;
}

// Searches all descendants, so the button may sit in any nested layout widget. Returns null when
// there is none of that name.
QPushButton *buttonOf(QWidget *w, const QString &name)
{
    return w->findChild<QPushButton *>(name);
}

} // namespace

// Runs the dialogs against one fake platform that lives for the whole class. Every test starts
// logged in with no faults and an empty request log, and ends logged out with its windows gone.
// What is stored on the platform is not cleared in between, which is why most tests use a class id
// of their own.
class TestTeamSeatManageDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

    FakePlatform &platform() { return mCloud->platform(); }

    // The type dialog gets no class as an argument and reads it from this shared context, so it
    // has to be set before the dialog is opened.
    void setClass(const QString &classId) { ClassContext::instance()->classId = classId; }

    // The type dialog as the settings panel opens it, once its counts are in.
    TeamSeatManageTypeSelectDialog *openTypeDialog()
    {
        // Goes through the registered feature, so it works only after initTestCase has installed
        // the roster features. The dialog is then looked up among the open windows, and anything
        // but exactly one counts as a failure.
        featureInterface<TeamSeatManage>()->open(FeatureServices::ofProgram());
        const QList<TeamSeatManageTypeSelectDialog *> open = topLevels<TeamSeatManageTypeSelectDialog>();
        if (open.size() != 1)
            return nullptr;
        TeamSeatManageTypeSelectDialog *dialog = open.first();
        QElapsedTimer waited;
        waited.start();
        // qWait keeps the event loop running, without which no answer could arrive. After 15
        // seconds the wait is given up and null returned, so a lost answer fails the test instead
        // of hanging it.
        while (dialog->pendingRequests() > 0 && waited.elapsed() < 15000)
            QTest::qWait(20);
        return dialog->pendingRequests() > 0 ? nullptr : dialog;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mCloud = std::make_unique<RosterCloud>();
        // The roster and the features are set up once, before any test opens a dialog through the
        // registry.
        SeatChartFixture::loadRoster(*StudentData::instance());
        RosterFeatures::install(*FeatureRegistry::instance());
    }

    void init()
    {
        // Faults go first, since one left over from the test before could make the login fail. The
        // request log is cleared last, so that the login's own requests do not enter the counts.
        platform().clearFaults();
        QVERIFY(mCloud->login(false));
        platform().clearRequests();
    }

    // Every window left open goes, and a logout empties the client's team cache for the next test.
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Only the windows these tests can open are picked out. They are deleted through the
            // event loop, because a failed test may leave one with events still on their way to
            // it.
            if (qobject_cast<SeatManagerWindow *>(w) || qobject_cast<LoginWindow *>(w) ||
                qobject_cast<TeamSeatManageOperateSelectDialog *>(w) ||
                qobject_cast<TeamSeatManageTypeSelectDialog *>(w))
                w->deleteLater();
        }
        // Some tests end logged out already, so the state is checked first.
        if (PlatMgr::instance()->loggedIn())
            PlatMgr::instance()->logout();
        setClass(QStringLiteral("101"));
        // Runs the event loop once, which carries out the pending deletions before the next test
        // looks for open windows.
        QTest::qWait(0);
    }

    // Counts already in the client show at once; a chart that no longer fits its teams counts 0.
    void storedCountsNeedNoRequest()
    {
        const QString cls = QStringLiteral("7101");
        // The last two numbers are the stored teams and the blocks in the chart. Kinds 0 and 1
        // match, with 2 and 3; kind 4 has one team but two blocks, so its count must show 0 and
        // not 1 or 2.
        storeOnPlatform(platform(), cls, 0, 2, 2);
        storeOnPlatform(platform(), cls, 1, 3, 3);
        storeOnPlatform(platform(), cls, 4, 1, 2);
        // Loads all three kinds into the client. The requests this makes are cleared below, so
        // that any counted later can only come from the dialog.
        for (int kind : {0, 1, 4})
            QVERIFY(fetch(cls, kind));
        setClass(cls);
        platform().clearRequests();

        QPointer<TeamSeatManageTypeSelectDialog> dialog =
            new TeamSeatManageTypeSelectDialog(FeatureServices::ofProgram());
        QCOMPARE(dialog->pendingRequests(), 0);
        // With nothing to wait for, the busy dialog is not even created.
        QVERIFY(!dialog->progressDialog());
        QCOMPARE(buttonTexts(dialog),
                 QStringList({QStringLiteral("公共小组(2)"), QStringLiteral("我的小组1(3)"),
                              QStringLiteral("我的小组2(0)")}));
        // Leaves time for a request sent late to reach the platform; checking for zero at once
        // would prove little.
        QTest::qWait(300);
        QCOMPARE(platform().count(FakePlatform::Platform, kTeamList), 0);
        QCOMPARE(platform().count(FakePlatform::Platform, kUserData), 0);
        delete dialog;
    }

    // Nothing stored: two requests per type, and the busy dialog stays up until the sixth answer,
    // failed or not.
    void missingCountsAreFetched_data()
    {
        // Kinds 0 and 1 are stored with matching charts and kind 4 is left without anything, so a
        // full answer reads 2, 1 and 0. If either half of the data is lost, every count falls to
        // 0, since teams and chart are both needed.
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("texts");
        const QStringList zero = {QStringLiteral("公共小组(0)"), QStringLiteral("我的小组1(0)"),
                                  QStringLiteral("我的小组2(0)")};
        QTest::newRow("all answer") << QStringLiteral("7201") << QString()
                                    << QStringList({QStringLiteral("公共小组(2)"),
                                                    QStringLiteral("我的小组1(1)"),
                                                    QStringLiteral("我的小组2(0)")});
        QTest::newRow("team lists refused") << QStringLiteral("7202") << QStringLiteral("team code") << zero;
        QTest::newRow("charts unreadable") << QStringLiteral("7203") << QStringLiteral("seat status") << zero;
    }

    void missingCountsAreFetched()
    {
        QFETCH(QString, classId);
        QFETCH(QString, fault);
        QFETCH(QStringList, texts);
        const QString cls = classId;
        storeOnPlatform(platform(), cls, 0, 2, 2);
        storeOnPlatform(platform(), cls, 1, 1, 1);
        setClass(cls);
        // The two faults fail at different levels: here the platform answers properly but with an
        // error code, while the other row gets an HTTP status of 500. Both must count as an
        // answer, or the busy dialog would never close.
        if (fault == QLatin1String("team code"))
            platform().setCode(FakePlatform::Platform, kTeamList, 1, QStringLiteral("服务器忙"));
        else if (fault == QLatin1String("seat status"))
            platform().setStatus(FakePlatform::Platform, kUserData, 500);
        // The charts come last, so the busy dialog is seen through the team answers, all after it showed.
        platform().setDelay(FakePlatform::Platform, kTeamList, 100);
        platform().setDelay(FakePlatform::Platform, kUserData, 400);

        QPointer<TeamSeatManageTypeSelectDialog> dialog =
            new TeamSeatManageTypeSelectDialog(FeatureServices::ofProgram());
        QList<bool> busyAfterAnswer;
        // Slots run in the order they were connected, and these are connected after the dialog's
        // constructor. Each value is therefore what the dialog shows after it has dealt with that
        // answer, so the sixth can already read false.
        auto record = [&] { busyAfterAnswer.append(dialog->progressDialog()->isVisible()); };
        connect(PlatMgr::instance()->classes(), &ClassDataApi::get_team_result, dialog.data(), record);
        connect(PlatMgr::instance()->classes(), &ClassDataApi::get_team_seat_result, dialog.data(), record);
        dialog->show();
        // Three kinds with two requests each. No event loop has run since the constructor, so no
        // answer can have lowered the number yet.
        QCOMPARE(dialog->pendingRequests(), 6);
        QTRY_VERIFY(dialog->progressDialog()->isVisible());
        QVERIFY(dialog->progressDialog()->isModal());
        // The wait cannot be broken off by the teacher, so the cancel button must be hidden.
        QVERIFY(!dialog->progressDialog()->cancelButton()->isVisible());
        // Until the counts are in, the captions carry no number. The second also lacks its 1,
        // which appears only together with the count.
        QCOMPARE(buttonTexts(dialog), QStringList({QStringLiteral("公共小组"), QStringLiteral("我的小组"),
                                                   QStringLiteral("我的小组2")}));

        QTRY_COMPARE_WITH_TIMEOUT(busyAfterAnswer.size(), 6, 15000);
        // Five answers leave the busy dialog up and the sixth takes it down, also in the rows
        // where answers fail.
        QCOMPARE(busyAfterAnswer, QList<bool>({true, true, true, true, true, false}));
        QCOMPARE(buttonTexts(dialog), texts);
        QStringList sent;
        for (const FakePlatform::Request &r : platform().requests(FakePlatform::Platform, kTeamList))
            sent.append(r.value(QStringLiteral("groupId")) + QLatin1Char('/') +
                        r.value(QStringLiteral("type")));
        for (const FakePlatform::Request &r : platform().requests(FakePlatform::Platform, kUserData))
            sent.append(r.value(QStringLiteral("key")));
        // The order of arrival is not part of the rule, so the list is sorted. Digits sort before
        // letters, which puts entries such as 7201/0 ahead of seat_7201_0.
        sent.sort();
        QCOMPARE(sent,
                 QStringList({cls + QStringLiteral("/0"), cls + QStringLiteral("/1"),
                              cls + QStringLiteral("/4"), QStringLiteral("seat_%1_0").arg(cls),
                              QStringLiteral("seat_%1_1").arg(cls), QStringLiteral("seat_%1_4").arg(cls)}));
        delete dialog;
    }

    // A chart the wizard uploaded shows in the counts; a failed upload leaves them.
    void uploadRefreshesCounts_data()
    {
        QTest::addColumn<bool>("uploadFails");
        QTest::addColumn<QString>("text");
        QTest::newRow("uploaded") << false << QStringLiteral("我的小组1(3)");
        QTest::newRow("upload refused") << true << QStringLiteral("我的小组1(0)");
    }

    void uploadRefreshesCounts()
    {
        QFETCH(bool, uploadFails);
        QFETCH(QString, text);
        // Gives class 730 or 731, so the chart uploaded in the first row cannot be found by the
        // second.
        const QString cls = QStringLiteral("73%1").arg(int(uploadFails));
        // Three teams without a chart, so the count starts at 0 and can rise only through the
        // upload.
        storeOnPlatform(platform(), cls, 1, 3, 0);
        setClass(cls);
        TeamSeatManageTypeSelectDialog *dialog = openTypeDialog();
        QVERIFY(dialog);
        QCOMPARE(buttonTexts(dialog).at(1), QStringLiteral("我的小组1(0)"));

        // Set only once the dialog has its counts, because the first fetch of the charts uses the
        // same path and would fail too.
        if (uploadFails)
            platform().setCode(FakePlatform::Platform, kUserData, 1, QStringLiteral("保存失败"));
        QList<SeatGroup *> chart;
        // One block for each stored team, with matching team ids, so that the chart fits and the
        // count becomes 3. Each block seats one student who also leads it: 1001, 2001 and 3001.
        for (int n = 1; n <= 3; ++n)
            chart.append(SeatChartFixture::block(teamId(cls, 1, n), QStringLiteral("第%1组").arg(n), 300 * n,
                                                 200, {n * 1000 + 1}, n * 1000 + 1));
        // The spy must exist before the upload starts, or an early answer could be missed.
        QSignalSpy uploaded(PlatMgr::instance()->classes(), &ClassDataApi::upload_team_seat_result);
        PlatMgr::instance()->classes()->upload_team_seat(cls, 1, seatLayoutToJson(chart));
        // The layout has been turned into JSON by now, so the blocks can be freed while the upload
        // is still running.
        for (SeatGroup *g : chart)
            freeSeatGroup(g);
        QVERIFY(uploaded.wait(15000));
        // The first argument of the signal is the result code, where 0 means success. This makes
        // sure the row really got the outcome it set up before the caption is judged.
        QCOMPARE(uploaded.first().at(0).toInt() == 0, !uploadFails);
        QCOMPARE(buttonTexts(dialog).at(1), text);
    }

    // No class chosen: the teacher is told, and the dialog never stays.
    void noClassClosesTheDialog()
    {
        setClass(QString());
        // The message comes up while the dialog is being opened, so the watcher has to be in place
        // before the call.
        MessageBoxWatcher boxes;
        // The opener returns null when no class is chosen, so callers may not assume that they get
        // a dialog.
        QVERIFY(!RosterFeatures::openTeamSeatManage(FeatureServices::ofProgram()));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, QStringLiteral("请选择班级"));
        QCOMPARE(boxes.last().icon, QMessageBox::Information);
        QVERIFY(boxes.last().autoTimeout);
        // Closed before it was ever shown, and gone once the event loop ran.
        auto typeDialogs = [] {
            // topLevelWidgets also lists hidden windows, so a closed dialog is counted here until
            // its deferred deletion has run.
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                n += qobject_cast<TeamSeatManageTypeSelectDialog *>(w) ? 1 : 0;
            return n;
        };
        QVERIFY(topLevels<TeamSeatManageTypeSelectDialog>().isEmpty());
        QTRY_COMPARE(typeDialogs(), 0);
        QCOMPARE(platform().count(FakePlatform::Platform, kTeamList), 0);
    }

    // Two separate rules: an agent is refused for public and own teams alike, while a regular
    // teacher is refused only the public teams of a class led by someone else. Class 102 is such a
    // class; in 101 the same teacher is the head teacher.
    void refusals_data()
    {
        QTest::addColumn<bool>("agent");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        const QString agentText = QStringLiteral("代理人无权操作此功能");
        QTest::newRow("agent, public") << true << QStringLiteral("101") << QStringLiteral("btnDefaultTeam")
                                       << agentText << int(QMessageBox::Information);
        QTest::newRow("agent, mine 2") << true << QStringLiteral("101") << QStringLiteral("btnMyTeam2")
                                       << agentText << int(QMessageBox::Information);
        QTest::newRow("not head teacher, public")
            << false << QStringLiteral("102") << QStringLiteral("btnDefaultTeam")
            << QStringLiteral("您不是本班班主任，无权修改公共小组") << int(QMessageBox::Warning);
    }

    void refusals()
    {
        QFETCH(bool, agent);
        QFETCH(QString, classId);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(int, icon);
        // Replaces the login made in init, since the agent's role comes with the login.
        QVERIFY(mCloud->login(agent));
        setClass(classId);
        QPointer<TeamSeatManageTypeSelectDialog> dialog = openTypeDialog();
        QVERIFY(dialog);
        // Installed after the dialog is open, so the single message expected is the one from the
        // click.
        MessageBoxWatcher boxes;
        buttonOf(dialog, button)->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, message);
        QCOMPARE(int(boxes.last().icon), icon);
        QVERIFY(boxes.last().autoTimeout);
        // A dialog closing by mistake would do so through the event loop, so it gets the time to
        // run before the dialog is found still open.
        QTest::qWait(50);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(topLevels<TeamSeatManageOperateSelectDialog>().isEmpty());
        QVERIFY(topLevels<SeatManagerWindow>().isEmpty());
    }

    // Where a type leads, after what is stored of it: the choice of operations, or the wizard
    // as new at once.
    void typeLeadsOn_data()
    {
        // The number of teams decides where a type leads. Without teams the wizard opens as new,
        // even if an old chart is stored; with teams the choice of operations appears and import
        // is offered. Modify needs a chart that fits as well: 2 teams with 2 blocks show it, 3
        // teams with 2 blocks do not.
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("teams");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<bool>("choice");
        QTest::addColumn<bool>("importShown");
        QTest::addColumn<bool>("modifyShown");
        const QString mine = QStringLiteral("btnMyTeam");
        QTest::newRow("nothing stored") << "7401" << mine << 0 << 0 << false << false << false;
        QTest::newRow("chart without teams") << "7402" << mine << 0 << 2 << false << false << false;
        QTest::newRow("teams only") << "7403" << mine << 2 << 0 << true << true << false;
        QTest::newRow("teams and chart") << "7404" << mine << 2 << 2 << true << true << true;
        QTest::newRow("chart out of date") << "7405" << mine << 3 << 2 << true << true << false;
        QTest::newRow("mine 2, teams and chart") << "7406"
                                                 << "btnMyTeam2" << 1 << 1 << true << true << true;
        QTest::newRow("public, head teacher") << "101"
                                              << "btnDefaultTeam" << 2 << 2 << true << true << true;
        QTest::newRow("public, nothing stored") << "101"
                                                << "btnDefaultTeam" << 0 << 0 << false << false << false;
    }

    void typeLeadsOn()
    {
        QFETCH(QString, classId);
        QFETCH(QString, button);
        QFETCH(int, teams);
        QFETCH(int, blocks);
        QFETCH(bool, choice);
        QFETCH(bool, importShown);
        QFETCH(bool, modifyShown);
        // The button names map to the kinds 0, 1 and 4; there is no button for the numbers
        // between.
        const int kind = button == QLatin1String("btnDefaultTeam") ? 0
                         : button == QLatin1String("btnMyTeam")    ? 1
                                                                   : 4;
        // Class 101 has teams on the fake platform that other tests may use, so the list is kept
        // before it is overwritten.
        const QJsonArray kept = platform().teams(classId, kind);
        storeOnPlatform(platform(), classId, kind, teams, blocks);
        setClass(classId);
        QPointer<TeamSeatManageTypeSelectDialog> dialog = openTypeDialog();
        QVERIFY(dialog);
        MessageBoxWatcher boxes;
        buttonOf(dialog, button)->click();
        // Put back straight after the click, ahead of the checks that follow, because a failing
        // check returns from the test at once.
        platform().setTeams(classId, kind, kept);
        // The type dialog must be deleted and not just hidden, which is what the null pointer
        // shows.
        QTRY_VERIFY(!dialog);
        QCOMPARE(boxes.count(), 0);

        const QList<TeamSeatManageOperateSelectDialog *> choices =
            topLevels<TeamSeatManageOperateSelectDialog>();
        const QList<SeatManagerWindow *> wizards = topLevels<SeatManagerWindow>();
        QCOMPARE(choices.size(), int(choice));
        // Exactly one of the two windows may open, so the wizard is expected just when the choice
        // is not.
        QCOMPARE(wizards.size(), int(!choice));
        if (choice) {
            TeamSeatManageOperateSelectDialog *d = choices.first();
            QCOMPARE(d->windowTitle(), QStringLiteral("请选择"));
            // isHidden tells whether the button itself was hidden. isVisible would also be false
            // when only a parent is not shown.
            QCOMPARE(!buttonOf(d, QStringLiteral("btnImportTeamConfig"))->isHidden(), importShown);
            QCOMPARE(!buttonOf(d, QStringLiteral("btnImportTeamSeatConfig"))->isHidden(), modifyShown);
            QVERIFY(!buttonOf(d, QStringLiteral("btnNewTeamSeatConfig"))->isHidden());
        } else {
            QCOMPARE(wizards.first()->operation(), int(SeatManagerWindow::New));
            // Two names are enough, because no row for kind 4 leads straight to the wizard.
            const QString word = kind == 0 ? QStringLiteral("公共小组") : QStringLiteral("我的小组1");
            QCOMPARE(wizards.first()->windowTitle(), QStringLiteral("座次表管理-新建") + word);
        }
    }

    // Each operation opens one wizard, in that operation, for the dialog's class and type.
    void operationButtons_data()
    {
        // The numbers are the wizard's own operation values: 0 for new, 1 for import and 2 for
        // modify.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("title");
        QTest::newRow("import") << "btnImportTeamConfig" << 1 << QStringLiteral("座次表管理-导入我的小组2");
        QTest::newRow("modify") << "btnImportTeamSeatConfig" << 2
                                << QStringLiteral("座次表管理-修改我的小组2");
        QTest::newRow("new") << "btnNewTeamSeatConfig" << 0 << QStringLiteral("座次表管理-新建我的小组2");
    }

    void operationButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, operation);
        QFETCH(QString, title);
        const QString cls = QStringLiteral("75%1").arg(operation);
        storeOnPlatform(platform(), cls, 4, 2, 2);
        // The operation dialog is built directly here, without the type dialog that would have
        // fetched the data, so teams and chart are loaded into the client first.
        QVERIFY(fetch(cls, 4));
        QPointer<TeamSeatManageOperateSelectDialog> dialog =
            new TeamSeatManageOperateSelectDialog(FeatureServices::ofProgram(), true, true, cls, 4, nullptr);
        dialog->show();
        // A real mouse click needs a visible button, so the dialog is shown beforehand.
        QTest::mouseClick(buttonOf(dialog, button), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        // Gives a second wizard, opened by mistake, the time to appear before the windows are
        // counted.
        QTest::qWait(100);
        const QList<SeatManagerWindow *> wizards = topLevels<SeatManagerWindow>();
        QCOMPARE(wizards.size(), 1);
        QCOMPARE(wizards.first()->operation(), operation);
        QCOMPARE(wizards.first()->windowTitle(), title);
        // Import counts the two stored teams; modify opens on the stored chart; new starts over.
        SeatManagerWindow *wizard = wizards.first();
        if (operation == SeatManagerWindow::Import)
            QCOMPARE(wizard->teamCountPage()->teamCount, 2);
        // Modify enters at step 4 with the chart's two teams already in place, passing over the
        // steps that would set them up. The other two start at step 0 with no working teams.
        QCOMPARE(wizard->currentStep(), operation == SeatManagerWindow::Modify ? 4 : 0);
        QCOMPARE(wizard->workingTeams().size(), operation == SeatManagerWindow::Modify ? 2 : 0);
    }

    // Not logged in: the type buttons ask for a login, and once it succeeded the counts are
    // fetched for the class it settled on, or, with none, the teacher is told to choose one.
    void loginFirst_data()
    {
        QTest::addColumn<QString>("configuredClass");
        QTest::newRow("class configured") << QStringLiteral("101");
        QTest::newRow("no class") << QString();
    }

    void loginFirst()
    {
        QFETCH(QString, configuredClass);
        // init has logged in already, so the test has to undo that first.
        PlatMgr::instance()->logout();
        if (configuredClass.isEmpty())
            PcClass(*Settings::instance()).clear();
        else
            PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), configuredClass, PcClass::AtThePc);
        // A class must be set in both rows, or the dialog would close at once with its own
        // message. The login then replaces it by the configured class, or by none, which is why
        // the second row ends without a class in spite of this line.
        setClass(QStringLiteral("101"));
        storeOnPlatform(platform(), QStringLiteral("101"), 1, 2, 2);
        platform().clearRequests();
        QPointer<TeamSeatManageTypeSelectDialog> dialog =
            RosterFeatures::openTeamSeatManage(FeatureServices::ofProgram());
        QVERIFY(dialog);
        // Without a login nothing is requested and no busy dialog is made; the dialog just opens
        // with its buttons.
        QCOMPARE(dialog->pendingRequests(), 0);
        QVERIFY(!dialog->progressDialog());

        MessageBoxWatcher boxes;
        // The click brings up the login window and does nothing more: the type dialog stays open,
        // no further window appears and no team list is requested.
        buttonOf(dialog, QStringLiteral("btnMyTeam"))->click();
        const QList<LoginWindow *> logins = topLevels<LoginWindow>();
        QCOMPARE(logins.size(), 1);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(dialog->isVisible());
        QVERIFY(topLevels<TeamSeatManageOperateSelectDialog>().isEmpty());
        QVERIFY(topLevels<SeatManagerWindow>().isEmpty());
        QCOMPARE(platform().count(FakePlatform::Platform, kTeamList), 0);

        QPointer<LoginWindow> login = logins.first();
        QSignalSpy successed(login.data(), &LoginWindow::logged_in);
        // The login window is switched to the account form before the name and password are filled
        // in.
        QTest::mouseClick(buttonOf(login, QStringLiteral("btnAccountLogin")), Qt::LeftButton);
        login->findChild<QLineEdit *>(QStringLiteral("editUserName"))
            ->setText(QString::fromLatin1(FakePlatform::kTeacher));
        login->findChild<QLineEdit *>(QStringLiteral("editPassword"))
            ->setText(QString::fromLatin1(FakePlatform::kPassword));
        QTest::mouseClick(buttonOf(login, QStringLiteral("btnLogin")), Qt::LeftButton);
        QVERIFY(successed.wait(30000));
        // The login has read the configured class by now. The setting is cleared before the
        // checks, so that it does not carry over into other tests if one of them fails.
        PcClass(*Settings::instance()).clear();
        if (configuredClass.isEmpty()) {
            // The dialog closes by itself here, with the same message as when it is opened without
            // a class.
            QTRY_VERIFY(!dialog);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().message, QStringLiteral("请选择班级"));
            return;
        }
        QVERIFY(dialog);
        // The counts are fetched only after the login, so the caption changes some time later. The
        // 2 comes from the two teams and two blocks stored above.
        QTRY_COMPARE_WITH_TIMEOUT(buttonTexts(dialog).at(1), QStringLiteral("我的小组1(2)"), 15000);
        QVERIFY(!dialog->progressDialog()->isVisible());
        QCOMPARE(boxes.count(), 0);
        // The last chart asked for is that of kind 4, in the class from the settings, which shows
        // that the fetch went through all kinds for the right class.
        QCOMPARE(platform().last(FakePlatform::Platform, kUserData).value(QStringLiteral("key")),
                 QStringLiteral("seat_101_4"));
    }

    // Both dialogs must react to the logout on their own, since the operation dialog can be open
    // after the type dialog has gone.
    void logoutClosesEither_data()
    {
        QTest::addColumn<bool>("operate");
        QTest::newRow("type dialog") << false;
        QTest::newRow("operation dialog") << true;
    }

    void logoutClosesEither()
    {
        QFETCH(bool, operate);
        QPointer<QDialog> dialog;
        if (operate)
            dialog = new TeamSeatManageOperateSelectDialog(FeatureServices::ofProgram(), true, false,
                                                           QStringLiteral("101"), 1, nullptr);
        else
            dialog = openTypeDialog();
        QVERIFY(dialog);
        dialog->show();
        PlatMgr::instance()->logout();
        // Closing alone is not enough: the pointer turns null only when the dialog has been
        // deleted.
        QTRY_VERIFY(!dialog);
        // A dialog closed by a logout must not lead on to the wizard as a choice would.
        QVERIFY(topLevels<SeatManagerWindow>().isEmpty());
    }
};

QTEST_MAIN(TestTeamSeatManageDialogs)
#include "tst_teamseatmanagedialogs.moc"
