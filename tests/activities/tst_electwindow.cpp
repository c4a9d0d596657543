// The election window against the fake station: the candidate picker, the round's frames, the
// counting per student, the result view and the refusal of a round the station never began.
#include "activities/candidaterow.h"
#include "activities/candidatewidget.h"
#include "activities/electwindow.h"
#include "electrig.h"
#include "foundation/elidedlabel.h"
#include "foundation/roundtitlebar.h"
#include "messageboxwatcher.h"
#include "roster/studentmainwindow.h"
#include "roster/studentselector.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

namespace {

// The rows' names and count labels in display order.
QStringList rowTexts(const CandidateWidget *widget)
{
    // The three texts are joined by single spaces even when one is empty. A row in setup therefore
    // ends in a space, as in "A 学生7 ", and a result row without a rank begins with one, as in "
    // 学生1 0".
    QStringList out;
    for (const CandidateRow *row : widget->rows())
        out << row->letterLabel->text() + QLatin1Char(' ') + row->nameLabel->text() + QLatin1Char(' ') +
                   row->countLabel->text();
    return out;
}

// Searches by student id, because the result view reorders the rows and two students can share a
// name. Returns null when the student has no row.
const CandidateRow *rowOf(const CandidateWidget *widget, int sid)
{
    for (const CandidateRow *row : widget->rows()) {
        if (row->sid == sid)
            return row;
    }
    return nullptr;
}

} // namespace

