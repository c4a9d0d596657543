// The group competition's member window against the fake platform: its tiles and texts per mode,
// the selection as the teacher taps (kept in the order of selection), what an award sends, and
// what the window does with the platform's answer: closes and speaks on success, stays with the
// reason on a refusal, shows a notice before the success, and ignores answers it did not ask for.
#include "../roster/badgeawardrig.h"

#include "activities/tgroupstudentwindow.h"
#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/mymenu.h"
#include "foundation/progressdialog.h"
#include "foundation/textspeaker.h"
#include "messageboxwatcher.h"
#include "rewards/badgeselector.h"
#include "roster/studentitem.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// Address of the award request. The tests set the fake platform's delay, reply or error code for
// it, and count and read the requests recorded under it.
const QString kIssue = QStringLiteral("/badge/issue.htm");

// The first n students of the sample class, 101001 onwards.
QList<Student> firstStudents(int n)
{
    // The sids are consecutive from 101001, so n = 3 asks for 101001, 101002 and 101003. A sid
    // that is not found aborts the whole run through qFatal, because the expected names and
    // request forms below depend on exactly these students.
    QList<Student> out;
    for (int i = 0; i < n; ++i) {
        Student s;
        if (!StudentData::instance()->findBySid(101001 + i, s))
            qFatal("the sample class lacks student %d", 101001 + i);
        out << s;
    }
    return out;
}

QPushButton *issueButton(TGroupStudentWindow *w)
{
    // Looked up by object name on every call, null if the panel has no such button. The callers
    // use the result unchecked, so renaming the button in the window breaks them at once.
    return w->panel()->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
}

QCheckBox *selectAll(TGroupStudentWindow *w)
{
    // Null is a legitimate answer here: a window for one student has no box. layout() tests for
    // exactly that, and selection() asks before it reads the state.
    return w->panel()->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"));
}

void tap(QWidget *widget)
{
    // Sends a real press and release to the middle of the widget, so a tile, which gets no click()
    // call here, is reached through its own mouse handling.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

QList<bool> checks(TGroupStudentWindow *w)
{
    // In tile order, whereas selected() is in the order of selection. With {0, 2, 1} selected out
    // of three this still gives true, true, true.
    QList<bool> out;
    for (StudentItem *item : w->items())
        out << item->isChecked();
    return out;
}

ShadowWindow *pickerWindow()
{
    // The picker is searched among all top-level windows and only counts while it is visible. Null
    // therefore means closed or merely hidden; a test that wants to see it deleted must hold a
    // QPointer taken while it was open.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("badgePickerWindow") && top->isVisible())
            return qobject_cast<ShadowWindow *>(top);
    }
    return nullptr;
}

} // namespace

// QObject has to stay the first base, since moc requires that in multiple inheritance. The rig
// brings what the award tests share: the fake cloud, the window list and the verify helpers.
class TestTGroupStudentWindow : public QObject, public BadgeAwardRig
{
    Q_OBJECT

    TGroupStudentWindow *open(int students, int mode = 0)
    {
        return showKept(
            new TGroupStudentWindow(FeatureServices::ofProgram(), firstStudents(students), mode, nullptr));
    }

    // Selects as listed, opens the picker from the issue button and makes the choice there.
    BadgeSelector *chooseBadge(TGroupStudentWindow *w, int points, int count)
    {
        // The picker is looked up once, directly after click() returns. The window must therefore
        // open it within the click and without a nested event loop: a modal exec() would keep
        // pickIn() from ever being reached.
        issueButton(w)->click();
        return pickIn(pickerWindow(), praiseReason(points), count);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the picture resources by hand, which Qt needs when they are linked in from a
        // static library. It comes before the rig so that they are there for the first window.
        Q_INIT_RESOURCE(answer);
        setUpAwardRig();
    }

    // Qt Test calls this before every data row and not only before every function, so a reply or a
    // sound setting made for one row of outcomes() is followed by a reset before the next.
    void init() { resetAwardRig(); }

    // Runs after a failed check as well. QVERIFY and QCOMPARE return from the test function on
    // failure, so closing the windows at the end of a test would not be reliable.
    void cleanup() { deleteWindows(); }

