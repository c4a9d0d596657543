// The roster's bottom bar: presses of its switches as a teacher and as an agent, with the signals
// they send, the refusals, and what the buttons show afterwards; the award button's texts; the
// selection strip; the buttons that depend on the class's seat chart and the school's pets.
#include "badgeword.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "rostercloud.h"
#include "rosterseams.h"

#include "foundation/menualiasmap.h"
#include "foundation/myslider.h"
#include "messageboxwatcher.h"
#include "roster/roundbottombar.h"
#include "testwaits.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

namespace {

// Every signal of the bar, as "name(arguments)", in the order sent.
QStringList *recordSignals(RoundBottomBar *bar)
{
    auto *log = new QStringList;
    QObject::connect(bar, &QObject::destroyed, [log] { delete log; });
    const auto one = [log](const char *name) {
        return
            [log, name](int value) { *log << QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(value); };
    };
    QObject::connect(bar, &RoundBottomBar::type_switched, one("type_switched"));
    QObject::connect(bar, &RoundBottomBar::view_type_switched, one("view_type_switched"));
    QObject::connect(bar, &RoundBottomBar::undo_clicked, one("undo_clicked"));
    QObject::connect(bar, &RoundBottomBar::random_clicked, one("random_clicked"));
    QObject::connect(bar, &RoundBottomBar::top_list_clicked, one("top_list_clicked"));
    QObject::connect(bar, &RoundBottomBar::badge_issue_clicked, one("badge_issue_clicked"));
    QObject::connect(bar, &RoundBottomBar::student_size_changed, one("student_size_changed"));
    QObject::connect(bar, &RoundBottomBar::multi_select_mode, [log](int type, bool on) {
        *log << QStringLiteral("multi_select_mode(%1,%2)").arg(type).arg(on);
    });
    QObject::connect(bar, &RoundBottomBar::select_all_clicked, [log](int type, bool on) {
        *log << QStringLiteral("select_all_clicked(%1,%2)").arg(type).arg(on);
    });
    const auto plain = [log, bar](void (RoundBottomBar::*signal)(), const char *name) {
        QObject::connect(bar, signal, [log, name] { *log << QLatin1String(name); });
    };
    plain(&RoundBottomBar::minimize_clicked, "minimize_clicked");
    plain(&RoundBottomBar::view_limit_clicked, "view_limit_clicked");
    plain(&RoundBottomBar::badge_detail_clicked, "badge_detail_clicked");
    plain(&RoundBottomBar::modify_seat_clicked, "modify_seat_clicked");
    plain(&RoundBottomBar::cancel_select, "cancel_select");
    plain(&RoundBottomBar::student_select, "student_select");
    return log;
}

// The names of the changing tools that are on show, in toolbar order.
QStringList shownTools(const RoundBottomBar &bar)
{
    QStringList out;
    for (const char *name : {"btnSwitchType", "btnModifySeat", "btnPetRule", "btnTopList",
                             "studentSizeSlider", "sliderSpacer"}) {
        const auto *w = bar.findChild<QWidget *>(QLatin1String(name));
        if (w && w->isVisibleTo(&bar))
            out << QLatin1String(name);
    }
    return out;
}

QString text(const RoundBottomBar &bar, const char *name)
{
    const auto *button = bar.findChild<QAbstractButton *>(QLatin1String(name));
    return button ? button->text() : QStringLiteral("<none>");
}

// A chart of one block per team of the sample class, as the platform stores it.
QByteArray sampleChart()
{
    QByteArray gs;
    for (int id : {301, 302, 303, 304}) {
        if (!gs.isEmpty())
            gs += ',';
        gs += R"({"i":)" + QByteArray::number(id) + R"(,"n":"组)" + QByteArray::number(id) +
              R"(","x":10,"y":20,"d":[{"x":0,"y":0,"s":101001,"n":"刘佳怡","r":1},{"x":100,"y":0}]})";
    }
    return R"({"dh":50,"dw":100,"gh":100,"gs":[)" + gs + R"(],"gw":200,"sw":1920})";
}

} // namespace

