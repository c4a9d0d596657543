// The seat-chart wizard against the fake platform: its steps and their checks, the three
// operations, the submission chain with its failures, and a retry after a failed save.
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/seatlayout.h"
#include "foundation/maskwidget.h"
#include "foundation/progressdialog.h"
#include "foundation/roundtitlebar.h"
#include "messageboxwatcher.h"
#include "roster/classroom.h"
#include "roster/groupeditor.h"
#include "roster/opsteptipwidget.h"
#include "roster/seatteamsync.h"
#include "roster/teamedithelptip.h"
#include "roster/teameditpage.h"
#include "roster/teammembercountselectpage.h"
#include "roster/teammemberselecthelptip.h"
#include "roster/teamseateditpage.h"
#include "rostercloud.h"
#include "shell/loginwindow.h"
#include "wizardfixture.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>

#include <memory>

using namespace WizardFixture;

namespace {

// The paths serve two ends: they pick recorded requests out of the fake platform's log, and they
// name the endpoint on which a fault is set.
const QString kTeamSave = QStringLiteral("/class/student/teamsave.htm");
const QString kTeamDel = QStringLiteral("/class/student/teamdel.htm");
const QString kTeamList = QStringLiteral("/class/student/team.htm");
const QString kUserData = QStringLiteral("/user/data.htm");

// Returns the first login window that is visible, or null. Closed windows that still exist are
// skipped, so a leftover from an earlier row does not count as a new prompt.
LoginWindow *visibleLoginWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *login = qobject_cast<LoginWindow *>(w); login && login->isVisible())
            return login;
    }
    return nullptr;
}

} // namespace