    void cleanupTestCase() { mCloud.reset(); }

    // The window of each mode: title, tiles five to a row, all selected, the box and the count
    // only where there is a choice to make.
    void layout_data()
    {
        // The box and the number on the button depend on how many students there are, not on the
        // mode: one student gives the plain button text and no box, seven give "(7)" and the box.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("students");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("box");

        QTest::newRow("buzzer winner") << 1 << 1 << "抢答成功"
                                       << "颁发小红花" << false;
        QTest::newRow("task, one finisher") << 0 << 1 << "完成任务"
                                            << "颁发小红花" << false;
        QTest::newRow("task, seven finishers") << 0 << 7 << "完成任务"
                                               << "颁发小红花(7)" << true;
        // Mode 2 gets the same title as mode 0, so of the modes tried only 1 has a title of its
        // own.
        QTest::newRow("any other mode is a task") << 2 << 3 << "完成任务"
                                                  << "颁发小红花(3)" << true;
    }
    void layout()
    {
        QFETCH(int, mode);
        QFETCH(int, students);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(bool, box);

        TGroupStudentWindow *w = open(students, mode);
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        // The panel is inset by 10 on each side: 620 - 2 * 10 = 600 wide and 500 - 2 * 10 = 480
        // high.
        QCOMPARE(w->size(), QSize(620, 500));
        QCOMPARE(w->panel()->geometry(), QRect(10, 10, 600, 480));
        QCOMPARE(w->panel()->findChild<QLabel *>(QStringLiteral("title"))->text(), title);
        // These places are relative to the panel and centred in its 600: 81 + 438 + 81, 10 + 580 +
        // 10 for the tiles and 205 + 190 + 205 for the button. The tile area starts where the
        // title ends, at 27 + 64 = 91.
        QCOMPARE(w->panel()->findChild<QLabel *>(QStringLiteral("titleBg"))->geometry(),
                 QRect(81, 27, 438, 64));
        QCOMPARE(w->panel()->findChild<QWidget *>(QStringLiteral("memberArea"))->geometry(),
                 QRect(10, 91, 580, 310));
        QCOMPARE(issueButton(w)->text(), button);
        QVERIFY(issueButton(w)->isEnabled());
        QCOMPARE(issueButton(w)->geometry(), QRect(205, 425, 190, 40));
        // Converts the pointer to bool: without a choice to make, the box must not exist under the
        // panel at all, hidden or not.
        QCOMPARE(bool(selectAll(w)), box);
        if (box) {
            QVERIFY(selectAll(w)->isChecked());
            QCOMPARE(selectAll(w)->text(), QStringLiteral("全选"));
        }

        QCOMPARE(w->items().size(), students);
        auto *grid = qobject_cast<QGridLayout *>(
            w->panel()->findChild<QWidget *>(QStringLiteral("memberContent"))->layout());
        QVERIFY(grid);
        QCOMPARE(grid->spacing(), 30);
        QList<int> all;
        for (int i = 0; i < students; ++i) {
            StudentItem *item = w->items().at(i);
            QCOMPARE(item->student().sid, 101001 + i);
            QVERIFY(item->isChecked());
            // isVisibleTo(item) asks whether the mark would show if the tile did, so tiles
            // scrolled out of view or a window not yet mapped do not change the answer.
            QCOMPARE(item->findChild<QLabel *>(QStringLiteral("studentCheckBox"))->isVisibleTo(item), box);
            QVERIFY(item->findChild<QLabel *>(QStringLiteral("labelBonusPoints"))->isHidden());
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            // getItemPosition() answers through its four output arguments; -1 as the start value
            // cannot pass for a real cell. The QPoint below holds column and row in that order, so
            // the seventh tile, i = 6, must be at column 6 % 5 = 1, row 6 / 5 = 1.
            grid->getItemPosition(grid->indexOf(item), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(QPoint(column, row), QPoint(i % 5, i / 5));
            all << i;
        }
        // The selection holds tile positions, not sids, and starts in tile order.
        QCOMPARE(w->selected(), all);
    }

    // Taps on tiles ("tile:i") and on the box ("all:on", "all:off"), then the selection, the
    // button and the box.
    void selection_data()
    {
        // Every row starts with all tiles selected, so the first tap on a tile takes it out.
        QTest::addColumn<int>("students");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("boxChecked");

        QTest::newRow("second left out")
            << 3 << QStringList{"tile:1"} << QList<int>{0, 2} << "颁发小红花(2)" << true << false;
        // {0, 1, 2} loses 1 and becomes {0, 2}; the second tap appends it, giving {0, 2, 1}. The
        // box follows the number selected and is checked again.
        QTest::newRow("second taken again goes last")
            << 3 << QStringList{"tile:1", "tile:1"} << QList<int>{0, 2, 1} << "颁发小红花(3)" << true << true;
        QTest::newRow("box off selects nobody")
            << 3 << QStringList{"all:off"} << QList<int>{} << "颁发小红花(0)" << false << false;
        // The taps lead through {0, 1} and {1} to {1, 0}, with the box unchecked because 2 is out.
        // Checking it must rebuild the selection in tile order and not just append the 2.
        QTest::newRow("box on selects all in order")
            << 3 << QStringList{"tile:2", "tile:0", "tile:0", "all:on"} << QList<int>{0, 1, 2}
            << "颁发小红花(3)" << true << true;
        // The last tile completes the selection and the box checks itself. That must not count as
        // a tap on the box, which would turn {2, 0, 1} into {0, 1, 2}.
        QTest::newRow("every tile tapped back after box off")
            << 3 << QStringList{"all:off", "tile:2", "tile:0", "tile:1"} << QList<int>{2, 0, 1}
            << "颁发小红花(3)" << true << true;
        QTest::newRow("one member left out")
            << 1 << QStringList{"tile:0"} << QList<int>{} << "颁发小红花(0)" << false << false;
        // A window for one student opens with the plain button text, but shows the number after
        // the first tap: "(0)", then "(1)". It has no box, so the last column is not compared in
        // the two rows with one member.
        QTest::newRow("one member taken again")
            << 1 << QStringList{"tile:0", "tile:0"} << QList<int>{0} << "颁发小红花(1)" << true << false;
    }
    void selection()
    {
        QFETCH(int, students);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, selected);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        QFETCH(bool, boxChecked);

        TGroupStudentWindow *w = open(students);
        for (const QString &step : steps) {
            // "tile:1" splits into "tile" and "1", the position to tap; for the box the second
            // part is the state it must have after the tap.
            const QStringList parts = step.split(QLatin1Char(':'));
            if (parts.first() == QLatin1String("tile"))
                tap(w->items().at(parts.last().toInt()));
            else
                tap(selectAll(w)); // toggles it, as the teacher's tap does
            // A tap can only toggle, so a row that asks for "all:on" while the box is already
            // checked fails here instead of testing something else.
            if (parts.first() == QLatin1String("all"))
                QCOMPARE(selectAll(w)->isChecked(), parts.last() == QLatin1String("on"));
        }
        QCOMPARE(w->selected(), selected);
        // Brings the selection back to tile order for checks(): {0, 2} of three students becomes
        // true, false, true.
        QList<bool> expectedChecks;
        for (int i = 0; i < students; ++i)
            expectedChecks << selected.contains(i);
        QCOMPARE(checks(w), expectedChecks);
        QCOMPARE(issueButton(w)->text(), button);
        QCOMPARE(issueButton(w)->isEnabled(), enabled);
        if (selectAll(w))
            QCOMPARE(selectAll(w)->isChecked(), boxChecked);
    }