// Drives a real election window over a link to the fake station. init() waits until both ends are
// connected, open() shows a window with candidates, startRound() begins a round, and
// mRig->answer() sends votes that reach the window later through the event loop. That delay is why
// the tests wait with QTRY macros on the count label or the station's recorded commands before
// they check results. cleanup() closes the window, so a test starts with a fresh one, while the
// rig and the message box watcher live for the whole run.
class TestElectWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<ElectRig> mRig;
    // Collects the message boxes that appear; init() clears it, so that last() and waitForBoxes()
    // speak of the current test.
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    QPointer<ElectWindow> mWindow;

    // Hands the candidates straight to the window's slot and so bypasses the picker. With an empty
    // list the slot is not called, and the window stays as it first opens, without a start button.
    ElectWindow *open(const QList<int> &candidates)
    {
        mWindow = new ElectWindow(FeatureServices::ofProgram());
        mWindow->show();
        if (!candidates.isEmpty())
            mWindow->onStudentsSelected(ElectRig::pick(candidates));
        return mWindow;
    }

    // Presses the start/end button (unlocking it first: the 3 s lock has a test of its own).
    void press()
    {
        // Without this a second press within the lock time would have no effect, and tests that
        // start and end a round would stall.
        mWindow->enableButton();
        QTest::mouseClick(mWindow->electButton(), Qt::LeftButton);
    }

    // Begins a round and returns once the station side knows it. The window is Running right after
    // the press, but the start frame travels through the event loop; answers sent before lastQid()
    // is set would have no round to belong to.
    void startRound()
    {
        mRig->station.clearRecords();
        press();
        QCOMPARE(mWindow->state(), int(ElectWindow::Running));
        QTRY_VERIFY_WITH_TIMEOUT(mRig->lastQid() > 0, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mRig = std::make_unique<ElectRig>();
        mBoxes = std::make_unique<MessageBoxWatcher>();
    }

    // Some tests drop the link and leave it to reconnect, so the next one waits here for the
    // program's state 2 and for the station's own view. The records are cleared last, so that the
    // command counts in the tests begin at zero.
    void init()
    {
        mBoxes->clear();
        QTRY_COMPARE_WITH_TIMEOUT(R2208Comunicator::instance()->connectState(), 2, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(mRig->station.isConnected(), 10000);
        mRig->station.clearRecords();
    }

    // Closes the window even after a failed check, then pickers that are still open as top-level
    // windows. topLevelWidgets() returns a list of its own, so closing widgets inside the loop
    // does not disturb it.
    void cleanup()
    {
        if (mWindow)
            mWindow->close();
        QTRY_VERIFY(!mWindow);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<StudentMainWindow *>(w))
                w->close();
        }
        // Runs the event loop for a moment, so that deletions still pending are carried out before
        // the next test.
        QTest::qWait(50);
    }

    void cleanupTestCase()
    {
        // Released in the reverse order of their creation, the watcher before the rig.
        mBoxes.reset();
        mRig.reset();
    }

    // The add button opens the roster as a window-modal picker; its choice becomes the rows.
    void pickerGivesCandidates()
    {
        open({});
        // Without candidates there is nothing to start, so the start button stays hidden until a
        // choice has arrived.
        QVERIFY(!mWindow->electButton()->isVisible());
        QVERIFY(!mWindow->countPanel()->isVisible());
        QTest::mouseClick(mWindow->addCandidateButton(), Qt::LeftButton);
        StudentMainWindow *picker = mWindow->candidatePicker();
        QVERIFY(picker);
        QCOMPARE(picker->mode(), 1);
        QCOMPARE(picker->windowModality(), Qt::WindowModal);
        QVERIFY(picker->testAttribute(Qt::WA_DeleteOnClose));

        // Emitting the signal stands in for choosing in the roster. The order 7, 3, 4 is not
        // sorted on purpose of the check below: letters must follow the order of choice, A for 7,
        // B for 3, C for 4.
        Q_EMIT picker->students_selected(ElectRig::pick({7, 3, 4}));
        QVERIFY(mWindow->electButton()->isVisible());
        QCOMPARE(mWindow->electButton()->text(), QStringLiteral("开始选举"));
        QCOMPARE(
            rowTexts(mWindow->candidateWidget()),
            QStringList({QStringLiteral("A 学生7 "), QStringLiteral("B 张伟 "), QStringLiteral("C 张伟 ")}));
        // B and C are both named 张伟, so the row texts cannot tell them apart; the tally's ids can.
        QCOMPARE(mWindow->tally().candidateOf(QStringLiteral("B")), 3);
        QCOMPARE(mWindow->tally().candidateOf(QStringLiteral("C")), 4);

        // The picker opens again with the candidates chosen so far.
        picker->close();
        // The picker deletes itself on close. Waiting for the null pointer makes sure that the
        // next click opens a new one and the old one is not looked at again.
        QTRY_VERIFY(!mWindow->candidatePicker());
        QTest::mouseClick(mWindow->addCandidateButton(), Qt::LeftButton);
        QVERIFY(mWindow->candidatePicker());
        QCOMPARE(mWindow->candidatePicker()->studentSelector()->selectedStudents().size(), 3);

        // An empty choice leaves no rows and still offers the start.
        Q_EMIT mWindow->candidatePicker()->students_selected({});
        QVERIFY(mWindow->candidateWidget()->rows().isEmpty());
        QVERIFY(mWindow->electButton()->isVisible());
    }

    // Start: the single-choice start frame, the running look, the lock; end: "action:qa_end".
    void startAndEndFrames()
    {
        open({1, 2, 3});
        // Read before the press, because the start frame must carry the question id that is
        // current at that moment.
        const int qid = R2208Comunicator::instance()->currentQid();
        QTest::mouseClick(mWindow->electButton(), Qt::LeftButton);
        // The frame reaches the station through the event loop, so its arrival is awaited; the
        // window's own state can be compared directly afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(mRig->station.commands().size(), 1, 10000);
        QCOMPARE(mRig->station.commands().first(),
                 QStringLiteral("action:qa_start;data:qid=%1&type=0").arg(qid).toUtf8());
        QCOMPARE(mWindow->state(), int(ElectWindow::Running));
        QCOMPARE(mWindow->electButton()->text(), QStringLiteral("结束选举"));
        QVERIFY(mWindow->electButton()->styleSheet().contains(QStringLiteral("#FF563F")));
        QVERIFY(mWindow->countPanel()->isVisible());
        QCOMPARE(mWindow->countLabel()->text(), QStringLiteral("0"));
        QVERIFY(!mWindow->addCandidateButton()->isVisible());
        QCOMPARE(mWindow->candidateWidget()->mode(), int(CandidateWidget::Running));

        // Drops the start frame, so that the comparison of the whole list below shows the end
        // command to be the only one sent.
        mRig->station.clearRecords();
        press();
        QTRY_COMPARE_WITH_TIMEOUT(mRig->station.commands(), QList<QByteArray>({"action:qa_end"}), 10000);
        QCOMPARE(mWindow->state(), int(ElectWindow::Ended));
        QCOMPARE(mWindow->electButton()->text(), QStringLiteral("重新选举"));
        QVERIFY(mWindow->electButton()->styleSheet().contains(QStringLiteral("#00BA7C")));
        QVERIFY(mWindow->addCandidateButton()->isVisible());
        QCOMPARE(mWindow->candidateWidget()->mode(), int(CandidateWidget::Result));
    }

    // Each press locks the button for 3000 ms; a press meanwhile does nothing.
    void buttonLockedAfterPress()
    {
        open({1, 2});
        QTest::mouseClick(mWindow->electButton(), Qt::LeftButton);
        QCOMPARE(mWindow->state(), int(ElectWindow::Running));
        QVERIFY(!mWindow->electButton()->isEnabled());
        // Had this click counted, it would have ended the round and the state would be Ended.
        QTest::mouseClick(mWindow->electButton(), Qt::LeftButton);
        QCOMPARE(mWindow->state(), int(ElectWindow::Running));
        // Still locked after 2 s rules out a much shorter lock. The wait that follows allows up to
        // 10 s, so a slow machine does not fail the test.
        QTest::qWait(2000);
        QVERIFY(!mWindow->electButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->electButton()->isEnabled(), 10000);

        // The press that ends a round locks the button just as the starting one did.
        QTest::mouseClick(mWindow->electButton(), Qt::LeftButton);
        QCOMPARE(mWindow->state(), int(ElectWindow::Ended));
        QVERIFY(!mWindow->electButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->electButton()->isEnabled(), 10000);
    }

    // Answers from the cards, counted per student and per candidate (not per name or card).
    void counting_data()
    {
        QTest::addColumn<QList<int>>("candidates");
        QTest::addColumn<QStringList>("answers"); // "card=letter"
        QTest::addColumn<QList<int>>("votes");    // per candidate, in choice order
        QTest::addColumn<int>("voters");

        const QString c1 = ElectRig::card(1), c2 = ElectRig::card(2), c6 = ElectRig::card(6);
        // A student's later letter replaces the earlier one: A goes back to 0, B gets 1, and there
        // is still one voter.
        QTest::newRow("A then B from one card")
            << QList<int>{1, 2, 3} << QStringList{c1 + "=A", c1 + "=B"} << QList<int>{0, 1, 0} << 1;
        // With three candidates D stands for nobody. Student 1 still counts as a voter, so two
        // voters face a single vote.
        QTest::newRow("letter beyond the candidates")
            << QList<int>{1, 2, 3} << QStringList{c1 + "=D", c2 + "=A"} << QList<int>{1, 0, 0} << 2;
        // An answer of several letters is a vote for none of them, and an empty answer is none
        // either, yet both students count as voters.
        QTest::newRow("several letters, empty answer")
            << QList<int>{1, 2} << QStringList{c1 + "=AB", c2 + "="} << QList<int>{0, 0} << 2;
        // Candidates 3 and 4 share a name. One A and two B give 1 and 2 votes, where counting by
        // name would give 3 together.
        QTest::newRow("namesakes keep their own votes")
            << QList<int>{3, 4} << QStringList{c1 + "=A", c2 + "=B", c6 + "=B"} << QList<int>{1, 2} << 3;
        // Cards 5 and 105 belong to the same student, so B from the second card replaces A from
        // the first.
        QTest::newRow("two cards of one student are one voter")
            << QList<int>{1, 2} << QStringList{ElectRig::card(5) + "=A", ElectRig::card(105) + "=B"}
            << QList<int>{0, 1} << 1;
        QTest::newRow("lower-case card address")
            << QList<int>{1, 2} << QStringList{c1.toLower() + "=B"} << QList<int>{0, 1} << 1;
        // A card without a student adds neither a vote nor a voter.
        QTest::newRow("card of nobody")
            << QList<int>{1, 2} << QStringList{"FFFF0001=A"} << QList<int>{0, 0} << 0;
        // Student 1 goes A, B, A and student 2 picks A. That makes 2 votes for A, not 3, and
        // leaves nothing behind on B.
        QTest::newRow("back to the first choice")
            << QList<int>{1, 2} << QStringList{c1 + "=A", c1 + "=B", c1 + "=A", c2 + "=A"} << QList<int>{2, 0}
            << 2;
    }

    void counting()
    {
        QFETCH(QList<int>, candidates);
        QFETCH(QStringList, answers);
        QFETCH(QList<int>, votes);
        QFETCH(int, voters);

        open(candidates);
        startRound();
        for (const QString &a : answers) {
            // Splits "card=letter" at the equals sign. With nothing after it, mid() gives an empty
            // string, which is the empty answer of one data row.
            const int eq = a.indexOf(QLatin1Char('='));
            QVERIFY(mRig->answer(a.left(eq), a.mid(eq + 1)));
        }
        // A last voter for nobody marks that every answer before it was taken.
        QVERIFY(mRig->answer(ElectRig::card(40), QStringLiteral("Z")));
        // The extra voter gives the wait something to see. For the card of nobody the label must
        // go from 0 to 1; waiting for 0 would succeed at once, before the answer was handled.
        QTRY_COMPARE_WITH_TIMEOUT(mWindow->countLabel()->text(), QString::number(voters + 1), 10000);
        for (int i = 0; i < candidates.size(); ++i)
            QCOMPARE(mWindow->tally().votes(candidates.at(i)), votes.at(i));
        // Nothing shows on the rows while the round runs.
        for (const CandidateRow *row : mWindow->candidateWidget()->rows())
            QVERIFY(row->countLabel->text().isEmpty());

        press();
        for (int i = 0; i < candidates.size(); ++i) {
            // Looked up by id, since the press above has sorted the rows by votes and position i
            // no longer belongs to candidate i.
            const CandidateRow *row = rowOf(mWindow->candidateWidget(), candidates.at(i));
            QVERIFY(row);
            QCOMPARE(row->countLabel->text(), QString::number(votes.at(i)));
        }
        // Once ended, late reports count no more.
        const QString before = mWindow->countLabel()->text();
        QVERIFY(mRig->answer(ElectRig::card(39), QStringLiteral("A")));
        // No change is expected, so there is no condition to wait for; a fixed pause gives the
        // late answer time to arrive.
        QTest::qWait(200);
        QCOMPARE(mWindow->countLabel()->text(), before);
    }

    // The result, then a new round: letters and choice order back, votes and bars at 0.
    void newRoundRestoresSetup()
    {
        // The letters are A for 1, B for 2 and C for 6, so two C and one B must turn the rows
        // round to 6, 2, 1.
        open({1, 2, 6});
        startRound();
        QVERIFY(mRig->answer(ElectRig::card(10), QStringLiteral("C")));
        QVERIFY(mRig->answer(ElectRig::card(11), QStringLiteral("C")));
        QVERIFY(mRig->answer(ElectRig::card(12), QStringLiteral("B")));
        QTRY_COMPARE_WITH_TIMEOUT(mWindow->countLabel()->text(), QStringLiteral("3"), 10000);
        press();
        QCOMPARE(rowTexts(mWindow->candidateWidget()),
                 QStringList({QStringLiteral("No 1 学生6 2"), QStringLiteral("2 学生2 1"),
                              QStringLiteral(" 学生1 0")}));
        QCOMPARE(mWindow->candidateWidget()->rows().first()->bar->value(), 5); // 2 of 40

        // The window is in the Ended state here, and one press leads straight into the next round
        // without a stop in setup.
        startRound();
        QCOMPARE(rowTexts(mWindow->candidateWidget()),
                 QStringList(
                     {QStringLiteral("A 学生1 "), QStringLiteral("B 学生2 "), QStringLiteral("C 学生6 ")}));
        QCOMPARE(mWindow->countLabel()->text(), QStringLiteral("0"));
        for (const CandidateRow *row : mWindow->candidateWidget()->rows()) {
            QCOMPARE(row->votes, 0);
            QCOMPARE(row->bar->value(), 0);
            QVERIFY(!row->letterLabel->styleSheet().contains(QStringLiteral("#FF9600")));
        }
        // The earlier round's voters count again from nothing.
        QVERIFY(mRig->answer(ElectRig::card(10), QStringLiteral("A")));
        // Card 10 voted in the first round too. A count of 1, not 4, shows that the earlier three
        // voters were dropped.
        QTRY_COMPARE_WITH_TIMEOUT(mWindow->countLabel()->text(), QStringLiteral("1"), 10000);
        press();
        QCOMPARE(rowTexts(mWindow->candidateWidget()).first(), QStringLiteral("No 1 学生1 1"));
    }

    // Three candidates chosen after six: D to F belong to nobody, the result has three rows.
    void threeAfterSix()
    {
        // The second choice below replaces the first one rather than adding to it, so the letters
        // begin at A again for student 7.
        open({1, 2, 3, 4, 5, 6});
        QCOMPARE(mWindow->candidateWidget()->rows().size(), 6);
        mWindow->onStudentsSelected(ElectRig::pick({7, 8, 9}));
        QCOMPARE(mWindow->candidateWidget()->rows().size(), 3);
        QCOMPARE(mWindow->tally().letters().keys(),
                 QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        startRound();
        QVERIFY(mRig->answer(ElectRig::card(1), QStringLiteral("E")));
        QVERIFY(mRig->answer(ElectRig::card(2), QStringLiteral("A")));
        // E stood for student 5 before the new choice. It is no vote now but still a voter, hence
        // 2 voters and a single vote in the result.
        QTRY_COMPARE_WITH_TIMEOUT(mWindow->countLabel()->text(), QStringLiteral("2"), 10000);
        press();
        QCOMPARE(rowTexts(mWindow->candidateWidget()),
                 QStringList({QStringLiteral("No 1 学生7 1"), QStringLiteral(" 学生8 0"),
                              QStringLiteral(" 学生9 0")}));
    }

    // Closing ends a running round on the station, and only a running one.
    void closing_data()
    {
        // The number of presses sets the state at closing: 0 is setup, 1 is a running round, 2 is
        // a round already ended.
        QTest::addColumn<int>("presses");
        QTest::addColumn<bool>("endSent");
        QTest::newRow("in setup") << 0 << false;
        QTest::newRow("while running") << 1 << true;
        QTest::newRow("after the end") << 2 << false;
    }

    void closing()
    {
        QFETCH(int, presses);
        QFETCH(bool, endSent);
        open({1, 2});
        for (int i = 0; i < presses; ++i)
            press();
        // Start and end send one command each, so the count equals the presses. Only when they
        // have all arrived may the records be cleared, or a late one would pass for a command sent
        // by closing.
        QTRY_COMPARE_WITH_TIMEOUT(mRig->station.commands().size(), presses, 10000);
        mRig->station.clearRecords();
        auto *bar = mWindow->findChild<RoundTitleBar *>(QStringLiteral("title_bar"));
        QVERIFY(bar);
        Q_EMIT bar->close_clicked();
        QTRY_VERIFY(!mWindow);
        if (endSent) {
            QTRY_COMPARE_WITH_TIMEOUT(mRig->station.commands(), QList<QByteArray>({"action:qa_end"}), 10000);
        } else {
            // That nothing is sent can only be checked after a pause, here 300 ms.
            QTest::qWait(300);
            QVERIFY(mRig->station.commands().isEmpty());
        }
    }

    // The link goes while an election runs: the teacher is told how many had voted by then.
    void linkLostWhileAnElectionRuns()
    {
        open({1, 2});
        startRound();
        QVERIFY(mRig->answer(ElectRig::card(10), QStringLiteral("A")));
        // The vote must be counted before the link is dropped, because the number in the message
        // is the count at that moment.
        QTRY_COMPARE_WITH_TIMEOUT(mWindow->countLabel()->text(), QStringLiteral("1"), 10000);
        mRig->station.dropConnection();
        QVERIFY(mBoxes->waitForBoxes(1));
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接已断开，本次选举已收到1人的投票"));
    }

    // A start the station did not receive changes nothing and says so.
    void startNotSent()
    {
        open({1, 2});
        mRig->station.dropConnection();
        // The program notices the lost link with a delay. The click has to come after that, so
        // that the start is refused and not sent.
        QTRY_VERIFY_WITH_TIMEOUT(R2208Comunicator::instance()->connectState() != 2, 10000);
        QTest::mouseClick(mWindow->electButton(), Qt::LeftButton);
        QVERIFY(mBoxes->waitForBoxes(1));
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接已断开，正在重试，请稍候"));
        // The refused start must leave no trace: the state is still Setup, and the button is
        // neither locked nor renamed.
        QCOMPARE(mWindow->state(), int(ElectWindow::Setup));
        QVERIFY(mWindow->electButton()->isEnabled());
        QCOMPARE(mWindow->electButton()->text(), QStringLiteral("开始选举"));
        QVERIFY(!mWindow->countPanel()->isVisible());
        QVERIFY(mWindow->addCandidateButton()->isVisible());
        QCOMPARE(mWindow->candidateWidget()->mode(), int(CandidateWidget::Setup));
        // The link comes back by itself; then the round starts.
        QTRY_COMPARE_WITH_TIMEOUT(R2208Comunicator::instance()->connectState(), 2, 15000);
        // The two ends may see the new link at different moments, so both are awaited before the
        // round starts.
        QTRY_VERIFY_WITH_TIMEOUT(mRig->station.isConnected(), 10000);
        startRound();
    }
};

QTEST_MAIN(TestElectWindow)
#include "tst_electwindow.moc"