// QtTest runs the private slots in the order of their declaration, and they all share one
// RosterCloud. Whatever a test stores on the fake platform is still there for the next one, so the
// test functions work on class ids of their own. A new test needs an id that is not yet in use
// here.
class TestSeatManagerWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

    // Valid only once initTestCase() has created mCloud, since it dereferences the pointer.
    FakePlatform &platform() { return mCloud->platform(); }

    // A wizard in the new operation with count teams of two students each, on step 4.
    SeatManagerWindow *newChartOnStep4(const QString &classId, int type, int count)
    {
        // The roster must already hold the students seated here. A count of 2 seats {500001,
        // 500002} and {500003, 500004}, which matches setRoster(4). The wizard is on the heap
        // because a finished submission closes and deletes it, so callers keep it in a QPointer
        // and delete it themselves when it stays open.
        auto *w = new SeatManagerWindow(FeatureServices::ofProgram());
        w->init(SeatManagerWindow::New, classId, type);
        chooseTeamCount(w, count);
        // Three steps forward lead from the team count (0) to the member page (3). The teams can
        // only be filled there, and the fourth step then opens the chart.
        next(w);
        next(w);
        next(w);
        QList<QList<int>> teams;
        for (int t = 0; t < count; ++t)
            teams.append({500001 + 2 * t, 500002 + 2 * t});
        fillTeams(w, teams);
        next(w);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the first test. If the login fails here, QtTest skips the whole run.
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
    }

    void init()
    {
        // Runs before each test and each data row. A test that ends early at a failed check never
        // reaches its own clearFaults(), so faults and recorded requests are dropped here, before
        // they can distort the next row's counts.
        platform().clearFaults();
        platform().clearRequests();
        QVERIFY(mCloud->login(false));
    }

    void cleanup()
    {
        // The rows with an invalid session leave a login window open. Left visible, it would
        // satisfy the next row's wait for a login window at once, whatever that row's chain did.
        if (LoginWindow *login = visibleLoginWindow())
            login->close();
        // Turns the event loop once, so that posted events and deferred deletions of this test are
        // handled before the next one begins.
        QTest::qWait(0);
    }

    void titleNamesOperationAndType_data()
    {
        // The operation is passed as a plain number: 0, 1 and 2 give the new, import and modify
        // titles. The type numbers have a gap: 1 is titled as the first own group and 4 as the
        // second, while 3 gets the title without a group name.
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("new public") << 0 << 0 << QStringLiteral("座次表管理-新建公共小组");
        QTest::newRow("import mine 1") << 1 << 1 << QStringLiteral("座次表管理-导入我的小组1");
        QTest::newRow("modify mine 2") << 2 << 4 << QStringLiteral("座次表管理-修改我的小组2");
        QTest::newRow("other type") << 0 << 3 << QStringLiteral("座次表管理-新建小组");
    }

    void titleNamesOperationAndType()
    {
        QFETCH(int, operation);
        QFETCH(int, type);
        QFETCH(QString, title);
        setRoster(4);
        SeatManagerWindow w{FeatureServices::ofProgram()};
        w.init(operation, QStringLiteral("9901"), type);
        QCOMPARE(w.windowTitle(), title);
    }

    // Each step shows its own controls; the step bar is green up to the current step.
    void stepsShowTheirControls()
    {
        setRoster(4);
        SeatManagerWindow w{FeatureServices::ofProgram()};
        w.init(SeatManagerWindow::New, QStringLiteral("9902"), 0);
        // The two containers are looked up once by object name and stay valid for the whole walk.
        // The window has to be shown before the loop, because isVisible() is false for any child
        // of a hidden window.
        QWidget *navigator = w.findChild<QWidget *>(QStringLiteral("teamMemberPageContainer"));
        QWidget *podium = w.findChild<QWidget *>(QStringLiteral("teacherSeat"));
        w.show();
        // One row of expectations per step. The rows below are filled by position, so the order of
        // these members must match the order of the values.
        struct Expect
        {
            bool previous, next, podium, navigator, help;
            QString nextText;
        };
        // The index is the step. The podium shows on steps 2 and 4 only, the team navigator on
        // step 3 only and the help button on steps 3 and 4. Step 3 expects a disabled next button
        // because no student is seated on arrival.
        const QList<Expect> expected = {{false, true, false, false, false, QStringLiteral("下一步")},
                                        {true, true, false, false, false, QStringLiteral("下一步")},
                                        {true, true, true, false, false, QStringLiteral("下一步")},
                                        {true, false, false, true, true, QStringLiteral("下一步")},
                                        {true, true, true, false, true, QStringLiteral("提交")}};
        chooseTeamCount(&w, 2);
        for (int step = 0; step < 5; ++step) {
            QCOMPARE(w.currentStep(), step);
            const Expect &e = expected.at(step);
            QCOMPARE(button(&w, "btnPrevious")->isVisible(), e.previous);
            QCOMPARE(button(&w, "btnNext")->isEnabled(), e.next);
            QCOMPARE(button(&w, "btnNext")->text(), e.nextText);
            QCOMPARE(podium->isVisible(), e.podium);
            QCOMPARE(navigator->isVisible(), e.navigator);
            QCOMPARE(button(&w, "btnClearTeamSelected")->isVisible(), e.navigator);
            QCOMPARE(button(&w, "btnViewHelp")->isVisible(), e.help);
            // Tip i is green once its step is reached. On step 2, tips 0 to 2 are green and 3 and
            // 4 are not.
            for (int i = 0; i < 5; ++i) {
                const auto *tip = w.findChild<OpStepTipWidget *>(QStringLiteral("stepTip%1").arg(i));
                QCOMPARE(tip->numberLabel()->styleSheet().contains(QLatin1String("#00BA7C")), i <= step);
            }
            for (int i = 0; i < 4; ++i) {
                const auto *line = w.findChild<QLabel *>(QStringLiteral("stepLine%1").arg(i));
                QCOMPARE(line->styleSheet().contains(QLatin1String("#00BA7C")), i <= step);
            }
            // The teams are filled only after the row has been compared, since the row describes
            // the page as it is entered.
            if (step == 3) {
                fillTeams(&w, {{500001, 500002}, {500003, 500004}});
                // Every student seated: the member page lets the wizard go on.
                QVERIFY(button(&w, "btnNext")->isEnabled());
            }
            // No click on the last step, where the same button would submit the chart.
            if (step < 4)
                next(&w);
        }
        // Back from the chart: the button reads "下一步" again.
        button(&w, "btnPrevious")->click();
        QCOMPARE(w.currentStep(), 3);
        QCOMPARE(button(&w, "btnNext")->text(), QStringLiteral("下一步"));
    }

    void teamCountAgainstRoster_data()
    {
        QTest::addColumn<int>("students");
        QTest::addColumn<int>("teams");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("members");
        // The limit is one student per team: 12 teams for 10 students are refused, while 10 for 10
        // just pass with one member each. The desk count is rounded up: 23 students in 4 teams
        // make 5.75, so 6 are proposed.
        QTest::newRow("12 teams for 10") << 10 << 12 << false << 0;
        QTest::newRow("10 teams for 10") << 10 << 10 << true << 1;
        QTest::newRow("4 teams for 23") << 23 << 4 << true << 6;
    }

    void teamCountAgainstRoster()
    {
        QFETCH(int, students);
        QFETCH(int, teams);
        QFETCH(bool, accepted);
        QFETCH(int, members);
        setRoster(students);
        // Created before the click, so that a box raised by it is recorded.
        MessageBoxWatcher boxes;
        SeatManagerWindow w{FeatureServices::ofProgram()};
        w.init(SeatManagerWindow::New, QStringLiteral("9903"), 0);
        chooseTeamCount(&w, teams);
        next(&w);
        // A refusal shows one box and leaves the wizard on step 0. The row's member number has no
        // meaning then, so the test ends here.
        if (!accepted) {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("提示"));
            QCOMPARE(boxes.last().message,
                     QStringLiteral("当前选择的小组个数超过了班级学生人数，请重新选择"));
            QCOMPARE(w.currentStep(), 0);
            return;
        }
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.currentStep(), 1);
        QCOMPARE(w.memberCountPage()->memberCount(), members);
        // Rows times columns may exceed the member count, because a full rectangle cannot match
        // every number. It must not fall below it, or a member would have no desk.
        QVERIFY(w.memberCountPage()->rowCount() * w.memberCountPage()->columnCount() >= members);
    }

    // The whole new operation: two team saves, the team list, the file and the upload, then the
    // wizard closes.
    void newChartIsStoredAndUploaded()
    {
        setRoster(4);
        // Reads the class's team list before the wizard is built. This request stays in the log
        // and is counted again further down.
        QVERIFY(readTeams(QStringLiteral("1203"), 1));
        MessageBoxWatcher boxes;
        QPointer<SeatManagerWindow> w = newChartOnStep4(QStringLiteral("1203"), 1, 2);
        QCOMPARE(w->currentStep(), 4);
        next(w);
        // The QPointer turns null when the wizard is deleted, which is the sign that the chain has
        // run to its end.
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 15000);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, QStringLiteral("座次表数据上传完成"));

        // A chart of only new teams has nothing to replace, so the chain must begin with the saves
        // and send no delete.
        QCOMPARE(platform().count(FakePlatform::Platform, kTeamDel), 0);
        const QList<FakePlatform::Request> saves = mCloud->sent(kTeamSave);
        QCOMPARE(saves.size(), 2);
        const QString teacher = QString::number(PlatMgr::instance()->teacherInfo().userId);
        // The saves arrive in chart order. For i = 1 the name is "2组" and the members are 500003
        // and 500004. The sid and role lists run in parallel, so "1", "0" marks the first student
        // as leader. A missing teamId is what makes the save create a team.
        for (int i = 0; i < 2; ++i) {
            const FakePlatform::Request &r = saves.at(i);
            QCOMPARE(r.value(QStringLiteral("groupId")), QStringLiteral("1203"));
            QCOMPARE(r.value(QStringLiteral("type")), QStringLiteral("1"));
            QCOMPARE(r.value(QStringLiteral("teamName")), QStringLiteral("%1组").arg(i + 1));
            QCOMPARE(r.value(QStringLiteral("teacherUserId")), teacher);
            QVERIFY(!r.form.contains(QStringLiteral("teamId")));
            QCOMPARE(r.values(QStringLiteral("sid")),
                     QStringList({QString::number(500001 + 2 * i), QString::number(500002 + 2 * i)}));
            QCOMPARE(r.values(QStringLiteral("role")), QStringList({"1", "0"}));
        }
        // The log was not cleared after readTeams(), so one list request is that read and the
        // other belongs to the chain, which needs it to learn the ids of the new teams.
        QCOMPARE(platform().count(FakePlatform::Platform, kTeamList), 2);
        const FakePlatform::Request upload = platform().last(FakePlatform::Platform, kUserData);
        QCOMPARE(upload.value(QStringLiteral("key")), QStringLiteral("seat_1203_1"));

        // The class id and the type together form both the file name and the upload key, so charts
        // of one class with different types do not overwrite each other. The path must also lie in
        // the test's own data directory.
        const QString path = ClassDataApi::teamSeatFilePath(QStringLiteral("1203"), 1);
        QVERIFY(path.startsWith(mCloud->env().dataDir()));
        QVERIFY(path.endsWith(QLatin1String("/seat/seat_1203_1.config")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // The local file and the uploaded value must be the same text, so a chart read from either
        // gives the same result.
        QCOMPARE(QString::fromUtf8(written), upload.value(QStringLiteral("data")));
        // The chart carries the ids the platform gave the new teams.
        const QList<SeatGroup *> chart = parseSeatLayout(written);
        QCOMPARE(chart.size(), 2);
        // By now the class data holds the list that the chain fetched after the saves. The ids in
        // the chart must match it in the same order.
        const QList<Team> stored = PlatMgr::instance()->classes()->team_data(QStringLiteral("1203"), 1);
        QCOMPARE(chart.at(0)->teamId, stored.at(0).id);
        QCOMPARE(chart.at(1)->teamId, stored.at(1).id);
        QVERIFY(stored.at(0).id > 0);
        // The parsed groups belong to the caller.
        for (SeatGroup *g : chart)
            freeSeatGroup(g);
    }

    // Import: the stored members take the desks in order; one too many stays unseated.
    void importSeatsStoredMembers()
    {
        setRoster(12);
        const QString cls = QStringLiteral("9904");
        // Seven members against a later limit of six desks. The leader is the second one, so the
        // test also shows that the role follows the stored team and not the first desk.
        const QList<int> seven = {500001, 500002, 500003, 500004, 500005, 500006, 500007};
        QVERIFY(storeTeam(cls, 0, QStringLiteral("红队"), seven, 500002));
        QVERIFY(storeTeam(cls, 0, QStringLiteral("蓝队"), {500008, 500009}, 500008));
        QVERIFY(readTeams(cls, 0));
        const QList<Team> stored = PlatMgr::instance()->classes()->team_data(cls, 0);

        SeatManagerWindow w{FeatureServices::ofProgram()};
        w.init(SeatManagerWindow::Import, cls, 0);
        // In an import the stored teams set the team count, so nothing is chosen on this page.
        QCOMPARE(w.teamCountPage()->teamCount, 2);
        next(&w);
        // The largest stored team sets the desk count; the teacher takes it down to 3 rows × 2.
        QCOMPARE(w.memberCountPage()->memberCount(), 7);
        w.memberCountPage()->findChild<QSpinBox *>(QStringLiteral("rowSpinBox"))->setValue(3);
        next(&w);
        // 3 rows × 2 columns. The desk layout drawn here is the one each team gets on the next
        // step.
        QCOMPARE(w.seatEditPage()->groupEditor()->desks().size(), 6);
        next(&w);
        QCOMPARE(w.currentStep(), 3);
        const QList<SeatGroup *> &teams = w.workingTeams();
        QCOMPARE(teams.size(), 2);
        QCOMPARE(teams.at(0)->name, QStringLiteral("红队"));
        QCOMPARE(teams.at(0)->teamId, stored.at(0).id);
        // The first six ids fill the six desks and 500007 is left over. Desk 1 holds 500002, the
        // stored leader, hence role 1.
        QCOMPARE(sidsOf(teams.at(0)), seven.mid(0, 6));
        QCOMPARE(teams.at(0)->desks.at(1)->role, 1);
        QCOMPARE(teams.at(1)->name, QStringLiteral("蓝队"));
        // sidsOf() reports an empty desk as 0, so the two members of the second team are followed
        // by four zeros.
        QCOMPARE(sidsOf(teams.at(1)), QList<int>({500008, 500009, 0, 0, 0, 0}));
        QVERIFY(gridItem(&w, 500006)->selected);
        QVERIFY(!gridItem(&w, 500007)->selected);
        // Eight of the twelve students have a seat, and the wizard only goes on when everyone is
        // seated.
        QVERIFY(!button(&w, "btnNext")->isEnabled());
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("labelTeamInfo"))->text(),
                 QStringLiteral("第1组/共2组"));
    }

    // Modify opens on the chart with its positions, and what the platform gets depends on whether
    // each team keeps one of its members.
    void modifyKeepsOrRenewsTeamIds_data()
    {
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        QTest::addColumn<bool>("idsKept");
        // In the first row the two teams swap all their members, so neither keeps one of its own.
        // In the second, the first team keeps 500001 and the second keeps 500004, which is enough
        // for both to hold on to their ids.
        QTest::newRow("all members changed")
            << QList<int>{500003, 500004} << QList<int>{500001, 500002} << false;
        QTest::newRow("one member kept") << QList<int>{500001, 500003} << QList<int>{500004, 500002} << true;
    }

    void modifyKeepsOrRenewsTeamIds()
    {
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        QFETCH(bool, idsKept);
        setRoster(4);
        // The rows use classes 9950 and 9951, so the second does not meet the teams that the first
        // one stored.
        const QString cls = QStringLiteral("99%1").arg(idsKept ? 51 : 50);
        QVERIFY(storeTeam(cls, 0, QStringLiteral("甲"), {500001, 500002}, 500001));
        QVERIFY(storeTeam(cls, 0, QStringLiteral("乙"), {500003, 500004}, 500003));
        QVERIFY(readTeams(cls, 0));
        const QList<Team> stored = PlatMgr::instance()->classes()->team_data(cls, 0);
        // The chart is built by hand from the stored ids, because modify works on an uploaded
        // chart whose blocks refer to existing teams. The first member sits on desk 0 and is the
        // leader.
        QList<SeatGroup *> chart;
        for (int t = 0; t < 2; ++t) {
            auto *g = new SeatGroup;
            g->teamId = stored.at(t).id;
            g->name = stored.at(t).name;
            // Uneven numbers that an automatic placement would hardly give. The blocks start at 37
            // and 437, 400 apart.
            g->x = 400 * t + 37;
            g->y = 90;
            g->width = 271;
            g->height = 55;
            for (int d = 0; d < 2; ++d) {
                auto *desk = new SeatDesk;
                desk->x = 140 * d;
                desk->width = 130;
                desk->height = 45;
                desk->student = new SeatStudent{stored.at(t).members.at(d).sid, QString(), nullptr};
                desk->role = d == 0 ? 1 : 0;
                g->desks.append(desk);
            }
            chart.append(g);
        }
        // The JSON text holds all that is needed from here on, so the groups can be freed before
        // the upload.
        const QByteArray document = seatLayoutToJson(chart);
        for (SeatGroup *g : chart)
            freeSeatGroup(g);
        PlatMgr::instance()->classes()->upload_team_seat(cls, 0, document);
        // Checked at once, with no wait for a reply: the wizard opened next must already find both
        // blocks.
        QVERIFY(PlatMgr::instance()->classes()->team_seat_data(cls, 0).size() == 2);

        MessageBoxWatcher boxes;
        QPointer<SeatManagerWindow> w = new SeatManagerWindow(FeatureServices::ofProgram());
        w->init(SeatManagerWindow::Modify, cls, 0);
        QCOMPARE(w->currentStep(), 4);
        QCOMPARE(button(w, "btnNext")->text(), QStringLiteral("提交"));
        // seatGroups() hands out groups that the caller frees, unlike classRoom()->groups(),
        // through which other tests change the live chart. Only the distance between the blocks is
        // compared, not their absolute positions.
        const QList<SeatGroup *> shown = w->teamEditPage()->seatGroups();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1)->x - shown.at(0)->x, 400);
        for (SeatGroup *g : shown)
            freeSeatGroup(g);

        // Back to the members: the page shows the chart's teams; the teacher starts over.
        button(w, "btnPrevious")->click();
        QCOMPARE(w->currentStep(), 3);
        // Compares pointers: the page must work on the very object in the working list, not on an
        // equal copy.
        QCOMPARE(w->memberSelectPage()->currentTeam(), w->workingTeams().at(0));
        QVERIFY(gridItem(w, 500004)->selected);
        // The answer is queued before the click, because the question is raised and answered while
        // the click is handled.
        boxes.answerNext(QMessageBox::Yes);
        button(w, "btnClearTeamSelected")->click();
        QVERIFY(!gridItem(w, 500004)->selected);
        fillTeams(w, {first, second});
        next(w);
        QCOMPARE(w->currentStep(), 4);
        // Drops the requests made so far, so that the counts below cover the submission alone.
        platform().clearRequests();
        next(w);
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 15000);
        QCOMPARE(boxes.last().message, QStringLiteral("座次表数据上传完成"));

        const QList<FakePlatform::Request> saves = mCloud->sent(kTeamSave);
        QCOMPARE(saves.size(), 2);
        // With kept ids the saves carry the old teamId and update the teams in place. Otherwise
        // both old teams are deleted in a single request, their ids joined by a comma, and the
        // saves go out without an id.
        if (idsKept) {
            QCOMPARE(platform().count(FakePlatform::Platform, kTeamDel), 0);
            QCOMPARE(saves.at(0).value(QStringLiteral("teamId")), QString::number(stored.at(0).id));
            QCOMPARE(saves.at(1).value(QStringLiteral("teamId")), QString::number(stored.at(1).id));
        } else {
            QCOMPARE(platform().last(FakePlatform::Platform, kTeamDel).value(QStringLiteral("ids")),
                     QStringLiteral("%1,%2").arg(stored.at(0).id).arg(stored.at(1).id));
            QVERIFY(!saves.at(0).form.contains(QStringLiteral("teamId")));
            QVERIFY(!saves.at(1).form.contains(QStringLiteral("teamId")));
        }
        // The students are sent in desk order, so the first sid is the first one of the row's
        // list.
        QCOMPARE(saves.at(0).values(QStringLiteral("sid")).first(), QString::number(first.first()));
        // Either way the class ends with two teams: none is lost and no old one is left beside the
        // new.
        QCOMPARE(PlatMgr::instance()->classes()->team_data(cls, 0).size(), 2);
    }

    // The stored teams a chart deletes, and the ids saved teams take back.
    void teamIdBookkeeping()
    {
        // Builds a block with one desk per entry. A sid of 0 makes a desk without a student, as on
        // a partly filled team.
        auto block = [](int id, const QString &name, const QList<int> &sids) {
            auto *g = new SeatGroup;
            g->teamId = id;
            g->name = name;
            for (int sid : sids) {
                auto *d = new SeatDesk;
                if (sid)
                    d->student = new SeatStudent{sid, QString(), nullptr};
                g->desks.append(d);
            }
            return g;
        };
        auto team = [](int id, const QString &name, const QList<int> &sids) {
            Team t;
            t.id = id;
            t.name = name;
            for (int sid : sids)
                t.members.append(TeamMember{sid, QString(), 0});
            return t;
        };
        const QList<Team> stored = {team(1, "A", {1, 2}), team(2, "B", {3, 4}), team(3, "C", {5}),
                                    team(4, "D", {6})};
        // 1 keeps a member, 2 has all new members, 3 is left out, 9 is unknown, one block is new.
        QList<SeatGroup *> submit = {block(1, "A", {2, 7}), block(2, "B", {8, 0}), block(9, "X", {5}),
                                     block(0, "N", {6})};
        // Teams 3 and 4 have no block with their id and come first, in stored order. Team 2
        // follows because its block holds only student 8, none of the stored 3 and 4. Students 5
        // and 6 reappear in other blocks, but that saves neither team: blocks are matched by id.
        QCOMPARE(SeatTeamSync::teamsToDelete(stored, submit), QStringList({"3", "4", "2"}));
        // The call also changes the blocks. Block 2 loses its id, so that it will be saved as a
        // new team, while block 1 keeps its own. The unknown id 9 is left as it is and does not
        // appear in the list of deletions.
        QCOMPARE(submit.at(0)->teamId, 1);
        QCOMPARE(submit.at(1)->teamId, 0);
        QCOMPARE(submit.at(2)->teamId, 9);

        // Two new blocks of one name both take the first stored team of that name.
        const QList<Team> after = {team(1, "A", {}), team(20, "同名", {}), team(21, "同名", {}),
                                   team(9, "X", {})};
        // These two blocks have id 0 at this point, one reset by teamsToDelete() and one new from
        // the start. Only such blocks are looked up by name, so this order of the two calls
        // matters.
        submit.at(1)->name = QStringLiteral("同名");
        submit.at(3)->name = QStringLiteral("同名");
        SeatTeamSync::takeStoredIds(submit, after);
        QCOMPARE(submit.at(1)->teamId, 20);
        QCOMPARE(submit.at(3)->teamId, 20);
        QCOMPARE(submit.at(2)->teamId, 9);

        // The block has two desks but only one student. The record sent to the platform leaves the
        // empty desk out.
        const Team record = SeatTeamSync::teamRecord(submit.at(1));
        QCOMPARE(record.members.size(), 1);
        QCOMPARE(record.members.first().sid, 8);
        for (SeatGroup *g : submit)
            freeSeatGroup(g);
    }

    // The checks of the member step and of the chart.
    void teamChecks()
    {
        // Six students in three teams give two desks each. The row count is raised below, since
        // team 3 will take four students.
        setRoster(6);
        MessageBoxWatcher boxes;
        SeatManagerWindow w{FeatureServices::ofProgram()};
        w.init(SeatManagerWindow::New, QStringLiteral("9905"), 0);
        chooseTeamCount(&w, 3);
        next(&w);
        w.memberCountPage()->findChild<QSpinBox *>(QStringLiteral("rowSpinBox"))->setValue(3);
        next(&w);
        next(&w);
        // Members but no leader: "下一组" refuses.
        tapStudents(&w, {500001, 500002});
        button(&w, "btnNextTeam")->click();
        QCOMPARE(boxes.last().message, QStringLiteral("请设置组长"));
        // The refused click must not change the team on display.
        QCOMPARE(w.currentTeamIndex(), 0);
        makeFirstLeader(&w);
        button(&w, "btnNextTeam")->click();
        QCOMPARE(w.currentTeamIndex(), 1);
        // An empty team may be passed over; the next step then names it.
        button(&w, "btnNextTeam")->click();
        QCOMPARE(w.currentTeamIndex(), 2);
        QVERIFY(!button(&w, "btnNextTeam")->isEnabled());
        tapStudents(&w, {500003, 500004, 500005, 500006});
        makeFirstLeader(&w);
        // All six students are seated, so the button is enabled even though team 2 is empty. That
        // fault is only found when the button is clicked.
        QVERIFY(button(&w, "btnNext")->isEnabled());
        next(&w);
        QCOMPARE(boxes.last().message, QStringLiteral("第2组未设置组员"));
        QCOMPARE(w.currentStep(), 3);
        // One member moves to team 2; going back needs no leader.
        tapStudents(&w, {500006});
        button(&w, "btnPreviousTeam")->click();
        QCOMPARE(w.currentTeamIndex(), 1);
        tapStudents(&w, {500006});
        next(&w);
        QCOMPARE(boxes.last().message, QStringLiteral("第2组未设置组长"));
        makeFirstLeader(&w);
        next(&w);
        QCOMPARE(w.currentStep(), 4);
        // Three refusals so far: the missing leader at "下一组", the empty team 2 and the leaderless
        // team 2. The successful steps raised no box.
        QCOMPARE(boxes.count(), 3);

        // The chart's own check: a leader who lost the role on the chart.
        for (SeatGroup *g : w.teamEditPage()->classRoom()->groups()) {
            for (SeatDesk *d : g->desks)
                d->role = g->name == QStringLiteral("3组") ? 0 : d->role;
        }
        // With the log emptied just before the click, the zero below proves that the check runs
        // before the first request.
        platform().clearRequests();
        next(&w);
        QCOMPARE(boxes.last().message, QStringLiteral("第3组未设置组长"));
        QCOMPARE(w.currentStep(), 4);
        QCOMPARE(platform().requests().size(), 0);
    }

    // "重新选择" and closing ask first; a logout closes without a question.
    void confirmationsAndLogout()
    {
        setRoster(4);
        MessageBoxWatcher boxes;
        QPointer<SeatManagerWindow> w = new SeatManagerWindow(FeatureServices::ofProgram());
        w->init(SeatManagerWindow::New, QStringLiteral("9906"), 0);
        chooseTeamCount(w, 2);
        next(w);
        next(w);
        next(w);
        fillTeams(w, {{500001, 500002}, {500003}});
        // Answers are used up one by one, so each question needs its own answerNext() ahead of the
        // click.
        boxes.answerNext(QMessageBox::No);
        button(w, "btnClearTeamSelected")->click();
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QCOMPARE(boxes.last().message,
                 QStringLiteral("将清除当前所有选好的小组成员，需要您全部重新选择，是否继续？"));
        // After "No" the second team still has its student. After "Yes" all teams are emptied and
        // the page returns to the first one.
        QCOMPARE(sidsOf(w->workingTeams().at(1)).first(), 500003);
        boxes.answerNext(QMessageBox::Yes);
        button(w, "btnClearTeamSelected")->click();
        for (const SeatGroup *g : w->workingTeams()) {
            QCOMPARE(SeatTeamSync::hasMembers(g), false);
            QCOMPARE(SeatTeamSync::hasLeader(g), false);
        }
        QCOMPARE(w->currentTeamIndex(), 0);
        QVERIFY(!gridItem(w, 500001)->selected);

        auto *bar = w->findChild<RoundTitleBar *>(QStringLiteral("title_bar"));
        boxes.answerNext(QMessageBox::No);
        // Emits the title bar's signal directly, which reaches the wizard as a click on the close
        // button would.
        Q_EMIT bar->close_clicked();
        QCOMPARE(boxes.last().message, QStringLiteral("确定退出小组和座次表管理？"));
        QVERIFY(!w.isNull());
        boxes.answerNext(QMessageBox::Yes);
        Q_EMIT bar->close_clicked();
        // The deletion comes later through the event loop, so the test has to wait for the pointer
        // to turn null.
        QTRY_VERIFY(w.isNull());

        w = new SeatManagerWindow(FeatureServices::ofProgram());
        w->init(SeatManagerWindow::New, QStringLiteral("9906"), 0);
        // Forgets the earlier boxes, so that the final count covers the logout alone.
        boxes.clear();
        Q_EMIT PlatMgr::instance()->logout_platform();
        QTRY_VERIFY(w.isNull());
        QCOMPARE(boxes.count(), 0);
    }

    // The help overlays of the member step and the chart.
    void helpOverlays()
    {
        setRoster(4);
        SeatManagerWindow w{FeatureServices::ofProgram()};
        w.init(SeatManagerWindow::New, QStringLiteral("9907"), 0);
        w.show();
        // The help button is hidden on step 0, but click() works on a hidden button as long as it
        // is enabled. The wizard itself must therefore open nothing on a step without help.
        button(&w, "btnViewHelp")->click();
        QVERIFY(!w.findChild<MaskWidget *>());
        chooseTeamCount(&w, 2);
        next(&w);
        next(&w);
        next(&w);
        // Pairs the step with the size of its help text. The loop relies on the order: it starts
        // on step 3 and moves to step 4 in its second round.
        const QList<QPair<int, QSize>> cases = {{3, QSize(680, 220)}, {4, QSize(680, 440)}};
        for (const auto &c : cases) {
            if (c.first == 4) {
                fillTeams(&w, {{500001, 500002}, {500003, 500004}});
                next(&w);
            }
            button(&w, "btnViewHelp")->click();
            QPointer<MaskWidget> tip = w.findChild<MaskWidget *>(QStringLiteral("helpTip"));
            QVERIFY(tip);
            QCOMPARE(c.first == 3, qobject_cast<TeamMemberSelectHelpTip *>(tip.data()) != nullptr);
            QCOMPARE(c.first == 4, qobject_cast<TeamEditHelpTip *>(tip.data()) != nullptr);
            // The overlay covers the whole 1360 × 880 area and the text sits in its middle. A text
            // of 680 × 220 therefore starts at (340, 330), and both centres come out as (679, 439)
            // in QRect's whole numbers.
            QCOMPARE(tip->geometry(), QRect(0, 0, 1360, 880));
            QCOMPARE(tip->content()->size(), c.second);
            QCOMPARE(tip->content()->geometry().center(), tip->rect().center());
            QStringList texts;
            for (QLabel *label : tip->content()->findChildren<QLabel *>())
                texts.append(label->text());
            QCOMPARE(texts.first(), QStringLiteral("操作提示"));
            QCOMPARE(texts.size(), c.first == 3 ? 3 : 4);
            QVERIFY(texts.last().contains(c.first == 3
                                              ? QStringLiteral("可设置组长、空位和重置设置")
                                              : QStringLiteral("长按每组下方【小组名称】区域进行拖动；")));
            // A release on the text keeps it; outside it closes and deletes it.
            QTest::mouseClick(tip, Qt::LeftButton, {}, tip->content()->geometry().center());
            QVERIFY(tip);
            // The point (5, 5) is on the mask but far left of the text, which starts at x = 340.
            QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(5, 5));
            QTRY_VERIFY(tip.isNull());
        }
    }

    // Failures of the chain, each with what the teacher sees and where the wizard stands.
    void chainFailures_data()
    {
        // A body that is not empty replaces the reply. Otherwise code -2 stands for an invalid
        // session and any other code for an ordinary failure. "saves" counts the save requests
        // sent. "uploaded" means that the file was written and the upload sent, not that the
        // upload succeeded.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("login");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("uploaded");

        QTest::newRow("delete session")
            << kTeamDel << -2 << QByteArray() << true << QString() << false << 0 << false;
        QTest::newRow("save session")
            << kTeamSave << -2 << QByteArray() << true << QString() << false << 1 << false;
        // The counts show where the chain stops. A failed delete leaves 0 saves, and a failed
        // first save leaves 1, because the second team is not sent any more.
        QTest::newRow("delete fails") << kTeamDel << 1020 << QByteArray() << false
                                      << QStringLiteral("删除原有小组数据失败:故障") << false << 0 << false;
        QTest::newRow("save fails") << kTeamSave << 1021 << QByteArray() << false
                                    << QStringLiteral("小组数据上传失败:故障") << false << 1 << false;
        // Both teams are stored by now, and the wizard closes although no chart was written or
        // uploaded.
        QTest::newRow("team list fails") << kTeamList << 1022 << QByteArray() << false
                                         << QStringLiteral("同步小组数据失败:故障") << true << 2 << false;
        // The reply lists three teams where the chart has two. This stops the chain before the
        // file is written, but unlike a failed list request it leaves the wizard open.
        QTest::newRow("team count differs")
            << kTeamList << 0
            << QByteArray(
                   R"({"code":0,"msg":"","datas":[{"id":1,"name":"a"},{"id":2,"name":"b"},{"id":3,"name":"c"}]})")
            << false << QStringLiteral("小组数据错误") << false << 2 << false;
        // The file is written before the upload is sent, so it exists although the upload fails.
        QTest::newRow("upload fails") << kUserData << 1023 << QByteArray() << false
                                      << QStringLiteral("座次表数据上传失败:故障") << true << 2 << true;
    }

    void chainFailures()
    {
        QFETCH(QString, path);
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(bool, login);
        QFETCH(QString, message);
        QFETCH(bool, closes);
        QFETCH(int, saves);
        QFETCH(bool, uploaded);

        setRoster(4);
        // The counter outlives a single row, so the seven rows use classes 9601 to 9607 and each
        // starts with just its own old team.
        static int run = 0;
        const QString cls = QString::number(9600 + ++run);
        // A stored team the new chart drops, so that the chain starts with a delete.
        QVERIFY(storeTeam(cls, 0, QStringLiteral("旧组"), {500001}, 500001));
        QVERIFY(readTeams(cls, 0));
        const QString file = ClassDataApi::teamSeatFilePath(cls, 0);
        // Removes a file that may be left from before, so that the check at the end tells about
        // this row only.
        QFile::remove(file);

        MessageBoxWatcher boxes;
        QPointer<SeatManagerWindow> w = newChartOnStep4(cls, 0, 2);
        // The fault is set after the wizard has reached the chart, so it hits only the submission
        // and not the requests of the preparation.
        platform().clearRequests();
        if (!body.isEmpty())
            platform().setBody(FakePlatform::Platform, path, body);
        else if (code == -2)
            platform().setSessionInvalid(FakePlatform::Platform, path);
        else
            platform().setCode(FakePlatform::Platform, path, code, QStringLiteral("故障"));
        next(w);

        // An invalid session is answered with a login window on top of the others and no message
        // box. Any other failure shows an error box with the platform's text.
        if (login) {
            QTRY_VERIFY_WITH_TIMEOUT(visibleLoginWindow(), 15000);
            QVERIFY(visibleLoginWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(boxes.count(), 0);
        } else {
            QVERIFY(boxes.waitForBoxes(1, 15000));
            QCOMPARE(boxes.last().message, message);
            QCOMPARE(boxes.last().icon, QMessageBox::Critical);
            QCOMPARE(boxes.last().title, QStringLiteral("错误"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(w.isNull(), closes, 15000);
        if (!closes) {
            // A wizard that stays open must be usable for another try: still on the chart, with no
            // progress dialog in the way.
            QCOMPARE(w->currentStep(), 4);
            QVERIFY(!w->progressDialog());
        }
        QCOMPARE(mCloud->sent(kTeamSave).size(), saves);
        // Holds for the rows with an invalid session too: the login window appears without the
        // login state being dropped.
        QCOMPARE(PlatMgr::instance()->loggedIn(), true);
        // The same path also serves reads, so only a POST counts as an upload.
        bool uploadSent = false;
        for (const FakePlatform::Request &r : mCloud->sent(kUserData))
            uploadSent = uploadSent || r.method == "POST";
        QCOMPARE(uploadSent, uploaded);
        QCOMPARE(QFile::exists(file), uploaded);
        // Null for the rows in which the wizard closed itself, and deleting null does nothing.
        delete w;
    }

    // A save that fails at the second team, then a retry: the team the failed chain stored is
    // deleted first, so the platform ends with the chart's two teams.
    void retryAfterFailedSaveLeavesNoDuplicate()
    {
        setRoster(4);
        const QString cls = QStringLiteral("9908");
        QVERIFY(readTeams(cls, 0));
        MessageBoxWatcher boxes;
        QPointer<SeatManagerWindow> w = newChartOnStep4(cls, 0, 2);
        platform().clearRequests();
        // The fault cannot be set in advance, as it would hit the first save as well. The slot
        // sets it on the first reply, so the save of the second team is the one that fails.
        int saveReplies = 0;
        const QMetaObject::Connection failSecond =
            connect(PlatMgr::instance()->classes(), &ClassDataApi::save_team_result, this, [this, &saveReplies] {
                if (++saveReplies == 1)
                    platform().setCode(FakePlatform::Platform, kTeamSave, 1021, QStringLiteral("故障"));
            });
        next(w);
        QVERIFY(boxes.waitForBoxes(1, 15000));
        // The slot refers to the local saveReplies, so the connection must end before this
        // function does.
        disconnect(failSecond);
        QCOMPARE(boxes.last().message, QStringLiteral("小组数据上传失败:故障"));
        QCOMPARE(w->currentStep(), 4);
        // The failed save is followed by one read of the team list. Without it the wizard would
        // not know the team just stored and could not delete it on the retry.
        QTRY_COMPARE_WITH_TIMEOUT(platform().count(FakePlatform::Platform, kTeamList), 1, 15000);
        // The failed chain stored the first team (the fake also keeps the one whose reply it
        // replaced); the list read after the failure knows them.
        QTRY_VERIFY(!PlatMgr::instance()->classes()->team_data(cls, 0).isEmpty());
        // Collects the ids in the order of the list, since the delete request is compared with
        // them as one joined string.
        QStringList storedIds;
        for (const Team &t : PlatMgr::instance()->classes()->team_data(cls, 0))
            storedIds.append(QString::number(t.id));

        platform().clearFaults();
        next(w);
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 15000);
        QCOMPARE(boxes.last().message, QStringLiteral("座次表数据上传完成"));
        QCOMPARE(platform().last(FakePlatform::Platform, kTeamDel).value(QStringLiteral("ids")),
                 storedIds.join(QLatin1Char(',')));
        // Reads the list anew, so that the comparison uses the platform's state and not what the
        // chain left in memory.
        QVERIFY(readTeams(cls, 0));
        const QList<Team> stored = PlatMgr::instance()->classes()->team_data(cls, 0);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).name, QStringLiteral("1组"));
        QCOMPARE(stored.at(1).name, QStringLiteral("2组"));
    }

    // A submission that stays on the chart has replaced the working teams; back on the member
    // step the page shows the chart's teams, never the ones it held before.
    void backToMembersAfterSubmission_data()
    {
        // Two ways for a submission to stay on the chart: the wizard's own check refuses it before
        // anything is sent, or the platform rejects the first save.
        QTest::addColumn<bool>("failedRequest");
        QTest::newRow("leaderless team") << false;
        QTest::newRow("failed save") << true;
    }

    void backToMembersAfterSubmission()
    {
        QFETCH(bool, failedRequest);
        setRoster(4);
        // Gives class 9910 for the leaderless row and 9911 for the failed save.
        const QString cls = QStringLiteral("991%1").arg(int(failedRequest));
        QVERIFY(readTeams(cls, 0));
        MessageBoxWatcher boxes;
        QPointer<SeatManagerWindow> w = newChartOnStep4(cls, 0, 2);
        w->show();
        if (failedRequest) {
            platform().setCode(FakePlatform::Platform, kTeamSave, 1021, QStringLiteral("故障"));
        } else {
            // Taking the role from every desk of the first team makes the leader check refuse the
            // chart.
            for (SeatDesk *d : w->teamEditPage()->classRoom()->groups().at(0)->desks)
                d->role = 0;
        }
        next(w);
        QVERIFY(boxes.waitForBoxes(1, 15000));
        QCOMPARE(w->currentStep(), 4);
        button(w, "btnPrevious")->click();
        QCOMPARE(w->currentStep(), 3);
        // The pointer must be the first team of the new working list. Comparing names or students
        // would not reveal a page that still holds an old object.
        QCOMPARE(w->memberSelectPage()->currentTeam(), w->workingTeams().at(0));
        QCOMPARE(sidsOf(w->workingTeams().at(0)).mid(0, 2), QList<int>({500001, 500002}));
        // Draw the page and work on it: take a member off, put the member back and go on.
        w->grab();
        // Painting and tapping both go through the page's team, so they exercise it beyond the
        // pointer comparison.
        tapStudents(w, {500002});
        QVERIFY(!gridItem(w, 500002)->selected);
        tapStudents(w, {500002});
        // Needed for the leaderless row, where the first team came back from the chart without a
        // leader and "下一组" would refuse.
        makeFirstLeader(w);
        button(w, "btnNextTeam")->click();
        QCOMPARE(w->memberSelectPage()->currentTeam(), w->workingTeams().at(1));
        w->grab();
        next(w);
        QCOMPARE(w->currentStep(), 4);
        platform().clearFaults();
        // Nothing was submitted successfully, so the wizard has not closed itself.
        delete w;
    }

    // Back from the chart and forward again places the teams anew; in the new operation, back to
    // the desks and forward again empties every team.
    void steppingBackAndForth()
    {
        setRoster(4);
        SeatManagerWindow w{FeatureServices::ofProgram()};
        w.init(SeatManagerWindow::New, QStringLiteral("9909"), 0);
        chooseTeamCount(&w, 2);
        next(&w);
        next(&w);
        next(&w);
        fillTeams(&w, {{500001, 500002}, {500003, 500004}});
        next(&w);
        ClassRoom *room = w.teamEditPage()->classRoom();
        // The position is copied before the block is moved by 300, because the group itself may be
        // replaced on the way back and forth. The groups are looked up again for each comparison
        // for the same reason.
        const QPoint placed(room->groups().at(1)->x, room->groups().at(1)->y);
        room->groups().at(1)->x += 300;
        button(&w, "btnPrevious")->click();
        next(&w);
        QCOMPARE(QPoint(room->groups().at(1)->x, room->groups().at(1)->y), placed);

        // Two clicks lead from the chart over the members to the desks. Entering the member step
        // from there starts with empty teams, while entering it from the chart keeps them.
        button(&w, "btnPrevious")->click();
        button(&w, "btnPrevious")->click();
        QCOMPARE(w.currentStep(), 2);
        next(&w);
        for (const SeatGroup *g : w.workingTeams())
            QVERIFY(!SeatTeamSync::hasMembers(g));
        QVERIFY(!gridItem(&w, 500001)->selected);
        QVERIFY(!button(&w, "btnNext")->isEnabled());
    }

    // Modify with no stored chart: nothing to submit, nothing is sent.
    void emptyChartIsNotSubmitted()
    {
        setRoster(4);
        const QString cls = QStringLiteral("9912");
        // The class has a stored team but no chart. If the empty chart were submitted, this team
        // would be the one to be deleted, so the test has something to lose.
        QVERIFY(storeTeam(cls, 0, QStringLiteral("留存"), {500001}, 500001));
        QVERIFY(readTeams(cls, 0));
        MessageBoxWatcher boxes;
        SeatManagerWindow w{FeatureServices::ofProgram()};
        w.init(SeatManagerWindow::Modify, cls, 0);
        QCOMPARE(w.currentStep(), 4);
        platform().clearRequests();
        next(&w);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, QStringLiteral("座次表中没有小组，无法提交"));
        QCOMPARE(w.currentStep(), 4);
        // Gives a request that was merely queued the time to show up in the log before the count
        // is taken.
        QTest::qWait(50);
        QCOMPARE(platform().requests().size(), 0);
        QVERIFY(!w.progressDialog());
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSeatManagerWindow)
#include "tst_seatmanagerwindow.moc"