class TestRoundBottomBar : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

    // Presses the named button, which must be on show, and returns the boxes it brought up.
    static QStringList press(RoundBottomBar &bar, MessageBoxWatcher &watcher, const QString &name)
    {
        auto *button = bar.findChild<QAbstractButton *>(name);
        if (!button || !button->isVisibleTo(&bar) || !button->isEnabled())
            return {QStringLiteral("<cannot press %1>").arg(name)};
        const int before = watcher.count();
        button->click();
        QStringList boxes;
        for (int i = before; i < watcher.count(); ++i)
            boxes << watcher.boxes().at(i).title + QLatin1Char('/') + watcher.boxes().at(i).message;
        return boxes;
    }

    // The platform keeps the sample chart for the class's public teams or my team 1 (-1: for
    // neither), and the client has fetched teams and charts of both.
    bool storeChart(int chartKind)
    {
        PlatMgr *mgr = PlatMgr::instance();
        // The public chart's local copy would stand in for a chart the platform no longer has.
        QFile::remove(ClassDataApi::teamSeatFilePath(QStringLiteral("101"), 0));
        for (int kind : {0, 1}) {
            mCloud->platform().setUserData(QStringLiteral("seat_101_%1").arg(kind),
                                           kind == chartKind ? QString::fromUtf8(sampleChart()) : QString());
            QSignalSpy teams(mgr->classes(), &ClassDataApi::get_team_result);
            mgr->classes()->get_team(QStringLiteral("101"), kind);
            QSignalSpy seats(mgr->classes(), &ClassDataApi::get_team_seat_result);
            mgr->classes()->get_team_seat(QStringLiteral("101"), kind);
            if (!teams.wait(15000) || (seats.isEmpty() && !seats.wait(15000)))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
    }
    void cleanupTestCase() { mCloud.reset(); }

    // Each row presses a sequence of the bar's switches. Agents are refused the groups and the
    // seat chart with a box, and the state stays as far as the press had got; the pets are open
    // to everyone.
    void pressSequences_data()
    {
        QTest::addColumn<bool>("agent");
        QTest::addColumn<bool>("pets");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QStringList>("expectedSignals");
        QTest::addColumn<QStringList>("expectedBoxes");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("viewType");
        // Texts of the type, view and pet buttons.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("shown");

        const QString refusedGroups = QStringLiteral("提示/代理人无权操作小组功能");
        const QString refusedView = QStringLiteral("提示/代理人无权操作此功能");
        const QStringList listTools{"btnSwitchType", "btnTopList", "studentSizeSlider"};
        const QStringList chartTools{"btnSwitchType", "btnModifySeat", "btnTopList", "sliderSpacer"};
        const QStringList groupTools{"btnSwitchType", "btnTopList", "sliderSpacer"};
        const QStringList petTools{"btnSwitchType", "btnPetRule", "btnTopList"};
        const QStringList start{"选小组", "座次表视图", "萌宠乐园"};

        QTest::newRow("nothing pressed") << false << true << QStringList() << QStringList() << QStringList()
                                         << 0 << 0 << start << listTools;
        QTest::newRow("teacher: groups")
            << false << true << QStringList{"btnSwitchType"} << QStringList{"type_switched(2)"}
            << QStringList() << 2 << 0 << QStringList{"选学生", "座次表视图", "萌宠乐园"} << groupTools;
        QTest::newRow("teacher: groups and back")
            << false << true << QStringList{"btnSwitchType", "btnSwitchType"}
            << QStringList{"type_switched(2)", "type_switched(0)"} << QStringList() << 0 << 0 << start
            << listTools;
        QTest::newRow("teacher: seat chart")
            << false << true << QStringList{"btnSwitchView"} << QStringList{"view_type_switched(1)"}
            << QStringList() << 0 << 1 << QStringList{"选小组", "列表视图", "萌宠乐园"} << chartTools;
        QTest::newRow("teacher: seat chart and back")
            << false << true << QStringList{"btnSwitchView", "btnSwitchView"}
            << QStringList{"view_type_switched(1)", "view_type_switched(0)"} << QStringList() << 0 << 0
            << start << listTools;
        // The view switch first takes the groups back to the students, without a type signal.
        QTest::newRow("teacher: groups, then seat chart")
            << false << true << QStringList{"btnSwitchType", "btnSwitchView"}
            << QStringList{"type_switched(2)", "view_type_switched(1)"} << QStringList() << 0 << 1
            << QStringList{"选小组", "列表视图", "萌宠乐园"} << chartTools;
        // Groups chosen in the seat chart keep the chart's view value; back to the students the
        // slider returns although the view value still says seat chart.
        QTest::newRow("teacher: seat chart, groups, students")
            << false << true << QStringList{"btnSwitchView", "btnSwitchType", "btnSwitchType"}
            << QStringList{"view_type_switched(1)", "type_switched(2)", "type_switched(0)"} << QStringList()
            << 0 << 1 << QStringList{"选小组", "列表视图", "萌宠乐园"} << listTools;
        QTest::newRow("teacher: pets")
            << false << true << QStringList{"btnPet"} << QStringList{"view_type_switched(2)"} << QStringList()
            << 0 << 2 << QStringList{"选小组", "座次表视图", "常规模式"} << petTools;
        QTest::newRow("teacher: pets and back to the list")
            << false << true << QStringList{"btnPet", "btnPet"}
            << QStringList{"view_type_switched(2)", "view_type_switched(0)"} << QStringList() << 0 << 0
            << start << listTools;
        QTest::newRow("teacher: pets from the seat chart and back")
            << false << true << QStringList{"btnSwitchView", "btnPet", "btnPet"}
            << QStringList{"view_type_switched(1)", "view_type_switched(2)", "view_type_switched(1)"}
            << QStringList() << 0 << 1 << QStringList{"选小组", "列表视图", "萌宠乐园"} << chartTools;
        // From the pets, the view button toggles from the view the teacher came from.
        QTest::newRow("teacher: list, pets, view button goes to the seat chart")
            << false << true << QStringList{"btnPet", "btnSwitchView"}
            << QStringList{"view_type_switched(2)", "view_type_switched(1)"} << QStringList() << 0 << 1
            << QStringList{"选小组", "列表视图", "萌宠乐园"} << chartTools;
        QTest::newRow("teacher: seat chart, pets, view button goes to the list")
            << false << true << QStringList{"btnSwitchView", "btnPet", "btnSwitchView"}
            << QStringList{"view_type_switched(1)", "view_type_switched(2)", "view_type_switched(0)"}
            << QStringList() << 0 << 0 << start << listTools;
        // Leaving the pets for the groups sends only the type signal.
        QTest::newRow("teacher: pets, then groups")
            << false << true << QStringList{"btnPet", "btnSwitchType"}
            << QStringList{"view_type_switched(2)", "type_switched(2)"} << QStringList() << 2 << 0
            << QStringList{"选学生", "座次表视图", "萌宠乐园"} << groupTools;
        QTest::newRow("teacher: groups, then pets")
            << false << true << QStringList{"btnSwitchType", "btnPet"}
            << QStringList{"type_switched(2)", "view_type_switched(2)"} << QStringList() << 0 << 2
            << QStringList{"选小组", "座次表视图", "常规模式"} << petTools;
        QTest::newRow("teacher without pets: no pet buttons")
            << false << false << QStringList{"btnSwitchView"} << QStringList{"view_type_switched(1)"}
            << QStringList() << 0 << 1 << QStringList{"选小组", "列表视图", "<none>"} << chartTools;

        QTest::newRow("agent: groups refused")
            << true << true << QStringList{"btnSwitchType"} << QStringList() << QStringList{refusedGroups}
            << 0 << 0 << start << listTools;
        QTest::newRow("agent: seat chart refused")
            << true << true << QStringList{"btnSwitchView"} << QStringList() << QStringList{refusedView} << 0
            << 0 << start << listTools;
        QTest::newRow("agent: pets open, back to the list")
            << true << true << QStringList{"btnPet", "btnPet"}
            << QStringList{"view_type_switched(2)", "view_type_switched(0)"} << QStringList() << 0 << 0
            << start << listTools;
        // The pets are already left when the refusal comes: the pet button reads "萌宠乐园"
        // again, no view signal follows, and the pet tools stay as the pets had them.
        QTest::newRow("agent: seat chart from the pets refused")
            << true << true << QStringList{"btnPet", "btnSwitchView"} << QStringList{"view_type_switched(2)"}
            << QStringList{refusedView} << 0 << 0 << start << QStringList{"btnSwitchType", "btnTopList"};
        QTest::newRow("agent: groups from the pets refused")
            << true << true << QStringList{"btnPet", "btnSwitchType"} << QStringList{"view_type_switched(2)"}
            << QStringList{refusedGroups} << 0 << 2 << QStringList{"选小组", "座次表视图", "常规模式"}
            << petTools;
        QTest::newRow("agent without pets")
            << true << false << QStringList{"btnSwitchType", "btnSwitchView"} << QStringList()
            << QStringList{refusedGroups, refusedView} << 0 << 0
            << QStringList{"选小组", "座次表视图", "<none>"} << listTools;
    }
    void pressSequences()
    {
        QFETCH(bool, agent);
        QFETCH(bool, pets);
        QFETCH(QStringList, presses);
        QFETCH(QStringList, expectedSignals);
        QFETCH(QStringList, expectedBoxes);
        QFETCH(int, type);
        QFETCH(int, viewType);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, shown);
        QVERIFY(mCloud->login(agent));
        QVERIFY(mCloud->setPets(pets));

        MessageBoxWatcher watcher;
        RoundBottomBar bar(FeatureServices::ofProgram(), 0);
        QStringList *log = recordSignals(&bar);
        QCOMPARE(bar.findChild<QWidget *>(QStringLiteral("btnPet")) != nullptr, pets);
        QCOMPARE(bar.findChild<QWidget *>(QStringLiteral("btnPetRule")) != nullptr, pets);
        QStringList boxes;
        for (const QString &name : qAsConst(presses))
            boxes << press(bar, watcher, name);

        QCOMPARE(*log, expectedSignals);
        QCOMPARE(boxes, expectedBoxes);
        for (const SeenMessageBox &box : watcher.boxes()) {
            QVERIFY(box.autoTimeout);
            QCOMPARE(box.icon, QMessageBox::Information);
        }
        QCOMPARE(bar.state().type, type);
        QCOMPARE(bar.state().viewType, viewType);
        QCOMPARE((QStringList{text(bar, "btnSwitchType"), text(bar, "btnSwitchView"), text(bar, "btnPet")}),
                 texts);
        QCOMPARE(shownTools(bar), shown);
    }

    // Undo: disabled at start, enabled by the roster, disabled by every switch of the list (not
    // by the other switches); its press names the list.
    void undoFollowsTheList()
    {
        QVERIFY(mCloud->login(false));
        QVERIFY(mCloud->setPets(true));
        MessageBoxWatcher watcher;
        RoundBottomBar bar(FeatureServices::ofProgram(), 0);
        QStringList *log = recordSignals(&bar);
        auto *undo = bar.findChild<QToolButton *>(QStringLiteral("btnUndo"));
        QVERIFY(!undo->isEnabled());
        bar.enableUndo(true);
        press(bar, watcher, QStringLiteral("btnSwitchView"));
        press(bar, watcher, QStringLiteral("btnPet"));
        QVERIFY(undo->isEnabled());
        press(bar, watcher, QStringLiteral("btnUndo"));
        press(bar, watcher, QStringLiteral("btnSwitchType"));
        QVERIFY(!undo->isEnabled());
        bar.enableUndo(true);
        press(bar, watcher, QStringLiteral("btnUndo"));
        QCOMPARE(log->mid(2), (QStringList{"undo_clicked(0)", "type_switched(2)", "undo_clicked(2)"}));
        QCOMPARE(watcher.count(), 0);
    }

    // The plain buttons send their signals, with the list where they carry one; the slider sends
    // the size; "多选" swaps the toolbar for the strip, and "取消" swaps them back.
    void plainButtonsAndTheStrip()
    {
        QVERIFY(mCloud->login(false));
        QVERIFY(mCloud->setPets(false));
        MessageBoxWatcher watcher;
        RoundBottomBar bar(FeatureServices::ofProgram(), 0);
        bar.resize(1360, 90);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, kWindowWaitMs));
        QStringList *log = recordSignals(&bar);
        auto *toolBar = bar.findChild<QWidget *>(QStringLiteral("toolBar"));
        auto *strip = bar.findChild<QWidget *>(QStringLiteral("selectBar"));
        QVERIFY(toolBar->isVisibleTo(&bar));
        QVERIFY(!strip->isVisibleTo(&bar));
        QCOMPARE(toolBar->geometry(), bar.rect());
        QCOMPARE(strip->geometry(), bar.rect());

        for (const char *name : {"btnViewLimit", "btnBadgeDetail", "btnRandom", "btnTopList", "btnMinimize"})
            press(bar, watcher, QLatin1String(name));
        press(bar, watcher, QStringLiteral("btnSwitchType"));
        press(bar, watcher, QStringLiteral("btnRandom"));
        press(bar, watcher, QStringLiteral("btnTopList"));
        auto *slider = bar.findChild<MySlider *>(QStringLiteral("studentSizeSlider"));
        press(bar, watcher, QStringLiteral("btnSwitchType"));
        slider->buttons().at(3)->click();

        press(bar, watcher, QStringLiteral("btnMultiSelect"));
        QVERIFY(bar.isMultiSelect());
        QVERIFY(!toolBar->isVisibleTo(&bar));
        QVERIFY(strip->isVisibleTo(&bar));
        auto *all = bar.findChild<QCheckBox *>(QStringLiteral("btnSelectAll"));
        all->click();
        bar.updateSelectedCount(3);
        press(bar, watcher, QStringLiteral("btnBadgeIssue"));
        press(bar, watcher, QStringLiteral("btnCancel"));
        QVERIFY(!bar.isMultiSelect());
        QVERIFY(!all->isChecked());
        QVERIFY(toolBar->isVisibleTo(&bar));
        QVERIFY(!strip->isVisibleTo(&bar));

        QCOMPARE(*log,
                 (QStringList{"view_limit_clicked", "badge_detail_clicked", "random_clicked(0)",
                              "top_list_clicked(0)", "minimize_clicked", "type_switched(2)",
                              "random_clicked(2)", "top_list_clicked(2)", "type_switched(0)",
                              "student_size_changed(4)", "multi_select_mode(0,1)", "select_all_clicked(0,1)",
                              "badge_issue_clicked(0)", "multi_select_mode(0,0)"}));
        QCOMPARE(watcher.count(), 0);
    }

    // The award button counts the selection: "颁发" with the school's word for the badge in the
    // roster, "确定选择" in the picker; nothing to award or confirm disables it. "全选" follows
    // the views without sending anything.
    void awardButtonTexts_data()
    {
        QTest::addColumn<int>("pickerMode");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("roster, plain word") << 0 << QString() << 3 << QStringLiteral("颁发小红花(3)");
        QTest::newRow("roster, school's word")
            << 0 << QStringLiteral("积分卡") << 12 << QStringLiteral("颁发积分卡(12)");
        QTest::newRow("roster, nothing selected")
            << 0 << QStringLiteral("积分卡") << 0 << QStringLiteral("颁发积分卡(0)");
        QTest::newRow("picker") << 1 << QStringLiteral("积分卡") << 2 << QStringLiteral("确定选择(2)");
        QTest::newRow("picker, nothing selected") << 1 << QString() << 0 << QStringLiteral("确定选择(0)");
    }
    void awardButtonTexts()
    {
        QFETCH(int, pickerMode);
        QFETCH(QString, alias);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QVERIFY(useBadgeWord(mCloud->env().dataFile(QStringLiteral("alias.txt")), alias));

        RoundBottomBar bar(FeatureServices::ofProgram(), pickerMode);
        QStringList *log = recordSignals(&bar);
        auto *issue = bar.findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
        QCOMPARE(issue->text(), pickerMode == 0
                                    ? QStringLiteral("颁发") + (alias.isEmpty() ? "小红花" : alias)
                                    : QStringLiteral("请选择"));
        bar.updateSelectedCount(count);
        QCOMPARE(issue->text(), expected);
        QCOMPARE(issue->isEnabled(), count > 0);

        auto *all = bar.findChild<QCheckBox *>(QStringLiteral("btnSelectAll"));
        QCOMPARE(all != nullptr, pickerMode == 0);
        QCOMPARE(bar.findChild<QWidget *>(QStringLiteral("toolBar")) != nullptr, pickerMode == 0);
        if (all) {
            bar.updateAllSelected(true);
            QVERIFY(all->isChecked());
            bar.updateAllSelected(false);
            QVERIFY(!all->isChecked());
        } else {
            // The picker is its strip, on show from the start; its buttons confirm and cancel.
            QVERIFY(bar.findChild<QWidget *>(QStringLiteral("selectBar"))->isVisibleTo(&bar));
            if (issue->isEnabled())
                issue->click();
            bar.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            const QStringList expectedLog =
                count > 0 ? QStringList{"student_select", "cancel_select"} : QStringList{"cancel_select"};
            QCOMPARE(*log, expectedLog);
        }
        QVERIFY(MenuAliasMap::instance()->load(mCloud->env().dataFile(QStringLiteral("alias.txt"))));
    }

    // A seat chart stored for the class hides "选小组" from the start: its teams are reached
    // through the chart. A chart for the other set of teams, or none, leaves it.
    void seatChartHidesTheGroupButton_data()
    {
        QTest::addColumn<int>("chartKind");
        QTest::addColumn<bool>("typeButtonShown");
        QTest::newRow("no chart") << -1 << true;
        QTest::newRow("chart of the public teams") << 0 << false;
        QTest::newRow("chart of my team 1 only") << 1 << true;
    }
    void seatChartHidesTheGroupButton()
    {
        QFETCH(int, chartKind);
        QFETCH(bool, typeButtonShown);
        QVERIFY(mCloud->login(false));
        QVERIFY(storeChart(chartKind));
        QCOMPARE(PlatMgr::instance()->classes()->current_team_seat_data().isEmpty(), chartKind != 0);

        RoundBottomBar bar(FeatureServices::ofProgram(), 0);
        QCOMPARE(bar.findChild<QWidget *>(QStringLiteral("btnSwitchType"))->isVisibleTo(&bar),
                 typeButtonShown);
        // The seat chart stays reachable either way.
        QVERIFY(bar.findChild<QWidget *>(QStringLiteral("btnSwitchView"))->isVisibleTo(&bar));
        QVERIFY(storeChart(-1));
    }

    // "萌宠规则" opens what the pet feature installed; "修改座次表" can be hidden by the roster.
    void petRulesAndModifySeat()
    {
        QVERIFY(mCloud->login(false));
        QVERIFY(mCloud->setPets(true));
        MessageBoxWatcher watcher;
        RoundBottomBar bar(FeatureServices::ofProgram(), 0);
        QStringList *log = recordSignals(&bar);
        int opened = 0;
        press(bar, watcher, QStringLiteral("btnPet"));
        press(bar, watcher, QStringLiteral("btnPetRule"));
        TestRosterRewards::provide().petRules = [&opened] { ++opened; };
        press(bar, watcher, QStringLiteral("btnPetRule"));
        FeatureRegistry::instance()->provide<RosterRewards>(nullptr);
        QCOMPARE(opened, 1);

        press(bar, watcher, QStringLiteral("btnPet"));
        press(bar, watcher, QStringLiteral("btnSwitchView"));
        press(bar, watcher, QStringLiteral("btnModifySeat"));
        bar.hideModifySeat();
        QVERIFY(!shownTools(bar).contains(QStringLiteral("btnModifySeat")));
        QCOMPARE(*log, (QStringList{"view_type_switched(2)", "view_type_switched(0)", "view_type_switched(1)",
                                    "modify_seat_clicked"}));
    }
};

QTEST_MAIN(TestRoundBottomBar)
#include "tst_roundbottombar.moc"
