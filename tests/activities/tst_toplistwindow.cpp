// The badge leaderboard against the fake platform: the request each board and filter sends, how a
// board switch resets the filters, the order and ranks of the rows for each kind of type filter,
// the team rows built from the students' counts, and what failed, late and shorter replies do.
#include "../roster/rostercloud.h"
#include "activities/activitiesfeatures.h"
#include "activities/toplistitem.h"
#include "activities/toplistwindow.h"
#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/iwidget.h"
#include "foundation/progressbar.h"
#include "messageboxwatcher.h"
#include "mouseinput.h"
#include "roster/rosteractivities.h"
#include "shell/featureregistry.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The student and team boards both ask the first path and the progress board asks the second. The
// routes, the request counts and the simulated faults are all keyed by these strings.
const QString kBadgeCount = QStringLiteral("/student/badgecount.htm");
const QString kWeekCount = QStringLiteral("/student/badge/weekcount.htm");

// The school's badges with a needs-improvement badge first, so that the progress board's praise
// list and the full list number apart.
QByteArray leaderboardBadgeList()
{
    QJsonArray datas;
    const struct
    {
        int id;
        const char *name;
        // The order matters to the tests: badge 4, the needs-improvement one, is at position 0.
        // The student board's type filter therefore reaches it at index 3, while index 1 of the
        // progress board is badge 1.
        int prop;
    } badges[] = {{4, "作业未交", 1}, {1, "认真听讲", 0}, {2, "积极发言", 0}, {3, "乐于助人", 0}};
    for (const auto &b : badges) {
        const QJsonObject reason{{"id", b.id * 10},    {"title", QString::fromUtf8(b.name)},
                                 {"remark", ""},       {"bonuspoint", b.prop ? -1 : 1},
                                 {"maxBonuspoint", 5}, {"minBonuspoint", -5},
                                 {"questionEnable", 0}};
        datas.append(QJsonObject{{"id", b.id},
                                 {"name", QString::fromUtf8(b.name)},
                                 {"prop", b.prop},
                                 {"bonuspoint", 1},
                                 {"imgUrl", ""},
                                 {"res", QJsonArray{reason}}});
    }
    return QJsonDocument(QJsonObject{{"code", 0}, {"msg", ""}, {"total", datas.size()}, {"datas", datas}})
        .toJson(QJsonDocument::Compact);
}

// One student in a faked reply, used for both boards: the points are sent as bonusPoints on one
// path and as incPoint on the other.
struct Entry
{
    int sid;
    QString name;
    int points;
};

// Zero points count as a positive badge here, so the partial counts add up to the single badge for
// any points. With -3 the negative count is 1 and negativepoints is -3.
QJsonObject badgeCountJson(const Entry &e)
{
    return {{"sid", e.sid},
            {"empName", e.name},
            {"badgeCount", 1},
            {"positiveBadgeCount", e.points >= 0 ? 1 : 0},
            {"negativeBadgeCount", e.points < 0 ? 1 : 0},
            {"bonusPoints", e.points},
            {"positivepoints", e.points >= 0 ? e.points : 0},
            {"negativepoints", e.points < 0 ? e.points : 0},
            {"badge", QJsonObject{{"semesterCount", 1}}}};
}

// Entries named "生1", "生2"... with these points, sids from 101001.
QList<Entry> entries(const QList<int> &points)
{
    // The number in a name is the entry's place in the reply, so the names read from a sorted
    // board tell where each row came from.
    QList<Entry> out;
    for (int i = 0; i < points.size(); ++i)
        out << Entry{101001 + i, QStringLiteral("生%1").arg(i + 1), points.at(i)};
    return out;
}

// Reads the rows through the layout, which gives them in display order; a search among the child
// widgets would not promise that. Layout items that are not rows are skipped. A layout that is not
// found gives an empty list, the same as a board without rows.
QList<TopListItem *> rowsOf(TopListWindow *w, const char *layout)
{
    QList<TopListItem *> out;
    auto *rows = w->findChild<QVBoxLayout *>(QLatin1String(layout));
    for (int i = 0; rows && i < rows->count(); ++i) {
        if (auto *row = qobject_cast<TopListItem *>(rows->itemAt(i)->widget()))
            out << row;
    }
    return out;
}

