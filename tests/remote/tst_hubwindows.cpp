// The windows the phone's question, result, team-score and badge commands open on the hub,
// driven by real commands over loopback HTTP to the running hub: which window each slot holds
// after every command, when a window is reused or made anew, and the tray menu's hide and show.
#include "foundation/datadir.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "hubkit.h"
#include "quiz/choiceresultwindow.h"
#include "quiz/gridwidget.h"
#include "quiz/groupresultwindow2.h"
#include "quiz/resultlistwindow.h"
#include "quiz/resultwindow.h"
#include "quiz/teststartwindow.h"
#include "remote/floatwindow.h"
#include "remote/phonewindowplacement.h"
#include "remote/traymenu.h"
#include "rewards/badgewindow.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QtTest>

using namespace hubkit;

// Drives a running hub through lists of commands and compares a one-line text of its window slots
// after each one. The `_data` slots supply the rows; commands() passes each command to run(), then
// polls state() until the expected text appears. state() hands out window numbers through mSeen as
// a side effect, so the order in which it visits the slots decides who gets which number. init()
// and cleanup() give every row its own hub and an empty mSeen, while the environment is made once.
// The arrangement and fullscreenCells tests call the placement arithmetic directly and look at no
// window.
class TestHubWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> mEnv;
    // Declared after mEnv, so at destruction the hub goes first and the environment it runs in
    // outlives it.
    std::unique_ptr<MainWindow> mHub;
    // Every window seen in a slot, so that a reused window keeps its number and a new one gets
    // the next.
    QList<QPointer<QWidget>> mSeen;

    // Returns the slot name, the window's number and " hidden" if it is not visible, for example
    // "start#1" or "groupResult#1 hidden". The window must not be null. A first sighting is stored
    // in mSeen, so calling this changes later numbers.
    QString numbered(const QString &slot, QWidget *window)
    {
        // Entries are never removed during a row, so a number is not given out twice. A destroyed
        // window leaves a null QPointer behind, which cannot match a new window even if that one
        // is allocated at the same address.
        int index = -1;
        for (int i = 0; i < mSeen.size(); ++i) {
            if (mSeen.at(i) == window)
                index = i;
        }
        if (index < 0) {
            mSeen << window;
            index = mSeen.size() - 1;
        }
        return slot + QLatin1Char('#') + QString::number(index + 1) +
               (window->isVisible() ? QString() : QStringLiteral(" hidden"));
    }

    // The hub's slots as one line: each filled slot with the window's number and what it shows.
    QString state()
    {
        // The slots are visited in a fixed order, and windows that turn up in the same step are
        // numbered in it: a result and a list opened together become result#1 and list#2.
        // Reordering these blocks would change the expected text in many rows.
        QStringList parts;
        // A question window that counts up shows just its label, "start#1 0人"; one that counts
        // down adds its seconds, "start#2 0人 down 30".
        if (TestStartWindow *w = mHub->phoneWindows().testStartWindow())
            parts << numbered(QStringLiteral("start"), w) + QLatin1Char(' ') + w->countLabel()->text() +
                         (w->countsUp() ? QString() : QStringLiteral(" down %1").arg(w->seconds()));
        if (TestStartWindow *w = mHub->phoneWindows().groupStartWindow())
            parts << numbered(QStringLiteral("groupStart"), w);
        // The class name without "ResultWindow" tells which kind of chart is open:
        // ChoiceResultWindow becomes "Choice", so a row can check the type as well as the slot.
        if (ResultWindow *w = mHub->phoneWindows().resultWindow())
            parts << numbered(QStringLiteral("result"), w) + QLatin1Char(' ') +
                         QString::fromLatin1(w->metaObject()->className())
                             .remove(QStringLiteral("ResultWindow"));
        // The student names are read back from the labels inside the grid's items, in grid order.
        // Labels without text are skipped, as they would leave stray commas in the joined names.
        if (ResultListWindow *w = mHub->phoneWindows().resultListWindow()) {
            QStringList names;
            for (IWidget *item : w->grid()->items()) {
                for (const QLabel *label : item->findChildren<QLabel *>()) {
                    if (!label->text().isEmpty())
                        names << label->text();
                }
            }
            parts << numbered(QStringLiteral("list"), w) + QLatin1Char(' ') + w->titleLabel()->text() +
                         QStringLiteral(": ") + names.join(QLatin1Char(','));
        }
        // Each team is written as name, total and current score, so "红队 5/2" means 5 points in
        // total and 2 in the current round.
        if (GroupResultWindow2 *w = mHub->phoneWindows().groupResultWindow()) {
            QStringList teams;
            for (const TeamInfo &team : w->teams())
                teams << QStringLiteral("%1 %2/%3")
                             .arg(team.teamName)
                             .arg(team.totalScore)
                             .arg(team.currentScore);
            parts << numbered(QStringLiteral("groupResult"), w) + QLatin1Char(' ') +
                         teams.join(QLatin1Char(','));
        }
        if (BadgeWindow *w = mHub->phoneWindows().badgeWindow())
            parts << numbered(QStringLiteral("badge"), w);
        // With no slot filled the result is an empty string, which is how the rows write "no
        // window at all".
        return parts.join(QStringLiteral(" | "));
    }

    // "menu:<text>" triggers the tray menu's entry of that text; anything else goes to the hub.
    // "nowait:<command>" only sends it: the hub runs it later, with the next command's.
    bool run(const QString &command)
    {
        // The prefix is 7 characters long, hence mid(7). Any non-empty reply counts as sent; it
        // does not show that the command has taken effect, so the state expected after such a step
        // is the one from before it.
        if (command.startsWith(QLatin1String("nowait:")))
            return !RawHttpClient::exchange(quint16(mHub->httpPort()), request(command.mid(7))).isEmpty();
        if (!command.startsWith(QLatin1String("menu:")))
            return send(*mHub, command);
        // Entries are matched by their exact visible text after the 5 characters of "menu:", so a
        // renamed menu entry makes run() return false and the row fail at that command.
        for (QAction *action : mHub->trayMenu()->actions()) {
            if (action->text() == command.mid(5)) {
                action->trigger();
                return true;
            }
        }
        qWarning().noquote() << "no tray entry" << command;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt needs this explicit call when a resource collection is linked in from a static
        // library, since nothing else would register it.
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>();
        // A failure in initTestCase() makes Qt Test skip the test functions, so no hub is started
        // unless the data directory is the one of the test environment.
        QCOMPARE(DataDir::instance()->path, mEnv->dataDir());
        // The start-up version check goes to a closed loopback port.
        mEnv->setAppIni(QStringLiteral("version.ini"), QStringLiteral("upgrade/url"),
                        QStringLiteral("http://127.0.0.1:%1/appversion.htm").arg(freeTcpPort()));
        // The rows count on this roster: student 1 is 张三, 2 is 李四 and 3 is 王五, with 赵六 as the one
        // left over beside 王五 when only 1 and 2 have answered.
        setRoster();
    }

    // Qt Test calls this before every row of a data-driven test as well as before every plain
    // test, so window numbers start at 1 again and no slot is carried over from the row before.
    void init()
    {
        mSeen.clear();
        mHub = makeHub();
        // The commands travel over HTTP, so without a listening port every later step would fail
        // for a reason that has nothing to do with windows.
        QVERIFY(mHub->httpPort() > 0);
    }

    // The old hub has to go here: the assignment in init() builds the new hub before it releases
    // the previous one, so without this reset two hubs would exist side by side for a while.
    void cleanup() { mHub.reset(); }

    // Each row pairs a list of commands with an equally long list of states, the n-th state being
    // what state() must return after the n-th command. A number that goes on means the same window
    // was reused; a higher one means a new window was made.
    void commands_data()
    {
        QTest::addColumn<QStringList>("commands");
        // The hub's slots after each command, in order.
        QTest::addColumn<QStringList>("states");

        const QString single = QStringLiteral("/test_start?type=single_choice");
        // Each team is given as name, total and current score. The first one gets id 1, which is
        // why the command with teamId=1 in a later row changes 红队 and not 蓝队.
        const QString twoTeams = groupInfo({{QStringLiteral("红队"), 5, 2}, {QStringLiteral("蓝队"), 3, 1}});
        // The arguments are the question type, its answer, the answers by student id and the view
        // to open. A further argument, used in other rows, opens a list for that answer too; here
        // it is left out, so just the chart appears.
        const QString answersAB = iqaResult(QStringLiteral("single_choice"), QStringLiteral("A"),
                                            {{1, QStringLiteral("A")}, {2, QStringLiteral("B")}},
                                            QStringLiteral("result_distribution"));
        const QString badge = QStringLiteral("POST /badge/issue.htm badgeId=7&bonuspoint=1&count=2&origin=0&"
                                             "remark=&resId=3&studentIds=1,2&title=x");

        // The count going from 12 back to 0 under the same number shows that the second start
        // resets the existing window instead of replacing it.
        QTest::newRow("start, report, start again reuses the window")
            << QStringList{single, QStringLiteral("/test_report?respondents=12"), single}
            << QStringList{"start#1 0人", "start#1 12人", "start#1 0人"};
        // state() prints no count for the group window, so the report step checks only that no
        // slot changes. The second group type keeps window 2, as a repeated question does.
        QTest::newRow("a group task closes the question window")
            << QStringList{single, QStringLiteral("/test_start?type=group_answer"),
                           QStringLiteral("/test_report?respondents=3"),
                           QStringLiteral("/test_start?type=group_preempt")}
            << QStringList{"start#1 0人", "groupStart#2", "groupStart#2", "groupStart#2"};
        QTest::newRow("a question closes the group task")
            << QStringList{QStringLiteral("/test_start?type=group_answer"), single}
            << QStringList{"groupStart#1", "start#2 0人"};
        // The answers arrive as single_choice after a true_false start, and the view is still a
        // Judge chart. The arriving results already empty the question slot, and the second view
        // request replaces window 2 by window 3 even though the type is the same.
        QTest::newRow("results without a view only load; the view follows the start's type")
            << QStringList{QStringLiteral("/test_start?type=true_false"),
                           iqaResult(QStringLiteral("single_choice"), QStringLiteral("对"),
                                     {{1, QStringLiteral("Y")}, {3, QStringLiteral("N")}}, QString()),
                           QStringLiteral("/show_result_view?result=time_distribution"),
                           QStringLiteral("/show_result_view?result=result_distribution")}
            << QStringList{"start#1 0人", "", "result#2 Judge", "result#3 Judge"};
        // The view request is only sent, so the next command overtakes its wait. Both that request
        // and the answers ask for a chart, yet one window, number 2, must come of it.
        QTest::newRow("answers arriving while the result view waits for them")
            << QStringList{single, QStringLiteral("nowait:/show_result_view?result=result_distribution"),
                           answersAB}
            << QStringList{"start#1 0人", "start#1 0人", "result#2 Choice"};
        // Ending the question does not cancel the waiting view: the chart still opens after the
        // exit, with the type taken from the start because no answers ever came.
        QTest::newRow("the question ends while the result view waits")
            << QStringList{single, QStringLiteral("nowait:/show_result_view?result=time_distribution"),
                           QStringLiteral("/IQA_exit")}
            << QStringList{"start#1 0人", "start#1 0人", "result#2 Choice"};
        // A vote has no chart here, but asking for one still closes the question window, so the
        // expected state is empty and not the old start#1.
        QTest::newRow("another type's result view opens nothing")
            << QStringList{QStringLiteral("/test_start?type=vote"),
                           QStringLiteral("/show_result_view?result=result_distribution")}
            << QStringList{"start#1 0人", ""};
        // Y answers are listed under 对 and N answers under 错. Asking for the other list refills
        // window 2 instead of opening a third, and closing the list leaves the chart alone.
        QTest::newRow("results with a view and a list")
            << QStringList{iqaResult(
                               QStringLiteral("true_false"), QStringLiteral("对"),
                               {{1, QStringLiteral("Y")}, {2, QStringLiteral("Y")}, {3, QStringLiteral("N")}},
                               QStringLiteral("result_distribution"), QStringLiteral("对")),
                           QStringLiteral("/show_result_list?result=%1")
                               .arg(QString(pct(QStringLiteral("错")))),
                           QStringLiteral("/close_result_list")}
            << QStringList{"result#1 Judge | list#2 对: 张三,李四", "result#1 Judge | list#2 错: 王五",
                           "result#1 Judge"};
        // Students 1 and 2 have answered, so the list holds the rest of the roster, 王五 and 赵六.
        QTest::newRow("未答 lists the students without an answer")
            << QStringList{answersAB, QStringLiteral("/show_result_list?result=%1")
                                          .arg(QString(pct(QStringLiteral("未答"))))}
            << QStringList{"result#1 Choice", "result#1 Choice | list#2 未答: 王五,赵六"};
        // The question's answer is written "CA" while the list is asked for as "AC". Only 张三, who
        // answered "AC", belongs to it; 李四 with "B" does not.
        QTest::newRow("multiple choice")
            << QStringList{iqaResult(QStringLiteral("multiple_choice"), QStringLiteral("CA"),
                                     {{1, QStringLiteral("AC")}, {2, QStringLiteral("B")}},
                                     QStringLiteral("result_distribution"), QStringLiteral("AC"))}
            << QStringList{"result#1 MultipleChoice | list#2 AC: 张三"};
        QTest::newRow("a list before any answer is not opened")
            << QStringList{single, QStringLiteral("/show_result_list?result=A")}
            << QStringList{"start#1 0人", "start#1 0人"};
        QTest::newRow("a question closes results and lists")
            << QStringList{answersAB, QStringLiteral("/show_result_list?result=B"), single}
            << QStringList{"result#1 Choice", "result#1 Choice | list#2 B: 李四", "start#3 0人"};
        // The timed question gets window 2 although window 1 was still open, unlike a repeated
        // plain start, which reuses its window. The end command then empties the slot.
        QTest::newRow("exam question with time 0 changes no window, a timed one opens a new countdown")
            << QStringList{single,
                           QStringLiteral("/examination?filename=/exam/"
                                          "paper.txt&question_id=3&question_type=single_choice&time=0"),
                           QStringLiteral("/examination?filename=/exam/"
                                          "paper.txt&question_id=4&question_type=single_choice&time=30"),
                           QStringLiteral("/examination_end?type=x")}
            << QStringList{"start#1 0人", "start#1 0人", "start#2 0人 down 30", ""};
        // Numbers go on after a slot was emptied: window 1 is gone, so the chart that follows is
        // number 2 and its list number 3. Two different exit commands are checked, one with a
        // question open and one with results open.
        QTest::newRow("exits close the question's windows")
            << QStringList{single, QStringLiteral("/IQA_exit"), answersAB,
                           QStringLiteral("/show_result_list?result=A"), QStringLiteral("/leave_test")}
            << QStringList{"start#1 0人", "", "result#2 Choice", "result#2 Choice | list#3 A: 张三", ""};
        // The result for team 1 turns 红队 from 5/2 into 9/4. Starting the next group task then sets
        // the current points of both teams to 0 and keeps the totals, giving 9/0 and 3/0. Leaving
        // the task closes the start window but keeps the panel, until it is hidden by its own
        // command.
        QTest::newRow("team scores, a team's result, a new question resets current points")
            << QStringList{twoTeams,
                           QStringLiteral(
                               "POST /group_result "
                               "teamId=1&rank=1&totalScore=9&currentScore=4&hasCompleted=1&type=manual"),
                           QStringLiteral("/test_start?type=group_answer"), QStringLiteral("/group_exit"),
                           QStringLiteral("/hide_group_info")}
            << QStringList{"groupResult#1 红队 5/2,蓝队 3/1", "groupResult#1 红队 9/4,蓝队 3/1",
                           "groupStart#2 | groupResult#1 红队 9/0,蓝队 3/0",
                           "groupResult#1 红队 9/0,蓝队 3/0", ""};
        QTest::newRow("team scores close results and lists")
            << QStringList{answersAB, QStringLiteral("/show_result_list?result=A"), twoTeams}
            << QStringList{"result#1 Choice", "result#1 Choice | list#2 A: 张三",
                           "groupResult#3 红队 5/2,蓝队 3/1"};
        // The hide entry is triggered while no panel exists, so the choice has to be remembered:
        // the panel is created hidden and becomes visible as the same window 1 later.
        QTest::newRow("hidden team scores stay hidden until shown")
            << QStringList{QStringLiteral("menu:隐藏小组积分"), twoTeams, QStringLiteral("menu:显示小组积分"),
                           QStringLiteral("menu:隐藏小组积分")}
            << QStringList{"", "groupResult#1 hidden 红队 5/2,蓝队 3/1", "groupResult#1 红队 5/2,蓝队 3/1",
                           "groupResult#1 hidden 红队 5/2,蓝队 3/1"};
        // The three bad inputs are JSON cut off in the middle, an empty array (%5B%5D is "[]") and
        // an object where an array is needed. Each must leave both the window and its scores
        // untouched.
        QTest::newRow("malformed or empty team lists leave the panel as it was")
            << QStringList{twoTeams,
                           QStringLiteral("POST /group_info type=manual&teamInfos=%1")
                               .arg(QString(pct("[{\"teamId\":1,"))),
                           QStringLiteral("POST /group_info type=manual&teamInfos=%5B%5D"),
                           QStringLiteral("POST /group_info type=manual&teamInfos=%1")
                               .arg(QString(pct("{\"teamId\":1}")))}
            << QStringList{"groupResult#1 红队 5/2,蓝队 3/1", "groupResult#1 红队 5/2,蓝队 3/1",
                           "groupResult#1 红队 5/2,蓝队 3/1", "groupResult#1 红队 5/2,蓝队 3/1"};
        QTest::newRow("a team result without the panel is dropped")
            << QStringList{QStringLiteral(
                   "POST /group_result "
                   "teamId=1&rank=1&totalScore=9&currentScore=4&hasCompleted=1&type=manual")}
            << QStringList{""};
        // The second command carries a count that is not a number. It is still answered, and the
        // notice window stays number 1.
        QTest::newRow("two badge commands share one notice window")
            << QStringList{badge,
                           QString(badge).replace(QStringLiteral("count=2"), QStringLiteral("count=many"))}
            << QStringList{"badge#1", "badge#1"};
        // A question and a group task exclude each other, so one pass cannot fill every slot. The
        // first exit therefore clears the group task, chart, list and team scores, and a second
        // round covers the question window. The badge window keeps number 5 through both.
        QTest::newRow("exit_interactive closes all five slots, not the notices")
            << QStringList{twoTeams,
                           QStringLiteral("/test_start?type=group_answer"),
                           iqaResult(QStringLiteral("single_choice"), QStringLiteral("A"),
                                     {{1, QStringLiteral("A")}}, QStringLiteral("result_distribution"),
                                     QStringLiteral("A")),
                           badge,
                           QStringLiteral("/exit_interactive"),
                           single,
                           QStringLiteral("/exit_interactive")}
            << QStringList{
                   "groupResult#1 红队 5/2,蓝队 3/1",
                   "groupStart#2 | groupResult#1 红队 5/0,蓝队 3/0",
                   "groupStart#2 | result#3 Choice | list#4 A: 张三 | groupResult#1 红队 5/0,蓝队 3/0",
                   "groupStart#2 | result#3 Choice | list#4 A: 张三 | groupResult#1 红队 5/0,蓝队 3/0 | "
                   "badge#5",
                   "badge#5",
                   "start#6 0人 | badge#5",
                   "badge#5"};
        // Hiding by the phone is undone from the menu and hiding from the menu is undone by the
        // phone, so both must act on the same state. The numbers stay at 1 and 2, since hidden
        // windows keep their slots.
        QTest::newRow("hidden windows come back with show-all")
            << QStringList{twoTeams,
                           QStringLiteral("/test_start?type=group_answer"),
                           QStringLiteral("/set_all_visible?visible=false"),
                           QStringLiteral("menu:显示所有"),
                           QStringLiteral("menu:隐藏所有"),
                           QStringLiteral("/set_all_visible?visible=true")}
            << QStringList{"groupResult#1 红队 5/2,蓝队 3/1",
                           "groupStart#2 | groupResult#1 红队 5/0,蓝队 3/0",
                           "groupStart#2 hidden | groupResult#1 hidden 红队 5/0,蓝队 3/0",
                           "groupStart#2 | groupResult#1 红队 5/0,蓝队 3/0",
                           "groupStart#2 hidden | groupResult#1 hidden 红队 5/0,蓝队 3/0",
                           "groupStart#2 | groupResult#1 红队 5/0,蓝队 3/0"};
    }
    void commands()
    {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, states);
        // A row with lists of different length stops here, before states.at(i) could reach past
        // the end of the shorter list.
        QCOMPARE(commands.size(), states.size());
        for (int i = 0; i < commands.size(); ++i) {
            QVERIFY2(run(commands.at(i)), qPrintable(commands.at(i)));
            // A result view that waits for the answers comes a moment later, without holding the
            // commands after it.
            QTRY_VERIFY2_WITH_TIMEOUT(state() == states.at(i),
                                      qPrintable(QStringLiteral("after %1\n   got: %2\nwanted: %3")
                                                     .arg(commands.at(i), state(), states.at(i))),
                                      5000);
        }
        // A window taken from its slot fades out and goes; the ones still held stay.
        const QList<QWidget *> held{
            mHub->phoneWindows().testStartWindow(),   mHub->phoneWindows().resultWindow(),
            mHub->phoneWindows().resultListWindow(),  mHub->phoneWindows().groupStartWindow(),
            mHub->phoneWindows().groupResultWindow(), mHub->phoneWindows().badgeWindow()};
        // Windows already destroyed are null in mSeen and pass at once. The others get time for
        // their fade-out, and one that is never deleted fails the row.
        for (const QPointer<QWidget> &window : qAsConst(mSeen)) {
            if (!held.contains(window))
                QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 15000);
        }
        // Nor does any window the hub made and no slot holds stay behind.
        const auto strays = [&held] {
            int n = 0;
            // This also finds windows that mSeen missed because they came and went between two
            // calls of state(). Top-level widgets of other classes are not counted.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if ((qobject_cast<BaseWindow *>(w) || qobject_cast<BadgeWindow *>(w)) && !held.contains(w))
                    ++n;
            }
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(strays(), 0, 15000);
    }

    // A phone's new question after another one: its result view, opened before any answer came
    // in, counts nothing, whatever the last question's answers were.
    void resultViewBeforeAnyAnswerCountsNothing()
    {
        // These answers would give A two votes and B one, so any count left over from this
        // question would show up in the bars checked below.
        QVERIFY(send(*mHub,
                     iqaResult(QStringLiteral("multiple_choice"), QStringLiteral("A"),
                               {{1, QStringLiteral("A")}, {2, QStringLiteral("A")}, {3, QStringLiteral("B")}},
                               QStringLiteral("result_distribution"))));
        QVERIFY(mHub->phoneWindows().resultWindow());
        QVERIFY(send(*mHub, QStringLiteral("/test_start?type=single_choice")));
        QVERIFY(send(*mHub, QStringLiteral("/show_result_view?result=result_distribution")));
        // Polled because the view waits a while for answers before it opens; until then the cast
        // yields null.
        QTRY_VERIFY(qobject_cast<ChoiceResultWindow *>(mHub->phoneWindows().resultWindow()));
        auto *view = qobject_cast<ChoiceResultWindow *>(mHub->phoneWindows().resultWindow());
        // Without this check an empty bar list would let the loop below pass without comparing
        // anything.
        QVERIFY(!view->answerBars().isEmpty());
        for (const HistogramBar &bar : view->answerBars())
            QVERIFY2(bar.value == 0 && bar.rightValue == 0 && bar.wrongValue == 0, qPrintable(bar.label));
    }

    // The phone's windows at a school's screens (the available area, the button's top in the
    // middle as the hub places it): all inside the screen, none over another (the countdown and
    // the chart share one place and are never shown together), the column on the right edge
    // with the chart ending where the team scores start, and every window at its own aspect.
    void arrangement_data()
    {
        QTest::addColumn<QRect>("available");
        // The width is passed separately because it sets the scale of the windows, while the
        // available area only limits where they go.
        QTest::addColumn<int>("screenWidth");
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << 1024;
        QTest::newRow("1024x768 under a panel") << QRect(0, 0, 1024, 728) << 1024;
        QTest::newRow("1366x768") << QRect(0, 0, 1366, 768) << 1366;
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << 1920;
        QTest::newRow("1920x1080 under a panel") << QRect(0, 0, 1920, 1040) << 1920;
        // The area is in logical pixels: 1920 / 1.5 = 1280 and 1080 / 1.5 = 720.
        QTest::newRow("1920x1080 at 150 %") << QRect(0, 0, 1280, 720) << 1280;
        QTest::newRow("800x600") << QRect(0, 0, 800, 600) << 800;
        // The laptop right of a projector, under a panel at the top: its area starts away from
        // the desktop's origin.
        QTest::newRow("1280x800 right of a projector") << QRect(1920, 30, 1280, 770) << 1280;
    }
    void arrangement()
    {
        QFETCH(QRect, available);
        QFETCH(int, screenWidth);
        const float rate = screenScaleRateForWidth(screenWidth);
        // Sizes are cut down to whole pixels after scaling, so the shape checks below must allow
        // for rounding.
        auto design = [rate](int w, int h) { return QSize(int(float(w) * rate), int(float(h) * rate)); };
        PhoneWindowPlacement::Sizes sizes;
        sizes.start = design(TestStartWindow::kWidth, TestStartWindow::kHeight);
        sizes.result = design(ResultWindow::kWidth, ResultWindow::kHeight);
        sizes.teams = design(GroupResultWindow2::kWidth, GroupResultWindow2::kHeight);
        sizes.list = design(ResultListWindow::kWidth, ResultListWindow::kHeight);
        sizes.badge = design(BadgeWindow::kWidth, BadgeWindow::kHeight);
        // This is the top of a button 100 high in the middle of the area. For the 770 high area
        // starting at y 30 it is 30 + 670 / 2 = 365.
        const int anchorY = available.y() + (available.height() - 100) / 2;
        const PhoneWindowPlacement::Layout layout = PhoneWindowPlacement::arrange(available, anchorY, sizes);

        const QRect screen = available;
        const QList<QPair<QString, QRect>> windows{{"start", layout.start},
                                                   {"result", layout.result},
                                                   {"teams", layout.teams},
                                                   {"list", layout.list},
                                                   {"badge", layout.badge}};
        // Must list the sizes in the same order as `windows`, since the loop pairs them by index.
        const QList<QSize> own{sizes.start, sizes.result, sizes.teams, sizes.list, sizes.badge};
        for (int i = 0; i < windows.size(); ++i) {
            const QRect r = windows.at(i).second;
            QVERIFY2(screen.contains(r), qPrintable(windows.at(i).first));
            // Smaller at most, never other in shape.
            QVERIFY(r.width() <= own.at(i).width() && r.height() <= own.at(i).height());
            // The tolerance covers the rounding of width and height to whole pixels; a window
            // squeezed in one direction only would exceed it.
            QVERIFY2(qAbs(double(r.width()) / r.height() - double(own.at(i).width()) / own.at(i).height()) <
                         0.02,
                     qPrintable(windows.at(i).first));
            // Shrinking has a floor: a window may lose at most about a quarter of its width to
            // make room.
            QVERIFY2(r.width() >= own.at(i).width() * 3 / 4, qPrintable(windows.at(i).first));
            for (int j = i + 1; j < windows.size(); ++j) {
                if (windows.at(i).first == QLatin1String("start") &&
                    windows.at(j).first == QLatin1String("result"))
                    continue;
                QVERIFY2(!r.intersects(windows.at(j).second),
                         qPrintable(windows.at(i).first + QLatin1Char('/') + windows.at(j).first));
            }
        }
        QCOMPARE(layout.result.right(), available.right());
        QCOMPARE(layout.teams.right(), available.right());
        // QRect::bottom() is the last row inside the rectangle, so adding 1 and getting the
        // other's top means the two touch without a gap or an overlap.
        QCOMPARE(layout.result.bottom() + 1, layout.teams.top());
        QCOMPARE(layout.start.bottom(), layout.result.bottom());
        // On a low screen the fixed offset could push the notices off the bottom, so the smaller
        // of that offset and the remaining height applies.
        QCOMPARE(layout.badge.y() - available.y(),
                 std::min(PhoneWindowPlacement::kBadgeNoticeY, available.height() - layout.badge.height()));
        // Where everything fits, the chart ends at the button's top as before.
        if (anchorY + sizes.teams.height() <= available.bottom() + 1 &&
            anchorY - available.y() >= sizes.result.height())
            QCOMPARE(layout.result.bottom() + 1, anchorY);
    }

    void fullscreenCells_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QRect>>("cells");
        // A count of 0 has to give an empty list, not a cell of undefined width.
        QTest::newRow("none") << QRect(0, 0, 1920, 1040) << 0 << QList<QRect>{};
        QTest::newRow("one takes all") << QRect(0, 0, 1920, 1040) << 1 << QList<QRect>{{0, 0, 1920, 1040}};
        QTest::newRow("two halves") << QRect(0, 0, 1024, 728) << 2
                                    << QList<QRect>{{0, 0, 512, 728}, {512, 0, 512, 728}};
        // The width left over by the division stays empty at the right.
        QTest::newRow("three, rounded down")
            << QRect(0, 0, 1366, 728) << 3
            << QList<QRect>{{0, 0, 455, 728}, {455, 0, 455, 728}, {910, 0, 455, 728}};
        // The cells start at the area's own corner: the second one begins at 1920 + 640 = 2560,
        // and both keep y 30.
        QTest::newRow("right of a projector, under a panel")
            << QRect(1920, 30, 1280, 770) << 2 << QList<QRect>{{1920, 30, 640, 770}, {2560, 30, 640, 770}};
    }
    void fullscreenCells()
    {
        QFETCH(QRect, available);
        QFETCH(int, count);
        QFETCH(QList<QRect>, cells);
        QCOMPARE(PhoneWindowPlacement::fullscreenCells(available, count), cells);
    }

    // The records parsed from each command are freed once the panel has its copies: run under
    // a leak checker, this leaves no team record behind.
    void hundredTeamListsKeepOneCopy()
    {
        // Every round sends two teams with fresh ids, 1 and 2 at first, then 3 and 4, up to 199
        // and 200 in the last.
        for (int i = 0; i < 100; ++i) {
            // New team ids every time, so the panel replaces its copies and rebuilds the chart.
            QVERIFY(
                send(*mHub, groupInfo({{QStringLiteral("队%1").arg(i), i, 1}, {QStringLiteral("蓝队"), 3, 0}},
                                      1 + 2 * i)));
        }
        // Only the last list may remain: total 99 and current 1 come from i = 99. This is the
        // first call of state() in the test, so "#1" does not prove that the window was the same
        // all along. There is no retry, so send() has to return after the hub has applied the
        // command.
        QCOMPARE(state(), QStringLiteral("groupResult#1 队99 99/1,蓝队 3/0"));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below for the
// slots to be found and linked.
QTEST_MAIN(TestHubWindows)
#include "tst_hubwindows.moc"