    // The picker is opened for the selection in its order, the award goes out in that order to
    // the students alone, and the class hears of it once the platform has made it; then the
    // window goes.
    void awardInSelectionOrder()
    {
        TGroupStudentWindow *w = open(3);
        // The window deletes itself after the award. From then on w dangles, and only this
        // pointer, which turns null, may be asked.
        QPointer<TGroupStudentWindow> alive = w;
        tap(w->items().at(1));
        tap(w->items().at(1));
        QCOMPARE(w->selected(), (QList<int>{0, 2, 1}));
        // Holding the reply back for 300 ms leaves time to look at the busy state. It also matters
        // for result.wait() below, which only counts a signal that arrives while it waits.
        mCloud->platform().setDelay(FakePlatform::Platform, kIssue, 300);

        // The spies must exist before the award is sent, as they record nothing that was emitted
        // earlier.
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        BadgeSelector *picker = chooseBadge(w, 2, 3);
        QVERIFY(picker);
        // The third student is named before the second, as selected, and the request below lists
        // the sids in the same order: 101001, 101003, 101002.
        QCOMPARE(picker->title(), QStringLiteral("颁发给 刘佳怡、周欣怡、黄可馨"));
        QCOMPARE(pickerWindow()->size(), QSize(picker->width() + 20, 410 + 220 + 20));

        QVERIFY(w->awardPending());
        verifyIssueBusy(w);
        QCOMPARE(speech.count(), 0);

        QVERIFY(result.wait(15000));
        // Exactly one request: the whole selection goes out as one award, not one per student.
        const QList<FakePlatform::Request> sent = mCloud->sent(kIssue);
        QCOMPARE(sent.size(), 1);
        verifyIssueForm(sent.first(), QStringLiteral("101001,101003,101002"), 3, 2);

        // Deletion needs the event loop, hence the retry. The speech is counted only after that,
        // so a second announcement made while closing would be noticed.
        QTRY_VERIFY(!alive);
        QCOMPARE(speech.count(), 1);
        QCOMPARE(speech.first().first().toString(),
                 QStringLiteral("刘佳怡、周欣怡、黄可馨等同学获得3枚小红花"));
        QTRY_VERIFY(!pickerWindow());
    }

