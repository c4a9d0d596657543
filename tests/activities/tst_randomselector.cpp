// The random roll call: the count, student rolls with fixed seeds (ticks, sounds, picks, the
// result grid and the selection), team rolls over the class's teams from the fake platform,
// rosters that would make the distinct draw loop, and the teacher panel's opener.
#include "../roster/rostercloud.h"

#include "activities/activitiesfeatures.h"
#include "activities/randomselector.h"
#include "activities/rollcalldraw.h"
#include "badgeword.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "foundation/apprandom.h"
#include "foundation/menualiasmap.h"
#include "foundation/roundtitlebar.h"
#include "foundation/shadowwindow.h"
#include "platform/soundmonitor.h"
#include "roster/studentitem.h"
#include "shell/featureregistry.h"
#include "shell/tmainwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

namespace {

// Only this path counts as a tick in RollWatch, so other sounds reported by SoundMonitor are
// ignored. initTestCase checks that the file exists.
const QString kTick = QStringLiteral(":/sound/da1.wav");

// Ids are taken as given, in order and with repeats, which is how the tests build rosters holding
// the same sid twice. The name is derived from the sid, so {7, 7, 8} gives two students called 学生7
// and one called 学生8.
QList<Student> rosterOf(const QList<int> &sids)
{
    QList<Student> list;
    for (const int sid : sids) {
        Student s;
        s.sid = sid;
        s.empName = QStringLiteral("学生%1").arg(sid);
        list << s;
    }
    return list;
}

// Distinct ids counting up from 1001: n = 3 gives 1001, 1002 and 1003, and n = 0 gives an empty
// roster.
QList<Student> rosterOfSize(int n)
{
    QList<int> sids;
    for (int i = 1; i <= n; ++i)
        sids << 1000 + i;
    return rosterOf(sids);
}

// Searches the whole tree below w, hidden widgets included. Callers use the result at once, so the
// warning is what names the widget when a lookup returns null.
template <class T> T *child(QWidget *w, const QString &name)
{
    T *found = w->findChild<T *>(name);
    if (!found)
        qWarning() << "no child" << name;
    return found;
}

// The visible widget of that name (the roll and result pages both have a "重新选择").
template <class T> T *visibleChild(QWidget *w, const QString &name)
{
    // isVisible() is also false for a widget whose page is hidden, so of two buttons sharing a
    // name the one on the current page is returned.
    for (T *c : w->findChildren<T *>(name)) {
        if (c->isVisible())
            return c;
    }
    return nullptr;
}

// The title bar's close button (the only button it shows here).
QToolButton *closeButton(QWidget *w)
{
    // The title bar is looked up by object name, then the first visible tool button in it is
    // taken; hidden ones are passed over.
    for (QToolButton *b :
         w->findChild<RoundTitleBar *>(QStringLiteral("title_bar"))->findChildren<QToolButton *>()) {
        if (b->isVisible())
            return b;
    }
    return nullptr;
}

// Every tick of a roll as the teacher hears and sees it: the tick sound, and the name shown once
// the tick has been handled.
struct RollWatch
{
    // Filled through the event loop, so it can lag behind sounds for a moment. Tests therefore
    // wait for its size with QTRY_COMPARE before they read it.
    QStringList names;
    int sounds = 0;
    QMetaObject::Connection heard;
    QMetaObject::Connection seen;

    // Create it before the roll whose ticks are to be counted. Both lambdas capture this, so the
    // watch has to stay where it was built for as long as they are connected. The first has no
    // receiver object and runs directly when the sound is reported, which makes sounds exact at
    // every moment.
    RollWatch(RandomSelector *selector, const QString &labelName)
    {
        heard = QObject::connect(SoundMonitor::instance(), &SoundMonitor::started, [this](const QString &s) {
            if (s == kTick)
                ++sounds;
        });
        // Queued: it runs when the tick's handler has finished and the label shows its name.
        QPointer<RandomSelector> guard(selector);
        // The selector is the receiver, so this connection ends with it, and the label is looked
        // up afresh for each tick. Run directly instead of queued, it could read the name of the
        // tick before.
        seen = QObject::connect(
            SoundMonitor::instance(), &SoundMonitor::started, selector,
            [this, guard, labelName](const QString &s) {
                if (s == kTick && guard)
                    names << guard->findChild<QLabel *>(labelName)->text();
            },
            Qt::QueuedConnection);
    }
    ~RollWatch()
    {
        // The first connection has no receiver whose deletion would end it, so without this a
        // later tick would write into a destroyed watch. The second may already be gone with the
        // selector; disconnecting it again does nothing.
        QObject::disconnect(heard);
        QObject::disconnect(seen);
    }
};

} // namespace

