// The roster's team view and its member picker against the fake platform: cards from the class's
// teams, the lesson's points and the totals for the team score panel, multiple selection, and the
// picker that a single tap opens.

#include "badgeword.h"
#include "cloud/badge.h"
#include "cloud/teaminfo.h"
#include "foundation/menualiasmap.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "logcapture.h"
#include "roster/groupitem.h"
#include "roster/groupselector.h"
#include "roster/rosterrefreshflow.h"
#include "roster/studentitem.h"
#include "roster/teammemberselector.h"
#include "rostercloud.h"
#include "shell/featureregistry.h"
#include "shell/teamscoreboard.h"
#include "teamfixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The team score panel as the roster's team view reaches it, handing the totals to `show`.
// The team-score panel, of which the roster's team view only fills in the totals.
struct TeamTotals : TeamScoreBoard
{
    // Must be set before the panel is handed out, since calling an empty std::function throws.
    // initTestCase() does so before registering it.
    std::function<void(const QList<TeamInfo *> &)> show;
    void setData(const QList<TeamInfo *> &teams) override { show(teams); }
    void updateData(const QList<TeamInfo *> &, const QString &) override {}
    void expand() override {}
    void contract() override {}
    void reset() override {}
    void clearCurrentScores() override {}
    void addScore(int, int) override {}
    void commitScores(const QString &) override {}
};

// Holds copies of the fields, so a test can compare them after the call without relying on the
// TeamInfo pointers it was given.
struct PanelRecord
{
    QString name;
    int id;
    int total;
};

// Takes the first argument of each recorded emission, in the order emitted. A QSignalSpy can be
// passed directly because it is itself a list of argument lists. The signal must have at least one
// argument.
QList<int> ints(const QList<QList<QVariant>> &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toInt());
    return out;
}

QList<bool> bools(const QList<QList<QVariant>> &spy)
{
    QList<bool> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toBool());
    return out;
}

QString labelText(QWidget *in, const char *name)
{
    auto *label = in->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// What one students_selected emission carried. The defaults match no real issue, and the count
// shows whether the signal came exactly once.
struct Issued
{
    int teamId = -1;
    QList<int> ids;
    bool all = false;
    int count = 0;
};

} // namespace

class TstGroupSelector : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RosterCloud> mCloud;
    // Only the latest hand-over, because each call clears the list before filling it.
    QList<PanelRecord> mPanel;
    // Tells a panel that was never called from one that was called with no teams; the list above
    // is empty in both cases.
    int mPanelCalls = 0;

    // The roster window's content as the team view sees it: the selector fills it.
    struct Host
    {
        QWidget window;
        // Owned by the window as its child. The refresh flow is declared after the window, so it
        // is destroyed first and its connection goes before the selector does.
        GroupSelector *selector = nullptr;
        // Passes the platform's points on, as the roster does.
        RosterRefreshFlow refresh{FeatureServices::ofProgram()};
        // The connection exists only from here on, so a test that wants points to arrive as an
        // update must build its Host before loading them. The fixed 1600 by 900 size is what the
        // geometry checks count on.
        Host()
        {
            window.resize(1600, 900);
            selector = new GroupSelector(FeatureServices::ofProgram(), &window);
            QObject::connect(&refresh, &RosterRefreshFlow::team_points_changed, selector,
                             &GroupSelector::showTeamPoints);
            selector->setGeometry(0, 0, 1600, 900);
            window.show();
        }
        // Null when no picker is open. A picker that is closing but not yet deleted is still
        // found, so a test that opens a second one waits for the first to go.
        TeamMemberSelector *picker() const { return window.findChild<TeamMemberSelector *>(); }
    };

    // The word is kept outside the Host and outlives it, so tests that depend on it set it
    // themselves. A failed check here ends only this helper; the test is marked as failed but its
    // body runs on.
    void setAlias(const QString &alias)
    {
        QVERIFY(useBadgeWord(mCloud->env().dataFile(QStringLiteral("alias.txt")), alias));
    }

    // Opens the picker for the team at position by a single tap.
    TeamMemberSelector *openPicker(Host &host, int position)
    {
        // The click is delivered synchronously, so the picker it opens can already be looked up on
        // the next line.
        QTest::mouseClick(host.selector->items().at(position), Qt::LeftButton);
        return host.picker();
    }