    // The platform's answers and what the teacher sees and hears of each.
    void outcomes_data()
    {
        QTest::addColumn<int>("students");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QByteArray>("reply"); // empty: the sample platform's success
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("boxes"); // title|message
        QTest::addColumn<QString>("spoken");

        // Both replies are made by the rig. In the rows that use neither, an empty QByteArray
        // leaves the platform's own answer in place.
        const QByteArray refusal = refusalReply();
        const QByteArray notice = noticeReply();
        // The points are 2 but the speech says 1: it names the number of badges, which outcomes()
        // sets to 1 in every row, and the points only decide whether anything is said.
        QTest::newRow("one student") << 1 << 2 << true << QByteArray() << true << QStringList()
                                     << "刘佳怡获得1枚小红花";
        QTest::newRow("six students: three names") << 6 << 1 << true << QByteArray() << true << QStringList()
                                                   << "刘佳怡、黄可馨、周欣怡等同学获得1枚小红花";
        QTest::newRow("no points: silent") << 2 << 0 << true << QByteArray() << true << QStringList() << "";
        QTest::newRow("a loss of points: silent")
            << 2 << -2 << true << QByteArray() << true << QStringList() << "";
        // The points are positive here, so only the setting can be what keeps the window silent.
        QTest::newRow("sound off: silent") << 2 << 3 << false << QByteArray() << true << QStringList() << "";
        QTest::newRow("refused: kept with the reason")
            << 2 << 2 << true << refusal << false << QStringList{"颁发失败|原因：本周额度已用完"} << "";
        // A body that is not a platform answer must count as a failure. The box then has its title
        // but an empty reason, hence nothing after the "|".
        QTest::newRow("unreadable reply: kept")
            << 1 << 2 << true << QByteArray("<html>busy</html>") << false << QStringList{"颁发失败|"} << "";
        QTest::newRow("notice, then the success")
            << 1 << 2 << true << notice << true << QStringList{"颁发成功|本周额度已用去九成"}
            << "刘佳怡获得1枚小红花";
    }
    void outcomes()
    {
        QFETCH(int, students);
        QFETCH(int, points);
        QFETCH(bool, audio);
        QFETCH(QByteArray, reply);
        QFETCH(bool, closes);
        QFETCH(QStringList, boxes);
        QFETCH(QString, spoken);

        // The setting and the reply are put in place before the window opens, so that it finds
        // them whenever it reads them.
        Settings::instance()->setPlayBadgeAudio(audio);
        if (!reply.isEmpty())
            mCloud->platform().setBody(FakePlatform::Platform, kIssue, reply);
        TGroupStudentWindow *w = open(students);
        QPointer<TGroupStudentWindow> alive = w;
        MessageBoxWatcher watcher;
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QVERIFY(chooseBadge(w, points, 1));

        // The null test has to come first: once the window is gone, w must not be touched. Either
        // outcome ends the wait, and the branches below then tell them apart.
        QTRY_VERIFY_WITH_TIMEOUT(!alive || !w->awardPending(), 15000);
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!alive, 15000);
        } else {
            QVERIFY(watcher.waitForBoxes(boxes.size()));
            // That a window stays open cannot be waited for, so a late close gets 200 ms to show
            // itself before the checks.
            QTest::qWait(200);
            QVERIFY(alive);
            QVERIFY(w->isVisible());
            QVERIFY(!w->findChild<ProgressDialog *>(QStringLiteral("issueProgress")));
            // Nothing was awarded: the teacher may try again.
            QVERIFY(issueButton(w)->isEnabled());
        }
        verifyBoxesAndSpeech(watcher, boxes, speech, spoken);
        // Holds for refusals and unreadable replies too: the window must not send the award again
        // on its own.
        QCOMPARE(mCloud->sent(kIssue).size(), 1);
    }

    // Answers to awards the window did not make (another window's, or after its own was
    // answered) leave it as it is: open, silent, no box.
    void othersAnswersChangeNothing_data()
    {
        QTest::addColumn<bool>("ownRefusalFirst");
        QTest::newRow("nothing sent yet") << false;
        QTest::newRow("after its own refusal") << true;
    }
    void othersAnswersChangeNothing()
    {
        QFETCH(bool, ownRefusalFirst);
        TGroupStudentWindow *w = open(2);
        QPointer<TGroupStudentWindow> alive = w;
        MessageBoxWatcher watcher;
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        // Brings the window into the state after an answered award. The result is awaited as well
        // as the box, so that this answer cannot be mistaken for a foreign one later.
        if (ownRefusalFirst) {
            mCloud->platform().setCode(FakePlatform::Platform, kIssue, 5, QStringLiteral("本周额度已用完"));
            QVERIFY(chooseBadge(w, 2, 1));
            QVERIFY(watcher.waitForBoxes(1));
            QTRY_COMPARE_WITH_TIMEOUT(result.count(), 1, 15000);
            // Takes the refusal back, so that it does not decide the answers to the other window's
            // awards.
            mCloud->platform().clearFaults();
        }
        // From here on the watcher and the result spy count only what the foreign answers cause.
        // The speech spy needs no clearing, since a refusal is silent.
        watcher.clear();
        result.clear();

        // Another window's award: a success and a refusal, each answered by the platform.
        answerOthersAwards(praiseReason(2), result);
        // Gives a wrong reaction, such as a box or a deferred close, time to happen; without it
        // the checks below could pass too early.
        QTest::qWait(200);

        QVERIFY(alive);
        QVERIFY(w->isVisible());
        QVERIFY(!w->awardPending());
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(speech.count(), 0);
        QCOMPARE(w->selected(), (QList<int>{0, 1}));
    }

    // The close button closes the window, which goes, and its picker with it.
    void closeButtonDeletes()
    {
        TGroupStudentWindow *w = open(2);
        QPointer<TGroupStudentWindow> alive = w;
        issueButton(w)->click();
        // Taken while the picker is open. Asking pickerWindow() again after the close would not
        // do, as it also returns null for a picker that is only hidden.
        QPointer<ShadowWindow> picker = pickerWindow();
        QVERIFY(picker);
        // Listed with the rig's windows at once, because a failing check below leaves the test
        // before the picker is gone.
        mWindows << picker.data();
        w->panel()->findChild<QToolButton *>(QStringLiteral("btnClose"))->click();
        QTRY_VERIFY(!alive);
        QTRY_VERIFY(!picker);
    }
};

QTEST_MAIN(TestTGroupStudentWindow)
#include "tst_tgroupstudentwindow.moc"