// A missing label reads as an empty string, so names and ranks can be collected without a null
// check in each caller.
QString labelText(const QWidget *row, const char *name)
{
    const auto *label = row->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

// Names of the rows in order.
QStringList namesOf(const QList<TopListItem *> &rows)
{
    QStringList out;
    for (const TopListItem *row : rows)
        out << labelText(row, "labelName");
    return out;
}

// Text that is no number, or a missing label, becomes 0, which none of the expected rank lists
// contains.
QList<int> ranksOf(const QList<TopListItem *> &rows)
{
    QList<int> out;
    for (const TopListItem *row : rows)
        out << labelText(row, "labelRank").toInt();
    return out;
}

// The medal each row wears, by the rank its picture shows; 0 without one.
QList<int> medalsOf(const QList<TopListItem *> &rows)
{
    QList<int> out;
    // The medal is recognised by comparing pixels with the three pictures, so a row with the wrong
    // medal is caught and not just a row without one. A picture that matches none of them also
    // gives 0.
    for (const TopListItem *row : rows) {
        const auto *medal = row->findChild<QLabel *>(QStringLiteral("labelMedal"));
        int which = 0;
        const QImage shown =
            medal ? medal->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32)
                  : QImage();
        for (int rank = 1; !shown.isNull() && rank <= 3; ++rank) {
            const QImage want = QImage(QStringLiteral(":/timages/top_list_%1.png").arg(rank))
                                    .convertToFormat(QImage::Format_ARGB32);
            if (shown == want)
                which = rank;
        }
        out << (medal ? which : 0);
    }
    return out;
}