private Q_SLOTS:
    void initTestCase()
    {
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
        auto totals = std::make_unique<TeamTotals>();
        // The panel outlives every single test in the registry and writes into this object, so
        // cleanupTestCase() has to withdraw it while the object is still alive.
        totals->show = [this](const QList<TeamInfo *> &teams) {
            ++mPanelCalls;
            mPanel.clear();
            for (const TeamInfo *info : teams) {
                // Everything but the name, id and total stays as a new record has it.
                QCOMPARE(info->rank, 0);
                // A mismatch leaves only this lambda. The test is then marked as failed and the
                // copied list stays shorter than the one handed over.
                QCOMPARE(info->currentScore, 0);
                QCOMPARE(info->hasCompleted, false);
                mPanel.append({info->teamName, info->teamId, info->totalScore});
            }
        };
        FeatureRegistry::instance()->provide<TeamScoreBoard>(std::move(totals));
    }

    // Runs before every test function and every data row. Faults are cleared first because
    // pointsAndTheScorePanel() ends with an error reply still set on the points path, and the
    // loads below need normal answers.
    void init()
    {
        mCloud->platform().clearFaults();
        QVERIFY(TeamFixture::loadTeams(mCloud->platform(), TeamFixture::threeTeams()));
        // No results yet for this lesson.
        QCOMPARE(TeamFixture::loadPoints(mCloud->platform(), R"({"code":0,"msg":"","datas":[]})"), 0);
        // Reset after the loads, so each test counts from zero whatever came before.
        mPanel.clear();
        mPanelCalls = 0;
    }

    void cleanupTestCase() { FeatureRegistry::instance()->provide<TeamScoreBoard>(nullptr); }

    // One card per team: members in the roster get a label, every member counts in "%1人", the
    // card grows by one label height per label, and the row steps 180 units.
    void cardsFromTheTeams()
    {
        Host host;
        const QList<GroupItem *> cards = host.selector->items();
        QCOMPARE(cards.size(), 3);
        struct Expect
        {
            QString name;
            QString count;
            QStringList members;
        };
        const QList<Expect> expected = {
            {"甲组", "5人", {"刘佳怡", "黄可馨", "周欣怡", "马一诺", "郭天佑"}},
            {"乙组", "3人", {"林梓轩", "李俊杰"}},
            {"丙组", "2人", {}},
        };
        int tallest = 0;
        for (int i = 0; i < cards.size(); ++i) {
            GroupItem *card = cards.at(i);
            QCOMPARE(labelText(card, "teamName"), expected.at(i).name);
            QCOMPARE(labelText(card, "teamCount"), expected.at(i).count);
            // init() has loaded an empty result list, so the cards start at 0 and not at points
            // from an earlier test.
            QCOMPARE(labelText(card, "teamScore"), QStringLiteral("0\u2019"));
            QStringList members;
            // Children are found in the order they were added, so this also checks the order of
            // the names on the card.
            for (QLabel *label : card->findChildren<QLabel *>(QStringLiteral("teamMember")))
                members.append(label->text());
            QCOMPARE(members, expected.at(i).members);
            const int n = expected.at(i).members.size();
            // Each part is scaled and rounded by itself and the 2 is not scaled. At scale 1 the
            // three cards are 89 + 5 * 40 + 2 = 291, 89 + 2 * 40 + 2 = 171 and 91 high.
            QCOMPARE(card->height(), scaledInt(89) + n * scaledInt(40) + 2);
            QCOMPARE(card->width(), scaledInt(150));
            // The margin of 30 and the step of 180 are plain pixels, unlike the card's own width,
            // which follows the scale.
            QCOMPARE(card->pos(), QPoint(30 + 180 * i, 30));
            // Asks whether the mark would show if its card did, so the answer does not depend on
            // the state of the window.
            QVERIFY(!card->findChild<QLabel *>(QStringLiteral("teamCheckBox"))->isVisibleTo(card));
            tallest = qMax(tallest, card->height());
        }
        auto *content = host.selector->findChild<QWidget *>(QStringLiteral("content"));
        // Three steps of 180 between margins of 30 make 600. The height follows the tallest card,
        // at scale 1 60 + 291 = 351.
        QCOMPARE(content->size(), QSize(30 + 3 * 180 + 30, 60 + tallest));
        // The scroll area covers the whole selector, also after a resize.
        host.selector->resize(700, 500);
        QCOMPARE(host.selector->findChild<QWidget *>(QStringLiteral("touchScrollArea"))->geometry(),
                 QRect(0, 0, 700, 500));
    }

    void noTeamsShowsTheGreyText()
    {
        // Replaces the three teams from init() before the Host is built, so the selector starts
        // out with none.
        QVERIFY(TeamFixture::loadTeams(mCloud->platform(), TeamFixture::noTeams()));
        Host host;
        QVERIFY(host.selector->items().isEmpty());
        auto *label = host.selector->findChild<QLabel *>(QStringLiteral("noTeamLabel"));
        QVERIFY(label);
        QVERIFY(label->text().startsWith(QStringLiteral("当前未配置小组信息。\n")));
        QVERIFY(label->text().endsWith(QStringLiteral("【学生管理】-【小组管理】-【创建公共小组】")));
        QVERIFY(label->styleSheet().contains(QStringLiteral("#cccccc")));
        QCOMPARE(label->geometry(), QRect(30, 30, 800, 200));
        // Nothing to act on; the points refresh hands the panel nothing either.
        host.selector->selectAll(true);
        QVERIFY(host.selector->selectedPositions().isEmpty());
        QCOMPARE(TeamFixture::loadPoints(mCloud->platform(), TeamFixture::points()), 0);
        // The counter is checked and not the list, which would be empty after a call with no teams
        // as well.
        QCOMPARE(mPanelCalls, 0);
    }

    // Points: the first result's first entry per team, else 0; the panel gets the result's
    // current teams in its order under the entry's name; a failed refresh keeps what is shown.
    void pointsAndTheScorePanel()
    {
        // Built before the points are loaded, so they reach the cards through the refresh signal
        // and not through construction.
        Host host;
        LogCapture log;
        QCOMPARE(TeamFixture::loadPoints(mCloud->platform(), TeamFixture::points()), 0);
        const QList<GroupItem *> cards = host.selector->items();
        QCOMPARE(labelText(cards.at(0), "teamScore"), QStringLiteral("12\u2019"));
        // The second team has no entry in the result and falls back to 0.
        QCOMPARE(labelText(cards.at(1), "teamScore"), QStringLiteral("0\u2019"));
        QCOMPARE(labelText(cards.at(2), "teamScore"), QStringLiteral("7\u2019"));
        QCOMPARE(mPanelCalls, 1);
        QCOMPARE(mPanel.size(), 3);
        // Three records, but not one per team. Team 11 is listed twice, and the panel receives
        // both 12 and 99 while the card keeps the first, 12. Team 12 has no entry and is left out
        // altogether.
        const QList<PanelRecord> expected = {{"丙组(改名)", 13, 7}, {"甲组", 11, 12}, {"甲组重复", 11, 99}};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(mPanel.at(i).name, expected.at(i).name);
            QCOMPARE(mPanel.at(i).id, expected.at(i).id);
            QCOMPARE(mPanel.at(i).total, expected.at(i).total);
        }
        QVERIFY(log.contains(QStringLiteral(" info.totalScore 7  13 丙组(改名)")));
        // One log line per record handed over, the repeated team included.
        QCOMPARE(log.count(QStringLiteral(" info.totalScore")), 3);

        // A built card also starts from the results already stored.
        Host later;
        // This selector was built after the refresh, so no signal has brought it the 12; it can
        // only come from the stored results.
        QCOMPARE(labelText(later.selector->items().at(0), "teamScore"), QStringLiteral("12\u2019"));

        // A failed reply changes nothing.
        mCloud->platform().clearFaults();
        mCloud->platform().setCode(FakePlatform::Platform, TeamFixture::kPointsPath, 500,
                                   QStringLiteral("系统错误"));
        // loadPoints() returns the code of the reply, which is 0 in the successful loads above.
        QCOMPARE(TeamFixture::loadPoints(mCloud->platform(), QByteArray()), 500);
        QCOMPARE(labelText(cards.at(0), "teamScore"), QStringLiteral("12\u2019"));
        QCOMPARE(labelText(cards.at(2), "teamScore"), QStringLiteral("7\u2019"));
        // Still the single call from the first load: neither building the second selector nor the
        // failed reply reached the panel.
        QCOMPARE(mPanelCalls, 1);
    }

    // Loads real points first, so that the empty result has to overwrite 12 and 7 and does not
    // merely leave the cards at their starting value.
    void withoutResultsEveryTeamAtZero()
    {
        Host host;
        QCOMPARE(TeamFixture::loadPoints(mCloud->platform(), TeamFixture::points()), 0);
        QCOMPARE(TeamFixture::loadPoints(mCloud->platform(), R"({"code":0,"msg":"","datas":[]})"), 0);
        for (GroupItem *card : host.selector->items())
            QCOMPARE(labelText(card, "teamScore"), QStringLiteral("0\u2019"));
        QCOMPARE(mPanel.size(), 3);
        // With no result to follow, the panel gets the class's own teams, under their own names
        // and in their own order.
        const QList<PanelRecord> expected = {{"甲组", 11, 0}, {"乙组", 12, 0}, {"丙组", 13, 0}};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(mPanel.at(i).name, expected.at(i).name);
            QCOMPARE(mPanel.at(i).id, expected.at(i).id);
            QCOMPARE(mPanel.at(i).total, 0);
        }
    }

    // Taps and selection are card positions. Counts and allSelected hold one value per tap, since
    // each tap emits both signals; checked holds the final mark of each card.
    void multipleSelection_data()
    {
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<bool>>("allSelected");
        QTest::addColumn<QList<bool>>("checked");

        QTest::newRow("one") << QList<int>{1} << QList<int>{1} << QList<int>{1} << QList<bool>{false}
                             << QList<bool>{false, true, false};
        // The second tap takes the card out again, so the count goes 1, 0, and all_selected(false)
        // is sent both times.
        QTest::newRow("tap twice") << QList<int>{1, 1} << QList<int>{} << QList<int>{1, 0}
                                   << QList<bool>{false, false} << QList<bool>{false, false, false};
        // The selection keeps the order of the taps and is not sorted by position. Only the third
        // tap, which completes the three cards, reports true.
        QTest::newRow("every card, in tap order")
            << QList<int>{2, 0, 1} << QList<int>{2, 0, 1} << QList<int>{1, 2, 3}
            << QList<bool>{false, false, true} << QList<bool>{true, true, true};
        // The selection grows to 0, 1, 2 and then loses 1, leaving 0, 2. The fourth tap must
        // report false again, or a listener would go on believing that every card is selected.
        QTest::newRow("one off again")
            << QList<int>{0, 1, 2, 1} << QList<int>{0, 2} << QList<int>{1, 2, 3, 2}
            << QList<bool>{false, false, true, false} << QList<bool>{true, false, true};
    }

    void multipleSelection()
    {
        QFETCH(QList<int>, taps);
        QFETCH(QList<int>, selection);
        QFETCH(QList<int>, counts);
        QFETCH(QList<bool>, allSelected);
        QFETCH(QList<bool>, checked);

        Host host;
        host.selector->setMultiSelectMode(true);
        for (GroupItem *card : host.selector->items())
            QVERIFY(card->findChild<QLabel *>(QStringLiteral("teamCheckBox"))->isVisibleTo(card));
        // Created after the mode switch, so the spies record only what the taps emit.
        QSignalSpy count(host.selector, &GroupSelector::select_count_changed);
        QSignalSpy all(host.selector, &GroupSelector::all_selected);
        for (int tap : taps)
            QTest::mouseClick(host.selector->items().at(tap), Qt::LeftButton);
        QCOMPARE(host.selector->selectedPositions(), selection);
        QCOMPARE(ints(count), counts);
        QCOMPARE(bools(all), allSelected);
        for (int i = 0; i < checked.size(); ++i)
            QCOMPARE(host.selector->items().at(i)->isChecked(), checked.at(i));
        // No picker in multiple selection.
        QVERIFY(!host.picker());

        QList<int> teamIds;
        QObject::connect(host.selector, &GroupSelector::teams_selected, [&teamIds](const QList<Team> &teams) {
            for (const Team &team : teams)
                teamIds.append(team.id);
        });
        host.selector->emitSelectedTeams();
        QList<int> expectedIds;
        // The fixture's team ids run from 11 in card order, so a selection of 2, 0, 1 must be sent
        // as 13, 11, 12.
        for (int p : selection)
            expectedIds.append(11 + p);
        QCOMPARE(teamIds, expectedIds);
    }

    void selectAllAndModeSwitch()
    {
        Host host;
        host.selector->setMultiSelectMode(true);
        QSignalSpy count(host.selector, &GroupSelector::select_count_changed);
        QSignalSpy all(host.selector, &GroupSelector::all_selected);
        host.selector->selectAll(true);
        QCOMPARE(host.selector->selectedPositions(), (QList<int>{0, 1, 2}));
        QCOMPARE(ints(count), QList<int>{3});
        // Selecting everything by call reports the count once and does not send all_selected,
        // which the taps in multipleSelection() do send.
        QVERIFY(all.isEmpty());
        for (GroupItem *card : host.selector->items())
            QVERIFY(card->isChecked());
        host.selector->selectAll(false);
        QVERIFY(host.selector->selectedPositions().isEmpty());
        // The spy accumulates: 3 from selecting all, then 0 from clearing.
        QCOMPARE(ints(count), (QList<int>{3, 0}));

        // Switching off unchecks and hides the marks; either way the selection empties.
        QTest::mouseClick(host.selector->items().at(1), Qt::LeftButton);
        host.selector->setMultiSelectMode(false);
        QVERIFY(host.selector->selectedPositions().isEmpty());
        for (GroupItem *card : host.selector->items()) {
            QVERIFY(!card->isChecked());
            QVERIFY(!card->findChild<QLabel *>(QStringLiteral("teamCheckBox"))->isVisibleTo(card));
        }
        // Sets a selection while the mode is off, team 12 being the card at position 1, so that
        // switching the mode on has something to empty.
        host.selector->onWillBadgeToTeams({Team{12, {}, {}}});
        host.selector->setMultiSelectMode(true);
        QVERIFY(host.selector->selectedPositions().isEmpty());
    }

    // The roll call picks teams by id: they become the selection without a signal or a check
    // mark, and the badge then flies onto those cards.
    void externalSelectionTargetsTheFlight()
    {
        Host host;
        QSignalSpy count(host.selector, &GroupSelector::select_count_changed);
        // Id 77 belongs to no card and is skipped. The result follows the cards and not the given
        // order: 13 and 11 become positions 0 and 2.
        host.selector->onWillBadgeToTeams({Team{13, {}, {}}, Team{77, {}, {}}, Team{11, {}, {}}});
        QCOMPARE(host.selector->selectedPositions(), (QList<int>{0, 2}));
        QVERIFY(count.isEmpty());
        for (GroupItem *card : host.selector->items())
            QVERIFY(!card->isChecked());

        LogCapture log;
        // The start point is passed in global coordinates, so the test converts a point it knows
        // in the selector.
        const QPoint from = host.selector->mapToGlobal(QPoint(800, 700));
        host.selector->playBadgeIssueAnimation(Badge(), from);
        QVERIFY(log.contains(QStringLiteral("playBadgeIssueAnimation count: 2")));
        const QList<QLabel *> flights = host.selector->findChildren<QLabel *>(QStringLiteral("badgeFlight"));
        QCOMPARE(flights.size(), 2);
        // The badge starts at 70 by 70 centred on the start point, which puts its top left corner
        // at 765, 665.
        QCOMPARE(flights.first()->geometry(), QRect(800 - 35, 700 - 35, 70, 70));
        // Each lands centred across its card, 80 px above the card's bottom, and then closes.
        for (int i = 0; i < flights.size(); ++i) {
            GroupItem *card = host.selector->items().at(i == 0 ? 0 : 2);
            // The end size is 40 by 40. At scale 1 the first card is 150 by 291, so its badge
            // lands 55 to the right of and 211 below the card's corner. mapTo() adds where the
            // card stands in the selector.
            const QRect end(card->mapTo(host.selector, QPoint((card->width() - 40) / 2, card->height() - 80)),
                            QSize(40, 40));
            auto *animation = flights.at(i)->findChild<QPropertyAnimation *>();
            QVERIFY(animation);
            QCOMPARE(animation->endValue().toRect(), end);
            QCOMPARE(animation->duration(), 800);
            QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutQuad);
        }
        // The flight takes 800 ms; the long limit only leaves room for a slow machine. Waiting
        // here runs the event loop, which the animation and the removal of the labels need.
        QTRY_VERIFY_WITH_TIMEOUT(
            host.selector->findChildren<QLabel *>(QStringLiteral("badgeFlight")).isEmpty(), 10000);
    }

    // A single tap opens the picker over the whole content, every member checked.
    void pickerOpensWithEveryMemberChecked()
    {
        setAlias(QString());
        Host host;
        TeamMemberSelector *picker = openPicker(host, 0);
        QVERIFY(picker);
        // The tap also makes the team the selection, although multiple selection is off.
        QCOMPARE(host.selector->selectedPositions(), QList<int>{0});
        QCOMPARE(picker->geometry(), host.window.rect());
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(picker->content()->size(), QSize(630, 410));
        QCOMPARE(picker->findChild<RoundTitleBar *>()->geometry(), QRect(0, 0, 630, 50));
        QCOMPARE(picker->items().size(), 5);
        for (StudentItem *card : picker->items())
            QVERIFY(card->isChecked());
        QCOMPARE(picker->selectedPositions(), (QList<int>{0, 1, 2, 3, 4}));
        auto *all = picker->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"));
        auto *issue = picker->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
        QVERIFY(all->isChecked());
        QCOMPARE(issue->text(), QStringLiteral("给小组颁发小红花"));
        QVERIFY(issue->isEnabled());
    }

    // Every member starts checked, so each tap first takes one out. The caption names the whole
    // team only while nobody is left out; otherwise it carries the number still checked.
    void pickerCaptions_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("allChecked");

        QTest::newRow("one of five off")
            << QString() << QList<int>{2} << "多人颁发小红花(4)" << true << false;
        // With nobody left the caption shows 0 and the button is disabled, so an empty award
        // cannot be issued.
        QTest::newRow("every one off")
            << QString() << QList<int>{0, 1, 2, 3, 4} << "多人颁发小红花(0)" << false << false;
        // Cards 3 and 1 are each tapped twice and end up checked. The caption and the box must
        // both return to the whole-team state.
        QTest::newRow("all back on") << QString() << QList<int>{3, 1, 1, 3} << "给小组颁发小红花" << true
                                     << true;
        QTest::newRow("alias, all") << "奖章" << QList<int>{} << "给小组颁发奖章" << true << true;
        // Two of the five are off, leaving 3, and the alias takes the place of the usual word in
        // this caption too.
        QTest::newRow("alias, some") << "奖章" << QList<int>{0, 4} << "多人颁发奖章(3)" << true << false;
    }

    void pickerCaptions()
    {
        QFETCH(QString, alias);
        QFETCH(QList<int>, taps);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(bool, allChecked);

        // Set before the picker opens, so its captions are built with this word.
        setAlias(alias);
        Host host;
        TeamMemberSelector *picker = openPicker(host, 0);
        QVERIFY(picker);
        for (int tap : taps)
            QTest::mouseClick(picker->items().at(tap), Qt::LeftButton);
        auto *issue = picker->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
        QCOMPARE(issue->text(), caption);
        QCOMPARE(issue->isEnabled(), enabled);
        QCOMPARE(picker->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"))->isChecked(), allChecked);
        setAlias(QString());
    }

    void pickerSelectAllBox()
    {
        Host host;
        TeamMemberSelector *picker = openPicker(host, 0);
        auto *all = picker->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"));
        auto *issue = picker->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
        // The box starts checked, so the first click clears every member and the second brings
        // them all back.
        all->click();
        QVERIFY(picker->selectedPositions().isEmpty());
        for (StudentItem *card : picker->items())
            QVERIFY(!card->isChecked());
        QVERIFY(!issue->isEnabled());
        all->click();
        QCOMPARE(picker->selectedPositions(), (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(issue->text(), QStringLiteral("给小组颁发小红花"));
    }

    void pickerForATeamWithoutRosterMembers()
    {
        Host host;
        LogCapture log;
        TeamMemberSelector *picker = openPicker(host, 2);
        QVERIFY(picker);
        // The log counts the members in the team's record, while cards are made only for those in
        // the roster, here none.
        QVERIFY(log.contains(QStringLiteral("member count: 2")));
        QVERIFY(picker->items().isEmpty());
        QVERIFY(picker->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"))->isChecked());
        auto *issue = picker->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
        QCOMPARE(issue->text(), QStringLiteral("给小组颁发小红花"));
        // No card is unchecked, so the box and the caption still stand for the whole team, but
        // there is nobody to send to and the button stays disabled.
        QVERIFY(!issue->isEnabled());
    }

    // With clearFirst the box is clicked once to uncheck everybody, so the taps then add members;
    // without it they remove them.
    void issuing_data()
    {
        QTest::addColumn<int>("team");
        QTest::addColumn<bool>("clearFirst");
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<bool>("all");

        QTest::newRow("whole team, record order")
            << 0 << false << QList<int>{} << QList<int>{101001, 101002, 101003, 101004, 101005} << true;
        // A partial choice is sent in tap order: cards 3, 0, 4 give 101004, 101001, 101005.
        QTest::newRow("some, in tap order")
            << 0 << true << QList<int>{3, 0, 4} << QList<int>{101004, 101001, 101005} << false;
        // Once every card is ticked the ids go out in record order, although the taps ran
        // backwards, and the award counts as one for the whole team.
        QTest::newRow("ticked back to all") << 0 << true << QList<int>{4, 3, 2, 1, 0}
                                            << QList<int>{101001, 101002, 101003, 101004, 101005} << true;
        // The team's record has three members but only two are in the roster. Whether all are
        // chosen is judged by the cards shown, so the flag is true with two ids.
        QTest::newRow("members who left are never sent")
            << 1 << false << QList<int>{} << QList<int>{101006, 101007} << true;
        QTest::newRow("one of a team with one gone")
            << 1 << false << QList<int>{0} << QList<int>{101007} << false;
    }

    void issuing()
    {
        QFETCH(int, team);
        QFETCH(bool, clearFirst);
        QFETCH(QList<int>, taps);
        QFETCH(QList<int>, ids);
        QFETCH(bool, all);

        Host host;
        Issued issued;
        QObject::connect(host.selector, &GroupSelector::students_selected,
                         [&issued](const Team &t, const QList<int> &list, bool isAll) {
                             issued.teamId = t.id;
                             issued.ids = list;
                             issued.all = isAll;
                             ++issued.count;
                         });
        // A QPointer, because the picker is deleted after issuing and the last check waits for the
        // pointer to turn null.
        QPointer<TeamMemberSelector> picker = openPicker(host, team);
        QVERIFY(picker);
        if (clearFirst)
            picker->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"))->click();
        for (int tap : taps)
            QTest::mouseClick(picker->items().at(tap), Qt::LeftButton);
        // The signal arrives during the click, so its values can be compared without waiting.
        picker->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"))->click();
        QCOMPARE(issued.count, 1);
        QCOMPARE(issued.teamId, 11 + team);
        QCOMPARE(issued.ids, ids);
        QCOMPARE(issued.all, all);
        QTRY_VERIFY(picker.isNull());
    }

    // Closing by the title bar or outside the panel reports nothing.
    void closingEmitsNothing()
    {
        Host host;
        int emitted = 0;
        QObject::connect(host.selector, &GroupSelector::students_selected, [&emitted] { ++emitted; });

        QPointer<TeamMemberSelector> picker = openPicker(host, 0);
        Q_EMIT picker->findChild<RoundTitleBar *>()->close_clicked();
        // The first picker must be gone before the next opens, or the lookup in openPicker() could
        // return the old one.
        QTRY_VERIFY(picker.isNull());

        picker = openPicker(host, 1);
        // The picker covers the whole window, so a point in its corner is still on the picker but
        // off the 630 by 410 panel.
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_VERIFY(picker.isNull());
        // Checked only after both pickers are deleted, so an emission during closing would be
        // counted too.
        QCOMPARE(emitted, 0);
    }
};

// Creates the QApplication that the widgets need. The moc output is included below because the
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstGroupSelector)
#include "tst_groupselector.moc"