// The tests drive the selector through its real buttons and read the outcome from its accessors
// and labels. The roster, the group type, the loaded teams and the random generator are shared by
// the whole program: initTestCase loads them once, init resets the first two before each test, and
// a test that needs a repeatable draw seeds the generator before the roll begins.
class TestRandomSelector : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;
    // The roster as the fake cloud set it up, kept because many tests replace the shared one; init
    // puts it back.
    QList<Student> mClass;

    // Replaces the roster for the whole program, also under a selector that is already open.
    // rostersThatCannotFill relies on that to change the class between choosing a count and
    // rolling.
    void setRoster(const QList<Student> &list) { StudentData::instance()->setStudents(list); }

    // A selector as the roster window opens it, shown.
    RandomSelector *open(int mode, bool badges = true)
    {
        // Created without a parent, so nobody else deletes it. It goes by itself after a hand-over
        // or its close button; in the other cases the test deletes it. Callers keep a QPointer to
        // see which has happened. Mode 0 waits on the count page for the start button, while mode
        // 2 is already rolling when this returns.
        auto *selector = new RandomSelector(FeatureServices::ofProgram(), mode, nullptr, badges);
        selector->show();
        return selector;
    }

    void setCount(RandomSelector *s, int count)
    {
        // Only counts upwards from the present value, so 1 to 4 takes three clicks. The target
        // must not exceed what the selector allows for its roster: the button stops there and this
        // loop would not end.
        while (s->count() < count)
            child<QPushButton>(s, QStringLiteral("btnAdd"))->click();
        QCOMPARE(s->count(), count);
    }

    // Starts a roll and waits for its end.
    void roll(RandomSelector *s)
    {
        // A failed check in here leaves only this helper and the calling test goes on. The closing
        // processEvents lets calls still queued at the end of the roll run, such as the name
        // capture of RollWatch.
        QTest::mouseClick(child<QPushButton>(s, QStringLiteral("btnStart")), Qt::LeftButton);
        QVERIFY(s->isRolling());
        QTRY_VERIFY_WITH_TIMEOUT(!s->isRolling(), 15000);
        QCoreApplication::processEvents();
    }

    // The grid cells of the result tiles, as "row,column".
    static QStringList cells(RandomSelector *s)
    {
        // Follows the order of resultItems(), not that of the grid, so comparing with the expected
        // list also checks that the picks fill the grid in order. A tile missing from the layout
        // keeps the starting values and shows as "-1,-1".
        auto *layout = s->findChild<QGridLayout *>(QStringLiteral("studentResultLayout"));
        QStringList out;
        for (StudentItem *item : s->resultItems()) {
            int row = -1, column = -1, rs = 0, cs = 0;
            layout->getItemPosition(layout->indexOf(item), &row, &column, &rs, &cs);
            out << QStringLiteral("%1,%2").arg(row).arg(column);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Resources linked in from a static library are not registered by themselves, so this does
        // it explicitly before anything looks a file up.
        Q_INIT_RESOURCE(answer);
        mCloud = std::make_unique<RosterCloud>();
        mClass = StudentData::instance()->students;
        // studentRoll asks for up to ten picks from this roster; with fewer students setCount
        // could not reach that number.
        QVERIFY(mClass.size() >= 10);
        QVERIFY(mCloud->login(false));
        // The spy is attached before the request so that it can't miss the answer. The teams have
        // to be loaded here because teamRoll draws from current_team_data() without asking for
        // them again.
        QSignalSpy teams(PlatMgr::instance()->classes(), &ClassDataApi::get_team_result);
        PlatMgr::instance()->classes()->get_team(QStringLiteral("101"), 0);
        QVERIFY(teams.wait(15000));
        QCOMPARE(PlatMgr::instance()->classes()->current_team_data().size(), 4);
        // Sets the word used on the reward buttons; the texts checked below, such as 颁发红星(4),
        // depend on it.
        QVERIFY(useBadgeWord(mCloud->env().dataFile(QStringLiteral("alias.txt")), QStringLiteral("红星")));
        QVERIFY(QFile::exists(kTick));
    }

    void init()
    {
        // Qt Test calls this before every data row too, so a row that swapped the roster or the
        // group type can't affect the next one.
        setRoster(mClass);
        ClassContext::instance()->setGroupType(ClassContext::PublicGroup);
    }

    void countStaysInRange_data()
    {
        QTest::addColumn<int>("rosterSize");
        QTest::addColumn<int>("max");
        // The upper limit is the roster size or ten, whichever is smaller: 3 students allow 3, and
        // 40 allow 10.
        QTest::newRow("three students") << 3 << 3;
        QTest::newRow("forty students") << 40 << 10;
    }

    void countStaysInRange()
    {
        QFETCH(int, rosterSize);
        QFETCH(int, max);
        setRoster(rosterOfSize(rosterSize));
        QPointer<RandomSelector> s = open(0);
        auto *label = child<QLabel>(s, QStringLiteral("labelCount"));
        QCOMPARE(label->text(), QStringLiteral("1"));
        child<QPushButton>(s, QStringLiteral("btnSub"))->click();
        QCOMPARE(s->count(), 1);
        // Three clicks more than the limit, to run past the end. With three students the count
        // goes 1, 2, 3 and the remaining four of the six clicks leave it at 3; the same number
        // downwards has to stop at 1.
        for (int i = 0; i < max + 3; ++i)
            child<QPushButton>(s, QStringLiteral("btnAdd"))->click();
        QCOMPARE(s->count(), max);
        QCOMPARE(label->text(), QString::number(max));
        for (int i = 0; i < max + 3; ++i)
            child<QPushButton>(s, QStringLiteral("btnSub"))->click();
        QCOMPARE(s->count(), 1);
        QCOMPARE(label->text(), QStringLiteral("1"));
        delete s;
    }

    // Rolls with fixed seeds: the roll's ticks, sounds and names, the picks and how they show.
    void studentRoll_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QStringList>("cells");
        // No cells, because a single pick stays on the roll page and the grid isn't used.
        QTest::newRow("one") << 1 << 7u << QStringList();
        QTest::newRow("four") << 4 << 11u << QStringList{"0,0", "0,1", "0,2", "0,3"};
        // Five tiles to a row: pick i, counted from 0, sits at row i / 5 and column i % 5, so the
        // seventh (i = 6) is at "1,1".
        QTest::newRow("seven") << 7 << 23u << QStringList{"0,0", "0,1", "0,2", "0,3", "0,4", "1,0", "1,1"};
        QTest::newRow("ten, another seed") << 10 << 4242u << QStringList{"0,0", "0,1", "0,2", "0,3", "0,4",
                                                                         "1,0", "1,1", "1,2", "1,3", "1,4"};
    }

    void studentRoll()
    {
        QFETCH(int, count);
        QFETCH(quint32, seed);
        QFETCH(QStringList, cells);

        QList<int> firstPicks;
        QStringList firstNames;
        // The same seed twice: the same roll.
        for (int run = 0; run < 2; ++run) {
            // Seeded again before each selector is opened, so both runs draw the same numbers from
            // the start, including those for the number of ticks.
            AppRandom::seed(seed);
            QPointer<RandomSelector> s = open(0);
            setCount(s, count);
            RollWatch watch(s, QStringLiteral("labelStudentName"));
            roll(s);
            // Sounds are counted at once but names arrive queued, so the last name may still be on
            // its way when the roll has ended.
            QTRY_COMPARE(watch.names.size(), s->tickCount());

            QVERIFY2(s->tickCount() >= 10 && s->tickCount() <= 19,
                     qPrintable(QString::number(s->tickCount())));
            QCOMPARE(s->tickCount(), s->tickLimit());
            QCOMPARE(watch.sounds, s->tickCount());
            const QList<int> picks = s->pickedIds();
            QCOMPARE(picks.size(), count);
            // A set drops repeats, so equal sizes mean that no student was picked twice.
            QCOMPARE(QSet<int>(picks.begin(), picks.end()).size(), count);
            // Everyone picked starts out selected, in the order of the picks.
            QCOMPARE(s->selectedIds(), picks);
            // The first pick is the student shown at the last tick.
            QCOMPARE(watch.names.last(), StudentData::instance()->nameBySid(picks.first()));
            if (run == 0) {
                firstPicks = picks;
                firstNames = watch.names;
            } else {
                QCOMPARE(picks, firstPicks);
                QCOMPARE(watch.names, firstNames);
            }

            auto *rollPage = child<QWidget>(s, QStringLiteral("rollPage"));
            auto *resultPage = child<QWidget>(s, QStringLiteral("resultPage"));
            // One pick is shown on the roll page with its own reward button; several move to the
            // result page, where the button carries the number selected.
            if (count == 1) {
                QVERIFY(rollPage->isVisible());
                QVERIFY(!resultPage->isVisible());
                QCOMPARE(child<QLabel>(rollPage, QStringLiteral("labelStudentName"))->text(),
                         StudentData::instance()->nameBySid(picks.first()));
                QCOMPARE(child<QPushButton>(rollPage, QStringLiteral("btnBadgeIssue"))->text(),
                         QStringLiteral("颁发红星"));
            } else {
                QVERIFY(!rollPage->isVisible());
                QVERIFY(resultPage->isVisible());
                QCOMPARE(this->cells(s), cells);
                QList<int> tileIds;
                for (StudentItem *item : s->resultItems()) {
                    tileIds << item->student().sid;
                    QVERIFY(item->isChecked());
                    QVERIFY(item->isVisible());
                    // Every tile, the second row's names too, lies inside the grid.
                    const QRect inGrid(item->mapTo(resultPage, QPoint(0, 0)), item->size());
                    QVERIFY(child<QWidget>(s, QStringLiteral("resultGrid"))->geometry().contains(inGrid));
                }
                // Tiles stand in pick order, which the later selection and hand-over tests build
                // on.
                QCOMPARE(tileIds, picks);
                QVERIFY(child<QCheckBox>(s, QStringLiteral("btnSelectAll"))->isChecked());
                auto *issue = child<QPushButton>(s, QStringLiteral("multi_btnBadgeIssue"));
                QCOMPARE(issue->text(), QStringLiteral("颁发红星(%1)").arg(count));
                QVERIFY(issue->isEnabled());
            }
            delete s;
        }
    }

    // The result page's selection and the hand-over.
    void selectionAndHandOver()
    {
        // Walks one result page through none, all, all but one and all again. The steps depend on
        // each other: each starts from the ticks the one before has left.
        AppRandom::seed(99);
        QPointer<RandomSelector> s = open(0);
        setCount(s, 4);
        roll(s);
        const QList<int> picks = s->pickedIds();
        QCOMPARE(picks.size(), 4);
        auto *all = child<QCheckBox>(s, QStringLiteral("btnSelectAll"));
        auto *issue = child<QPushButton>(s, QStringLiteral("multi_btnBadgeIssue"));

        // Unticking every tile.
        for (StudentItem *item : s->resultItems())
            QTest::mouseClick(item, Qt::LeftButton);
        // The checkbox, the button text and the button's enabled state must all follow from the
        // tiles alone; nothing else has been clicked so far.
        QVERIFY(s->selectedIds().isEmpty());
        QVERIFY(!all->isChecked());
        QCOMPARE(issue->text(), QStringLiteral("颁发红星(0)"));
        QVERIFY(!issue->isEnabled());
        for (StudentItem *item : s->resultItems())
            QVERIFY(!item->isChecked());

        // "全选" restores all picks, in pick order.
        QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
        QVERIFY(all->isChecked());
        QCOMPARE(s->selectedIds(), picks);
        QCOMPARE(issue->text(), QStringLiteral("颁发红星(4)"));
        for (StudentItem *item : s->resultItems())
            QVERIFY(item->isChecked());

        // Untick the first, tick it again: it goes to the end of the selection; "全选" follows.
        QTest::mouseClick(s->resultItems().first(), Qt::LeftButton);
        QVERIFY(!all->isChecked());
        QCOMPARE(issue->text(), QStringLiteral("颁发红星(3)"));
        QTest::mouseClick(s->resultItems().first(), Qt::LeftButton);
        QVERIFY(all->isChecked());
        // A tile ticked again is appended instead of returning to its old place: picks 1, 2, 3, 4
        // become 2, 3, 4, 1.
        const QList<int> expected = picks.mid(1) + picks.mid(0, 1);
        QCOMPARE(s->selectedIds(), expected);

        // Each emission adds an entry, so comparing with a list of one entry shows that the signal
        // came exactly once and carried the ids in selection order.
        QList<QList<int>> handed;
        connect(s, &RandomSelector::students_selected, this, [&](const QList<int> &ids) { handed << ids; });
        QTest::mouseClick(issue, Qt::LeftButton);
        QCOMPARE(handed, QList<QList<int>>{expected});
        // The selector goes away by itself after handing on. The deletion may need the event loop,
        // so the test waits for the pointer to become null.
        QTRY_VERIFY(!s);
    }

    void onePickHandedOver()
    {
        AppRandom::seed(5);
        QPointer<RandomSelector> s = open(0);
        auto *issue = child<QPushButton>(s, QStringLiteral("btnBadgeIssue"));
        QList<QList<int>> handed;
        connect(s, &RandomSelector::students_selected, this, [&](const QList<int> &ids) { handed << ids; });
        // During the roll there is no pick yet: the button does nothing.
        QTest::mouseClick(child<QPushButton>(s, QStringLiteral("btnStart")), Qt::LeftButton);
        QTest::mouseClick(issue, Qt::LeftButton);
        QVERIFY(handed.isEmpty());
        // The ignored click must not close the selector either, or the roll could not finish.
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(!s->isRolling(), 15000);
        const QList<int> picks = s->pickedIds();
        QCOMPARE(picks.size(), 1);
        QTest::mouseClick(issue, Qt::LeftButton);
        QCOMPARE(handed, QList<QList<int>>{picks});
        QTRY_VERIFY(!s);
    }

    // Choosing again: back to the count, which is kept; a new start rolls from the first tick.
    void reselectAndRestart()
    {
        AppRandom::seed(3);
        QPointer<RandomSelector> s = open(0);
        setCount(s, 3);
        QTest::mouseClick(child<QPushButton>(s, QStringLiteral("btnStart")), Qt::LeftButton);
        // Lets a few ticks pass so that the roll is broken off midway and has a tick count that
        // must be reset.
        QTRY_VERIFY(s->tickCount() >= 3);
        QTest::mouseClick(visibleChild<QPushButton>(s, QStringLiteral("btnReselect")), Qt::LeftButton);
        QVERIFY(!s->isRolling());
        QVERIFY(child<QWidget>(s, QStringLiteral("countPage"))->isVisible());
        QCOMPARE(s->count(), 3);
        // Attached only after the broken-off roll, so it hears the second one alone. Its sounds
        // matching tickLimit() shows that the new roll ran its full length and that the old one no
        // longer ticks.
        RollWatch watch(s, QStringLiteral("labelStudentName"));
        roll(s);
        QTRY_COMPARE(watch.sounds, s->tickLimit());
        QCOMPARE(s->tickCount(), s->tickLimit());
        QCOMPARE(s->pickedIds().size(), 3);
        // The same step back, this time from the result page of a finished roll; the button meant
        // here is the other one of that name.
        QTest::mouseClick(visibleChild<QPushButton>(s, QStringLiteral("btnReselect")), Qt::LeftButton);
        QVERIFY(child<QWidget>(s, QStringLiteral("countPage"))->isVisible());
        QVERIFY(!child<QWidget>(s, QStringLiteral("resultPage"))->isVisible());
        delete s;
    }

    // Rosters under which the distinct draw could never finish: it stops at what there is.
    void rostersThatCannotFill_data()
    {
        QTest::addColumn<QList<int>>("atOpen");
        QTest::addColumn<QList<int>>("atRoll");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("picks");
        QTest::newRow("empty roster") << QList<int>() << QList<int>() << 1 << 0;
        // Picks are distinct by id, not by roster entry: three are asked for, but 7, 7, 8 holds
        // only two ids.
        QTest::newRow("duplicate ids") << QList<int>{7, 7, 8} << QList<int>{7, 7, 8} << 3 << 2;
        QTest::newRow("one id thrice") << QList<int>{5, 5, 5} << QList<int>{5, 5, 5} << 3 << 1;
        // Twelve students let the count go up to 10; by the time of the roll only three are left,
        // and all three are picked.
        QTest::newRow("roster shrank while open")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << QList<int>{20, 21, 22} << 10 << 3;
        QTest::newRow("roster emptied while open") << QList<int>{1, 2, 3} << QList<int>() << 3 << 0;
    }

    void rostersThatCannotFill()
    {
        QFETCH(QList<int>, atOpen);
        QFETCH(QList<int>, atRoll);
        QFETCH(int, count);
        QFETCH(int, picks);
        setRoster(rosterOf(atOpen));
        AppRandom::seed(17);
        QPointer<RandomSelector> s = open(0);
        // An empty roster is left at 1, the count a selector opens with, so the add button isn't
        // needed.
        setCount(s, atOpen.isEmpty() ? 1 : count);
        // Must come after setCount, since the count is limited by the roster there at that time.
        // The roll then works on the new one.
        setRoster(rosterOf(atRoll));
        // Clicked directly instead of through roll(), which insists on a running roll right after
        // the click; with nobody to show, the roll ends at its first tick.
        QTest::mouseClick(child<QPushButton>(s, QStringLiteral("btnStart")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!s->isRolling(), 15000);
        QCOMPARE(s->pickedIds().size(), picks);
        // With no picks the reward button must stay without effect, and with several the result
        // page is checked. A single pick needs no more than the size check above.
        if (atRoll.isEmpty()) {
            // The first tick finds nobody and ends the roll; the reward button hands nothing on.
            QCOMPARE(s->tickCount(), 1);
            QList<QList<int>> handed;
            connect(s, &RandomSelector::students_selected, this,
                    [&](const QList<int> &ids) { handed << ids; });
            QTest::mouseClick(child<QPushButton>(s, QStringLiteral("btnBadgeIssue")), Qt::LeftButton);
            QVERIFY(handed.isEmpty());
            QVERIFY(s);
        } else if (picks > 1) {
            // One tile for each pick found, not for the number asked for: two tiles for 7, 7, 8
            // with a count of 3.
            QCOMPARE(s->resultItems().size(), picks);
            // Every tile there is makes "all".
            auto *all = child<QCheckBox>(s, QStringLiteral("btnSelectAll"));
            QTest::mouseClick(s->resultItems().first(), Qt::LeftButton);
            QVERIFY(!all->isChecked());
            QTest::mouseClick(s->resultItems().first(), Qt::LeftButton);
            QVERIFY(all->isChecked());
        }
        delete s;
    }

    void distinctDrawOnItsOwn_data()
    {
        QTest::addColumn<QList<int>>("roster");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        QTest::newRow("enough students") << QList<int>{1, 2, 3, 4, 5} << 3 << 4 << 4;
        QTest::newRow("all of them") << QList<int>{1, 2, 3, 4, 5} << 1 << 5 << 5;
        QTest::newRow("duplicates") << QList<int>{1, 1, 2, 2} << 2 << 4 << 2;
        // The first pick stands even if the roster no longer has it, and the others are added to
        // it: 9, then 1 and 2 in some order, three in all although five were asked for.
        QTest::newRow("first no longer in the roster") << QList<int>{1, 2} << 9 << 5 << 3;
    }

    void distinctDrawOnItsOwn()
    {
        QFETCH(QList<int>, roster);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(int, expected);
        AppRandom::seed(1);
        // Calls the draw without a window. It keeps first at the front and adds distinct ids until
        // count is reached or the roster has no new one; a draw that only retried on repeats would
        // hang on the last two rows.
        const QList<int> picks = RollCallDraw::completePicks(rosterOf(roster), first, count);
        QCOMPARE(picks.size(), expected);
        QCOMPARE(picks.first(), first);
        QCOMPARE(QSet<int>(picks.begin(), picks.end()).size(), expected);
    }

    // Team mode 2 with the class's four teams: five ticks, the fifth is the pick.
    void teamRoll()
    {
        // Seeded before opening, because mode 2 starts its roll right away and has no count page.
        AppRandom::seed(31);
        QPointer<RandomSelector> s = open(2);
        QVERIFY(s->isRolling());
        // Attached after the roll has started, yet it still gets all five ticks, as the first one
        // comes only once the event loop runs.
        RollWatch watch(s, QStringLiteral("labelGroupName"));
        auto *issue = child<QPushButton>(s, QStringLiteral("btnGroupBadgeIssue"));
        QTRY_VERIFY_WITH_TIMEOUT(!s->isRolling(), 15000);
        QTRY_COMPARE(watch.names.size(), 5);
        // Two more tick lengths of waiting, so that a timer left running would show up as a sixth
        // sound.
        QTest::qWait(2 * RandomSelector::kTickMs);
        QCOMPARE(watch.sounds, 5);
        QCOMPARE(watch.names.size(), 5);
        QStringList teamNames;
        for (const Team &t : PlatMgr::instance()->classes()->current_team_data())
            teamNames << t.name;
        for (const QString &name : watch.names)
            QVERIFY(teamNames.contains(name));
        QCOMPARE(s->pickedTeams().size(), 1);
        // The pick is the team whose name was on display at the last tick, so what the class saw
        // and what is handed on agree.
        QCOMPARE(s->pickedTeams().first().name, watch.names.last());
        QCOMPARE(issue->text(), QStringLiteral("颁发红星"));

        // Choosing again rolls five ticks again; meanwhile the old pick is not handed on.
        QList<QList<Team>> handed;
        connect(s, &RandomSelector::teams_selected, this, [&](const QList<Team> &teams) { handed << teams; });
        QTest::mouseClick(child<QPushButton>(s, QStringLiteral("btnReselectGroup")), Qt::LeftButton);
        QTest::mouseClick(issue, Qt::LeftButton);
        QVERIFY(handed.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!s->isRolling(), 15000);
        // The watch is still the one from the first roll, so the total is 5 + 5.
        QTRY_COMPARE(watch.sounds, 10);
        // value(0) gives an empty Team if nothing was picked, so the comparison below fails in the
        // normal way instead of reading past the end of the list.
        const Team picked = s->pickedTeams().value(0);
        QCOMPARE(picked.name, child<QLabel>(s, QStringLiteral("labelGroupName"))->text());
        QTest::mouseClick(issue, Qt::LeftButton);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed.first().size(), 1);
        // The id shows that it is the picked team, and the member count that its students came
        // along with it.
        QCOMPARE(handed.first().first().id, picked.id);
        QCOMPARE(handed.first().first().members.size(), picked.members.size());
        QTRY_VERIFY(!s);
    }

    // No teams for the class's team type: the roll stops at its first tick and picks nothing.
    void teamRollWithoutTeams()
    {
        // The team list depends on the group type, and this one has no teams in the fake platform.
        // init sets the public group again before the next test.
        ClassContext::instance()->setGroupType(ClassContext::MyGroup1);
        QVERIFY(PlatMgr::instance()->classes()->current_team_data().isEmpty());
        QPointer<RandomSelector> s = open(2);
        RollWatch watch(s, QStringLiteral("labelGroupName"));
        QTRY_VERIFY_WITH_TIMEOUT(!s->isRolling(), 15000);
        // Long enough for three more ticks, which must not come: the first one found no team and
        // has to have stopped the timer.
        QTest::qWait(3 * RandomSelector::kTickMs);
        QCOMPARE(watch.sounds, 1);
        QCOMPARE(s->tickCount(), 1);
        QVERIFY(s->pickedTeams().isEmpty());
        QCOMPARE(child<QLabel>(s, QStringLiteral("labelGroupName"))->text(), QString());
        bool handed = false;
        connect(s, &RandomSelector::teams_selected, this, [&] { handed = true; });
        QTest::mouseClick(child<QPushButton>(s, QStringLiteral("btnGroupBadgeIssue")), Qt::LeftButton);
        QVERIFY(!handed);
        // With nothing to hand on the selector stays open, so the test deletes it itself.
        QVERIFY(s);
        delete s;
    }

    // Without rewards (the panel's form) there are no reward buttons and no "全选".
    void withoutRewards()
    {
        QPointer<RandomSelector> s = open(0, false);
        // findChild also returns hidden widgets, so a null result means that the button was never
        // created, not just that it is out of sight.
        QVERIFY(!s->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue")));
        QVERIFY(!s->findChild<QPushButton *>(QStringLiteral("multi_btnBadgeIssue")));
        QVERIFY(!s->findChild<QCheckBox *>(QStringLiteral("btnSelectAll")));
        AppRandom::seed(8);
        setCount(s, 2);
        roll(s);
        QCOMPARE(s->resultItems().size(), 2);
        // The title bar's close button closes and deletes it.
        QTest::mouseClick(closeButton(s), Qt::LeftButton);
        QTRY_VERIFY(!s);
    }

    // The panel's opener: the selector in a frame window that goes with it.
    void panelOpener()
    {
        // Registers the openers in the program-wide registry. The test takes the roll call out
        // again at the end.
        ActivitiesFeatures::install(*FeatureRegistry::instance());
        QVERIFY(FeatureRegistry::instance()->find(FeatureId::kRollCall));
        TMainWindow panel(FeatureServices::ofProgram());
        QPointer<QWidget> frame =
            FeatureRegistry::instance()->find(FeatureId::kRollCall)->open(panel.featureContext());
        QVERIFY(frame);
        // The opener only builds the window; showing it is left to the caller, as the test does
        // below.
        QVERIFY(!frame->isVisible());
        QVERIFY(qobject_cast<ShadowWindow *>(frame));
        QVERIFY(frame->testAttribute(Qt::WA_DeleteOnClose));
        // Without a parent the panel doesn't own the frame, so WA_DeleteOnClose is what frees it,
        // and the selector inside as its child.
        QVERIFY(!frame->parentWidget());
        auto *selector = frame->findChild<RandomSelector *>();
        QVERIFY(selector);
        // The frame is 20 px wider and 20 px higher than the selector it holds.
        QCOMPARE(frame->size(), selector->size() + QSize(20, 20));
        QVERIFY(child<RoundTitleBar>(selector, QStringLiteral("title_bar"))->isDraggable());
        QVERIFY(!selector->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue")));
        frame->show();
        QVERIFY(selector->isVisible());

        // Another feature opening closes it.
        Q_EMIT panel.close_old_win();
        QTRY_VERIFY(!frame);

        // The selector's close button closes the frame with it.
        frame = FeatureRegistry::instance()->find(FeatureId::kRollCall)->open(panel.featureContext());
        // A second window from the same opener, since the first is gone. Now the closing starts
        // from the inside, and both pointers must become null: the frame must not stay behind
        // empty.
        frame->show();
        QPointer<RandomSelector> inner = frame->findChild<RandomSelector *>();
        QTest::mouseClick(closeButton(inner), Qt::LeftButton);
        QTRY_VERIFY(!inner);
        QTRY_VERIFY(!frame);
        // The registry outlives this test, so the entry is removed to leave it without a roll call
        // again.
        FeatureRegistry::instance()->remove(FeatureId::kRollCall);
    }
};

QTEST_MAIN(TestRandomSelector)
#include "tst_randomselector.moc"