// Turns the query into sorted "key=value" strings, so a test does not depend on the order of the
// parameters. The expected lists must be written in sorted order too: badgeId, groupId, issueRole,
// prop, teacherUserId, type.
QStringList sortedQuery(const FakePlatform::Request &r)
{
    QStringList out;
    for (auto it = r.query.cbegin(); it != r.query.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    out.sort();
    return out;
}

void tap(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

} // namespace

// Drives real windows against one faked platform that lives for the whole run. A test sets the
// entries to be sent, opens a board with open(), changes it with choose() or tapTab(), and then
// reads the rows from the layouts. These helpers wait for the reply's signal, so the rows can be
// checked as soon as they return.
class TestTopListWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;
    // Records the message boxes that come up, so tests can check their text or that there were
    // none.
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    // Guarded pointers, because a window may delete itself on closing before cleanup() gets to it.
    QList<QPointer<QWidget>> mWindows;
    // Read by the route when a request arrives, not when the route is set up. Set it before open()
    // or choose() for it to count.
    QList<Entry> mBadgeReply;
    // The same for the progress board, where the points are the increase.
    QList<Entry> mProgressReply;

    // Counts both paths together, so a request sent to the wrong one is noticed as well.
    int sentCount() const
    {
        return mCloud->platform().count(FakePlatform::Platform, kBadgeCount) +
               mCloud->platform().count(FakePlatform::Platform, kWeekCount);
    }

    // Opens a board and waits until its first reply is drawn.
    TopListWindow *open(int board)
    {
        // Both spies exist before the window does, so no reply to its first request can slip past.
        // wait() returns only after the emission has run its directly connected slots, which
        // includes those connected after the spy.
        QSignalSpy badge(PlatMgr::instance()->badges(), &BadgeApi::get_badge_count_result1);
        QSignalSpy progress(PlatMgr::instance()->badges(), &BadgeApi::get_progress_rank_result);
        auto *w = new TopListWindow(FeatureServices::ofProgram(), board, 780, nullptr);
        mWindows << w;
        w->show();
        // Only warns, because QVERIFY returns without a value and cannot be used in a function
        // that returns a pointer. The checks that follow in the test then report the failure.
        if (!(board == 1 ? progress : badge).wait(15000))
            qWarning("the leaderboard's first reply did not come");
        return w;
    }

    // Chooses an item the way the teacher does and waits for the reply to be drawn.
    bool choose(TopListWindow *w, const char *comboName, int index)
    {
        // Returns false if no reply signal comes within 15 seconds. Choosing the index already set
        // is allowed and serves as a refresh.
        auto *combo = w->findChild<QComboBox *>(QLatin1String(comboName));
        QSignalSpy badge(PlatMgr::instance()->badges(), &BadgeApi::get_badge_count_result1);
        QSignalSpy progress(PlatMgr::instance()->badges(), &BadgeApi::get_progress_rank_result);
        combo->setCurrentIndex(index);
        // QComboBox emits activated only when the user picks an item, not for setCurrentIndex, so
        // it is emitted by hand. It comes after the index is set, so that a handler reading the
        // combo box sees the new choice.
        Q_EMIT combo->activated(index);
        return (w->board() == 1 ? progress : badge).wait(15000);
    }

    // The board is the one being switched to. It has to be passed in, since it decides which
    // signal to wait for.
    bool tapTab(TopListWindow *w, const char *tab, int board)
    {
        QSignalSpy badge(PlatMgr::instance()->badges(), &BadgeApi::get_badge_count_result1);
        QSignalSpy progress(PlatMgr::instance()->badges(), &BadgeApi::get_progress_rank_result);
        tap(w->findChild<IWidget *>(QLatin1String(tab)));
        return (board == 1 ? progress : badge).wait(15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
        AutoTimeoutMessageBox::setTickInterval(50);
        mBoxes = std::make_unique<MessageBoxWatcher>();

        FakePlatform &platform = mCloud->platform();
        // Must be in place before the list is requested below, because the windows fill their type
        // filter from the list fetched here.
        platform.setBody(FakePlatform::Platform, QStringLiteral("/badge/list.htm"), leaderboardBadgeList());
        QSignalSpy list(PlatMgr::instance()->badges(), &BadgeApi::get_badge_list_result);
        PlatMgr::instance()->badges()->get_badge_list(QStringLiteral("101"));
        QVERIFY(list.wait(15000));
        QCOMPARE(PlatMgr::instance()->badges()->badgeList().size(), 4);
        QSignalSpy teams(PlatMgr::instance()->classes(), &ClassDataApi::get_team_result);
        // The team board builds its rows from this list and the students' counts, so it is loaded
        // before any window opens.
        PlatMgr::instance()->classes()->get_team(QStringLiteral("101"), 0);
        QVERIFY(teams.wait(15000));

        // The reply is put together anew for each request from whatever mBadgeReply holds then,
        // which lets a test change the data between two requests.
        platform.route(
            FakePlatform::Platform, kBadgeCount,
            [this](const FakePlatform::Request &) {
                QJsonArray datas;
                for (const Entry &e : qAsConst(mBadgeReply))
                    datas.append(badgeCountJson(e));
                return FakePlatform::Reply::json({{"code", 0}, {"msg", ""}, {"datas", datas}});
            },
            true);
        platform.route(
            FakePlatform::Platform, kWeekCount,
            [this](const FakePlatform::Request &) {
                QJsonArray datas;
                for (const Entry &e : qAsConst(mProgressReply)) {
                    // The figures agree with each other: an increase of 9 goes out as 12 for last
                    // week and 3 for the week before. The ranking is 1 for each entry, so it says
                    // nothing about the order.
                    datas.append(QJsonObject{{"sid", e.sid},
                                             {"empName", e.name},
                                             {"incPoint", e.points},
                                             {"lwPoint", e.points + 3},
                                             {"llwPoint", 3},
                                             {"ranking", 1}});
                }
                return FakePlatform::Reply::json({{"code", 0}, {"msg", ""}, {"datas", datas}});
            },
            true);
    }

    // Runs before each test and each data row. It removes the faults and delays a previous test
    // set up and empties the request log, so sentCount() starts from zero.
    void init()
    {
        mCloud->platform().clearFaults();
        mCloud->platform().clearRequests();
        mBoxes->clear();
        // Four badge rows and three progress rows: failedRefreshKeepsRows relies on these sizes.
        mBadgeReply = entries({30, 20, 20, 10});
        mProgressReply = entries({4, 9, 4});
        // teamBoard changes the group type of this shared object, so it is put back here.
        ClassContext::instance()->setGroupType(ClassContext::PublicGroup);
    }

    // Deletes the windows at once and not through the event loop, so none is left listening to the
    // shared BadgeApi when the next test's replies arrive.
    void cleanup()
    {
        for (const QPointer<QWidget> &w : qAsConst(mWindows)) {
            if (w)
                delete w.data();
        }
        mWindows.clear();
    }

    void cleanupTestCase()
    {
        // Taken down in the reverse order of creation: the watcher goes before the platform.
        mBoxes.reset();
        mCloud.reset();
    }

    // -1 leaves a filter at the board's default; the last filter changed is chosen by the teacher.
    void requests_data()
    {
        // The words are easy to mix up: the "type" column is the index in the type filter, whereas
        // "type=" in the query carries the index of the date filter. The type filter shows up in
        // the query as prop or badgeId.
        QTest::addColumn<int>("board");
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");

        // Data functions run after initTestCase, so the teacher is already logged in and the id is
        // known.
        const QString me = QStringLiteral("teacherUserId=%1").arg(PlatMgr::instance()->teacherUserId());
        // With the defaults only the class and the term are sent; a filter standing on "all" adds
        // no parameter.
        QTest::newRow("students open on this term")
            << 0 << -1 << -1 << -1 << kBadgeCount << QStringList{"groupId=101", "type=6"};
        QTest::newRow("teams open on this term")
            << 2 << -1 << -1 << -1 << kBadgeCount << QStringList{"groupId=101", "type=6"};
        // "Mine" is sent as the teacher's own id. The next three items are sent as issueRole, one
        // less than their index: 2, 3 and 4 become 1, 2 and 3.
        QTest::newRow("user: mine") << 0 << 1 << -1 << -1 << kBadgeCount
                                    << QStringList{"groupId=101", me, "type=6"};
        QTest::newRow("user: teachers")
            << 0 << 2 << -1 << -1 << kBadgeCount << QStringList{"groupId=101", "issueRole=1", "type=6"};
        QTest::newRow("user: parents")
            << 0 << 3 << -1 << -1 << kBadgeCount << QStringList{"groupId=101", "issueRole=2", "type=6"};
        QTest::newRow("user: automatic")
            << 0 << 4 << -1 << -1 << kBadgeCount << QStringList{"groupId=101", "issueRole=3", "type=6"};
        QTest::newRow("date: today") << 0 << -1 << 0 << -1 << kBadgeCount
                                     << QStringList{"groupId=101", "type=0"};
        QTest::newRow("date: last term")
            << 0 << -1 << 7 << -1 << kBadgeCount << QStringList{"groupId=101", "type=7"};
        // The two words filter by kind: index 1 sends prop=0 and index 2 sends prop=1.
        QTest::newRow("type: praise word")
            << 0 << -1 << -1 << 1 << kBadgeCount << QStringList{"groupId=101", "prop=0", "type=6"};
        QTest::newRow("type: needs-improvement word")
            << 0 << -1 << -1 << 2 << kBadgeCount << QStringList{"groupId=101", "prop=1", "type=6"};
        // Badges start at index 3, after "all" and the two words. Index 3 is position 0, badge 4,
        // and index 6 is position 3, badge 3.
        QTest::newRow("type: first badge of the list")
            << 0 << -1 << -1 << 3 << kBadgeCount << QStringList{"badgeId=4", "groupId=101", "type=6"};
        QTest::newRow("type: last badge of the list")
            << 0 << -1 << -1 << 6 << kBadgeCount << QStringList{"badgeId=3", "groupId=101", "type=6"};
        // The filters add up in one request: user 2 gives issueRole=1, date 3 gives type=3, and
        // type 4 is position 1 of the list, badge 1.
        QTest::newRow("teams, all three filters")
            << 2 << 2 << 3 << 4 << kBadgeCount
            << QStringList{"badgeId=1", "groupId=101", "issueRole=1", "type=3"};
        // The progress board sends neither a user nor a date parameter, even though its filters
        // show a value.
        QTest::newRow("progress opens on every badge")
            << 1 << -1 << -1 << -1 << kWeekCount << QStringList{"groupId=101"};
        // Only praise badges are counted here, so index 1 is badge 1, although badge 4 stands
        // before it in the full list.
        QTest::newRow("progress: first praise badge, after a needs-improvement one")
            << 1 << -1 << -1 << 1 << kWeekCount << QStringList{"badgeId=1", "groupId=101"};
        QTest::newRow("progress: third praise badge")
            << 1 << -1 << -1 << 3 << kWeekCount << QStringList{"badgeId=3", "groupId=101"};
    }
    void requests()
    {
        QFETCH(int, board);
        QFETCH(int, user);
        QFETCH(int, date);
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(QStringList, query);

        TopListWindow *w = open(board);
        // Opening a window must ask once, not once for each filter it sets up.
        QCOMPARE(sentCount(), 1);
        const struct
        {
            const char *combo;
            int index;
        } filters[] = {{"comboxUser", user}, {"comboxDate", date}, {"comboxType", type}};
        // Filters left at -1 are skipped and send nothing, so the expected number of requests is 1
        // for opening plus those chosen.
        int chosen = 0;
        for (const auto &f : filters) {
            if (f.index < 0)
                continue;
            QVERIFY(choose(w, f.combo, f.index));
            ++chosen;
        }
        QCOMPARE(sentCount(), 1 + chosen);
        // The total over both paths and the count on the expected path are equal, so no request
        // went to the other path.
        QCOMPARE(mCloud->platform().count(FakePlatform::Platform, path), 1 + chosen);
        // Only the last request is compared, as it must carry all the filters chosen so far.
        QCOMPARE(sortedQuery(mCloud->platform().last(FakePlatform::Platform, path)), query);
    }

    void boardSwitchResetsFilters()
    {
        TopListWindow *w = open(0);
        auto *user = w->findChild<QComboBox *>(QStringLiteral("comboxUser"));
        auto *date = w->findChild<QComboBox *>(QStringLiteral("comboxDate"));
        auto *type = w->findChild<QComboBox *>(QStringLiteral("comboxType"));
        QString praise;
        QString improve;
        // The names of the two kinds are asked for and not written into the test, because they
        // come from the platform's data.
        PlatMgr::instance()->badges()->badge_aliases(praise, improve);
        QStringList items;
        for (int i = 0; i < type->count(); ++i)
            items << type->itemText(i);
        // This order is what the filter indices rest on: "all", the two words, then the badges as
        // the list gives them.
        QCOMPARE(items,
                 (QStringList{"全部", praise, improve, "作业未交", "认真听讲", "积极发言", "乐于助人"}));

        // All three filters are moved away from their defaults first; otherwise the checks after
        // the switch would pass without any reset.
        QVERIFY(choose(w, "comboxUser", 2));
        QVERIFY(choose(w, "comboxDate", 1));
        QVERIFY(choose(w, "comboxType", 2));

        QVERIFY(tapTab(w, "tabTeam", 2));
        QCOMPARE(w->board(), 2);
        QCOMPARE(user->currentIndex(), 0);
        QCOMPARE(date->currentText(), QStringLiteral("本学期"));
        QCOMPARE(type->currentIndex(), 0);
        QVERIFY(user->isEnabled() && date->isEnabled());
        // The request sent by the switch must already use the reset filters. A reset that came
        // after sending would leave issueRole and prop in this query.
        QCOMPARE(sortedQuery(mCloud->platform().last(FakePlatform::Platform, kBadgeCount)),
                 (QStringList{"groupId=101", "type=6"}));
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("teamTouchArea"))->isVisible());
        QVERIFY(!w->findChild<QWidget *>(QStringLiteral("studentTouchArea"))->isVisible());
        // The label of the board shown has the highlight colour and the others are grey.
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("labelTeam"))->styleSheet().contains("#FC7828"));
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("labelStudent"))->styleSheet().contains("#D6D6D6"));

        QVERIFY(tapTab(w, "tabUp", 1));
        QCOMPARE(w->board(), 1);
        QCOMPARE(user->currentText(), QStringLiteral("全部"));
        QCOMPARE(date->currentText(), QStringLiteral("本周"));
        // The progress board covers a fixed period and all users, so these two filters show that
        // and cannot be changed.
        QVERIFY(!user->isEnabled() && !date->isEnabled());
        items.clear();
        for (int i = 0; i < type->count(); ++i)
            items << type->itemText(i);
        // The two words and the needs-improvement badge are gone, so the same index means another
        // badge here than on the other boards.
        QCOMPARE(items, (QStringList{"全部", "认真听讲", "积极发言", "乐于助人"}));
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("upTouchArea"))->isVisible());

        // The tab shown sends nothing; choosing the item shown asks again. The one request that
        // follows the two actions is the refresh.
        const int before = sentCount();
        tap(w->findChild<IWidget *>(QStringLiteral("tabUp")));
        QCOMPARE(w->board(), 1);
        QVERIFY(choose(w, "comboxType", type->currentIndex()));
        // A request caused by tapping the current tab would make this before + 2.
        QCOMPARE(sentCount(), before + 1);
        QCOMPARE(mCloud->platform().requests().last().path, kWeekCount);
    }

    // Points as the platform sends them; the rows as shown: names in order, ranks, medals.
    void ranking_data()
    {
        // Names, ranks and medals are listed in display order and the points in the order sent. A
        // medal of 0 means that the row has none.
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("points");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("ranks");
        QTest::addColumn<QList<int>>("medals");

        // The 30 was sent third and leads. The two 20s share rank 2 and keep the order they were
        // sent in; both wear the second medal, no row gets the third, and rank 4 has none.
        QTest::newRow("all badges, a tie for second")
            << 0 << QList<int>{20, 10, 30, 20} << QStringList{"生3", "生1", "生4", "生2"}
            << QList<int>{1, 2, 2, 4} << QList<int>{1, 2, 2, 0};
        // Upside down, the student with the most deductions comes first, and rank 1 there earns no
        // medal.
        QTest::newRow("needs-improvement word")
            << 2 << QList<int>{-1, -3, -3} << QStringList{"生2", "生3", "生1"} << QList<int>{1, 1, 3}
            << QList<int>{0, 0, 0};
        // Index 3 is badge 4, a needs-improvement badge, so picking that one badge turns the
        // ranking round just as the word does.
        QTest::newRow("one needs-improvement badge")
            << 3 << QList<int>{-1, -3, -3} << QStringList{"生2", "生3", "生1"} << QList<int>{1, 1, 3}
            << QList<int>{0, 0, 0};
        // Index 4 is badge 1, a praise badge. After two first places the next rank is 3, and the
        // medal follows the rank, not the position.
        QTest::newRow("one praise badge") << 4 << QList<int>{1, 5, 5} << QStringList{"生2", "生3", "生1"}
                                          << QList<int>{1, 1, 3} << QList<int>{1, 1, 3};
    }
    void ranking()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, points);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, ranks);
        QFETCH(QList<int>, medals);

        // Must be set before the window opens, since opening already fetches the rows.
        mBadgeReply = entries(points);
        TopListWindow *w = open(0);
        // Index 0 is where a new window starts, so its first reply already shows the wanted
        // ranking.
        if (type != 0)
            QVERIFY(choose(w, "comboxType", type));
        const QList<TopListItem *> rows = rowsOf(w, "studentTopListLayout");
        QCOMPARE(namesOf(rows), names);
        QCOMPARE(ranksOf(rows), ranks);
        QCOMPARE(medalsOf(rows), medals);
    }

    void teamBoard()
    {
        // The first and third students are in one team, which gets 5 + 3 = 8 points and so passes
        // the team with 7, although 7 is the highest single score among the members. The last
        // student is in no team, and the 100 points appear nowhere.
        mBadgeReply = {
            {101001, "刘佳怡", 5}, {101011, "学生11", 7}, {101002, "黄可馨", 3}, {109999, "转学生", 100}};
        TopListWindow *w = open(2);
        QList<TopListItem *> rows = rowsOf(w, "teamTopListLayout");
        QCOMPARE(namesOf(rows), (QStringList{"第一组", "第二组"}));
        QCOMPARE(labelText(rows.at(0), "labelPoints"), QStringLiteral("8'"));
        QCOMPARE(labelText(rows.at(0), "labelPositive"), QStringLiteral("2枚,+8'"));
        QCOMPARE(labelText(rows.at(1), "labelPoints"), QStringLiteral("7'"));
        // The team board asks the same path as the student board, so it matters that the reply
        // fills only the layout of the board shown.
        QVERIFY(rowsOf(w, "studentTopListLayout").isEmpty());

        // A team kind the class has no stored list for: an empty board and no message.
        ClassContext::instance()->setGroupType(ClassContext::MyGroup1);
        // Date 6 is the item already set, so this is a plain refresh in which the window picks up
        // the new group type.
        QVERIFY(choose(w, "comboxDate", 6));
        QVERIFY(rowsOf(w, "teamTopListLayout").isEmpty());
        QCOMPARE(mBoxes->count(), 0);
    }

    void failedRefreshKeepsRows_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("layout");
        QTest::newRow("students") << 0 << kBadgeCount << "studentTopListLayout";
        QTest::newRow("progress") << 1 << kWeekCount << "upTopListLayout";
    }
    void failedRefreshKeepsRows()
    {
        QFETCH(int, board);
        QFETCH(QString, path);
        QFETCH(QString, layout);

        TopListWindow *w = open(board);
        const QByteArray layoutName = layout.toLatin1();
        const QStringList shown = namesOf(rowsOf(w, layoutName.constData()));
        // The rows have to be there before the failure; two empty lists would also compare equal.
        QCOMPARE(shown.size(), board == 1 ? 3 : 4);
        // Set after the window has opened, so the first load succeeds and only the refresh fails.
        mCloud->platform().setStatus(FakePlatform::Platform, path, 500);
        // choose() still returns true here: the result signal is emitted for a failed request too,
        // which is how the window learns of it.
        QVERIFY(choose(w, "comboxType", 1));
        QVERIFY(mBoxes->waitForBoxes(1));
        QCOMPARE(mBoxes->last().title, QStringLiteral("失败"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据刷新失败"));
        QVERIFY(mBoxes->last().autoTimeout);
        QCOMPARE(namesOf(rowsOf(w, layoutName.constData())), shown);
        // The busy indicator has to be both hidden and stopped after a failure, not only after a
        // good reply.
        auto *busy = w->findChild<ProgressBar *>(QStringLiteral("loadingProgressBar"));
        QVERIFY(!busy->isVisible());
        QVERIFY(!busy->isTurning());
    }

    void shorterReplyReplacesRows_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("layout");
        QTest::newRow("students") << 0 << "studentTopListLayout";
        QTest::newRow("progress") << 1 << "upTopListLayout";
    }
    void shorterReplyReplacesRows()
    {
        QFETCH(int, board);
        QFETCH(QString, layout);
        const QByteArray layoutName = layout.toLatin1();

        // Twelve different scores first, then two new students, so a row left over from the first
        // reply would show up in the names.
        mBadgeReply = entries({9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2});
        // Both routes get the same entries, so one test body serves either board.
        mProgressReply = mBadgeReply;
        TopListWindow *w = open(board);
        QCOMPARE(rowsOf(w, layoutName.constData()).size(), 12);
        mBadgeReply = {{101020, "新甲", 2}, {101021, "新乙", 4}};
        mProgressReply = mBadgeReply;
        QVERIFY(choose(w, "comboxType", 0));
        QCOMPARE(namesOf(rowsOf(w, layoutName.constData())), (QStringList{"新乙", "新甲"}));
        // Searches the whole window and not just one layout, so old rows must be deleted; taking
        // them out of the layout or hiding them would not pass.
        QCOMPARE(w->findChildren<TopListItem *>().size(), 2);
    }

    // A late badge-count reply while the progress board is shown: the busy indicator stops and
    // the progress rows stay.
    void badgeReplyOnProgressBoard()
    {
        TopListWindow *w = open(1);
        const QStringList progress = namesOf(rowsOf(w, "upTopListLayout"));
        // The increases sent are 4, 9 and 4: the second student leads, and the two tied ones keep
        // their order.
        QCOMPARE(progress, (QStringList{"生2", "生1", "生3"}));
        auto *busy = w->findChild<ProgressBar *>(QStringLiteral("loadingProgressBar"));

        // The delay lets the badge reply overtake the progress reply. It is set after opening, so
        // the first load is not slowed down.
        mCloud->platform().setDelay(FakePlatform::Platform, kWeekCount, 3000);
        QSignalSpy late(PlatMgr::instance()->badges(), &BadgeApi::get_progress_rank_result);
        auto *type = w->findChild<QComboBox *>(QStringLiteral("comboxType"));
        // Emitted directly because choose() would wait for the delayed reply, and the time before
        // it arrives is what this test looks at.
        Q_EMIT type->activated(0);
        QVERIFY(busy->isVisible() && busy->isTurning());

        QSignalSpy badge(PlatMgr::instance()->badges(), &BadgeApi::get_badge_count_result1);
        // Asked through the shared BadgeApi and not by the window, which still hears the result
        // because it listens to the same object.
        PlatMgr::instance()->badges()->get_badge_count1(QStringLiteral("101"), 6, 0, 0);
        QVERIFY(badge.wait(15000));
        // Shows that the progress request is still unanswered, so it was the badge reply that
        // stopped the indicator.
        QCOMPARE(late.count(), 0);
        QVERIFY(!busy->isVisible() && !busy->isTurning());
        QCOMPARE(namesOf(rowsOf(w, "upTopListLayout")), progress);
        QVERIFY(rowsOf(w, "studentTopListLayout").isEmpty());
        // The overtaken reply must still be accepted when it finally comes, and it draws the same
        // rows again.
        QVERIFY(late.wait(15000));
        QCOMPARE(namesOf(rowsOf(w, "upTopListLayout")), progress);
    }

    void dragByTitleOnly()
    {
        TopListWindow *w = open(0);
        // A known starting point: a drag by (30, 20) must end at exactly (130, 120).
        w->move(100, 100);
        auto *title = w->findChild<QLabel *>(QStringLiteral("labelTitle"));
        const QPoint at(60, 40);
        // Worked out before the drag, because mapToGlobal gives another point once the window has
        // moved.
        const QPoint global = title->mapToGlobal(at);
        QVERIFY(MouseInput::press(title, at));
        MouseInput::moveGlobal(title, at, global + QPoint(30, 20));
        MouseInput::release(title, at);
        QCOMPARE(w->pos(), QPoint(130, 120));

        // The list below the title does not drag the window.
        auto *area = w->findChild<QWidget *>(QStringLiteral("studentTouchArea"));
        // Close to the top edge and halfway across, so the press lands inside the area. If it
        // dragged the window, the position would become (170, 160).
        const QPoint inArea(area->width() / 2, 20);
        MouseInput::press(area, inArea);
        MouseInput::moveGlobal(area, inArea, area->mapToGlobal(inArea) + QPoint(40, 40));
        MouseInput::release(area, inArea);
        QCOMPARE(w->pos(), QPoint(130, 120));
    }

    // The roster's way in: its activities open the board it names and hears the close button.
    void rosterHookAndCloseButton()
    {
        // Fills the registry that featureInterface() searches, so it has to come before the
        // lookup.
        ActivitiesFeatures::install(*FeatureRegistry::instance());
        RosterActivities *activities = featureInterface<RosterActivities>();
        QVERIFY(activities);
        int closed = 0;
        QSignalSpy badge(PlatMgr::instance()->badges(), &BadgeApi::get_badge_count_result1);
        QPointer<QWidget> opened =
            activities->openTopList(FeatureServices::ofProgram(), 2, 700, [&closed] { ++closed; });
        // Registered right away, so cleanup() removes the window if a check below fails. After a
        // normal close the guarded pointer is null and is skipped.
        mWindows << opened;
        auto *w = qobject_cast<TopListWindow *>(opened.data());
        QVERIFY(w);
        QCOMPARE(w->board(), 2);
        // With no parent to delete it, the window depends on WA_DeleteOnClose to be freed.
        QVERIFY(!w->parent());
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(w->size(), QSize(540, 720));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        w->show();
        // The first reply is awaited before closing, so it does not arrive while the window is
        // going away.
        QVERIFY(badge.wait(15000));

        // The window's own signal and the callback handed to openTopList must each fire exactly
        // once for one click.
        QSignalSpy closing(w, &TopListWindow::top_list_closed);
        w->findChild<QToolButton *>(QStringLiteral("btnClose"))->click();
        QCOMPARE(closing.count(), 1);
        QCOMPARE(closed, 1);
        // Qt deletes such a window later through the event loop, so the check keeps trying until
        // the guarded pointer turns null.
        QTRY_VERIFY(!opened);
    }
};

// The tests show real widgets, so they need the full application object and not a core one.
QTEST_MAIN(TestTopListWindow)
#include "tst_toplistwindow.moc"
