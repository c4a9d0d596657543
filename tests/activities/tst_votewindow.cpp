// The vote window over the real station link to a fake station on loopback: the start and end
// it sends, counting one vote per student, the pie's slices, the button's pause and what closing
// the window tells the station.
#include "activities/pieitem.h"
#include "activities/piewidget.h"
#include "activities/votewindow.h"
#include "activitystation.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "logcapture.h"
#include "messageboxwatcher.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// Four students whose cards cover the cases the rounds need: 201 holds two cards, 202 and 203 one
// each, 204 none. As 204 can never vote, the not-voted slice is at least 1 in every round.
QList<Student> voteRoster()
{
    return {activityStudent(201, QStringLiteral("王一"), {"CC:00:00:01", "CC:00:00:02"}),
            activityStudent(202, QStringLiteral("李二"), {"CC:00:00:03"}),
            activityStudent(203, QStringLiteral("张三"), {"CC:00:00:04"}),
            activityStudent(204, QStringLiteral("刘四"), {})};
}

// One report to send: the card it comes from and the raw answer text, which need not be a valid
// answer.
struct Vote
{
    QString card;
    QString vote;
};

} // namespace

// QFETCH and addColumn pass the list through the meta-type system, so it has to be declared at
// global scope before the class uses it.
Q_DECLARE_METATYPE(QList<Vote>)

class TestVoteWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // Declared after mEnv, so it is destroyed first: the environment it was installed into
    // outlives it.
    std::unique_ptr<ActivityStation> mLink;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    std::unique_ptr<LogCapture> mLog;
    // The window deletes itself when closed, so a plain pointer would dangle. This one turns null,
    // which closing() waits for and which makes the delete in cleanup() harmless.
    QPointer<VoteWindow> mWindow;

    // Opens the ini file anew on each call, so the result is what has been saved, not a value held
    // in the window. Between rounds this is the id the next start will carry.
    int storedQid() const
    {
        return QSettings(mEnv->dataFile(QStringLiteral("answer.ini")), QSettings::IniFormat)
            .value(QStringLiteral("answer/qid"))
            .toInt();
    }

    // Presses the button once it takes presses again.
    void press()
    {
        // A click on a disabled button is lost, so a second press within the pause would do
        // nothing. The 10 s limit leaves ample room for the 3 s pause.
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->voteButton()->isEnabled(), 10000);
        QTest::mouseClick(mWindow->voteButton(), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
        // The environment comes first because the ini path below is taken from it, and the id has
        // to be in place before a window starts a vote.
        mEnv = std::make_unique<TestEnv>(0);
        // The next question id, as an earlier session left it.
        QSettings(mEnv->dataFile(QStringLiteral("answer.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("answer/qid"), 42);
        mLink = std::make_unique<ActivityStation>();
        QVERIFY(mLink->install(*mEnv));
        mBoxes = std::make_unique<MessageBoxWatcher>();
        mLog = std::make_unique<LogCapture>();
        StudentData::instance()->setStudents(voteRoster());
    }

    void init()
    {
        // Tests may drop the connection or swap in a fake device, so each one begins by going back
        // to the station.
        QVERIFY(mLink->useStation());
        // Tests compare exact box counts, so boxes left by an earlier test must not add to them.
        mBoxes->clear();
        mLog->clear();
        mWindow = new VoteWindow(FeatureServices::ofProgram(), nullptr);
        mWindow->show();
    }

    // Null after closing() and startNotSent(), where the window is already gone; deleting null
    // does nothing.
    void cleanup() { delete mWindow; }

    void cleanupTestCase()
    {
        mLog.reset();
        mBoxes.reset();
    }

    void setupForm()
    {
        QCOMPARE(mWindow->state(), 0);
        QCOMPARE(mWindow->voteButton()->text(), QStringLiteral("开始表决"));
        QVERIFY(!mWindow->countPanel()->isVisible());
        QVERIFY(!mWindow->resultPanel()->isVisible());
        QCOMPARE(mWindow->size(), QSize(scaledInt(750) + 20, scaledInt(450) + 20));
        // The top is worked out from the tall result form (850), not the setup form (450). When
        // the window grows to 850 + 20 its lower edge lies 10 above the usable height, so it need
        // not move.
        QCOMPARE(mWindow->pos(), QPoint((Settings::instance()->screenWidth() - scaledInt(750)) / 2,
                                        Settings::instance()->usableScreenHeight() - scaledInt(850) - 30));
        QVERIFY(mWindow->testAttribute(Qt::WA_DeleteOnClose));
    }

    // The votes of one round and what the pie shows for them.
    void oneVotePerStudent_data()
    {
        // In every row the three counts add up to 4, the size of the roster.
        QTest::addColumn<QList<Vote>>("votes");
        QTest::addColumn<int>("agree");
        QTest::addColumn<int>("disagree");
        QTest::addColumn<int>("notVoted");
        // The later answer replaces the earlier one: 202 ends as one disagree, leaving three
        // students without a vote.
        QTest::newRow("agree then disagree from one card")
            << QList<Vote>{{"CC:00:00:03", "Y"}, {"CC:00:00:03", "N"}} << 0 << 1 << 3;
        QTest::newRow("an empty vote disagrees") << QList<Vote>{{"CC:00:00:04", ""}} << 0 << 1 << 3;
        QTest::newRow("only exactly Y agrees")
            << QList<Vote>{{"CC:00:00:03", "y"}, {"CC:00:00:04", "Y"}} << 1 << 1 << 2;
        // Both cards belong to 201, so votes are kept by student and not by card: N then Y leaves
        // a single agree.
        QTest::newRow("two cards of one student count once, the latest vote")
            << QList<Vote>{{"CC:00:00:01", "N"}, {"CC:00:00:02", "Y"}} << 1 << 0 << 3;
        QTest::newRow("card written in lower case") << QList<Vote>{{"cc:00:00:03", "Y"}} << 1 << 0 << 3;
        QTest::newRow("a card of nobody in the class")
            << QList<Vote>{{"DD:00:00:09", "Y"}, {"CC:00:00:04", "Y"}} << 1 << 0 << 3;
        // Four reports but three voters: 201 agrees twice and counts once, 202 disagrees, 203
        // agrees, and 204 without a card stays not voted.
        QTest::newRow("everyone with a card") << QList<Vote>{{"CC:00:00:01", "Y"},
                                                             {"CC:00:00:02", "Y"},
                                                             {"CC:00:00:03", "N"},
                                                             {"CC:00:00:04", "Y"}}
                                              << 2 << 1 << 1;
        QTest::newRow("nobody") << QList<Vote>{} << 0 << 0 << 4;
    }
    void oneVotePerStudent()
    {
        QFETCH(QList<Vote>, votes);
        QFETCH(int, agree);
        QFETCH(int, disagree);
        QFETCH(int, notVoted);

        // Read before the press, as starting a round moves the stored id on.
        const int qid = storedQid();
        press();
        QTRY_COMPARE(
            mLink->station.commands(),
            QList<QByteArray>{QStringLiteral("action:qa_start;data:qid=%1&type=2").arg(qid).toUtf8()});
        QCOMPARE(mWindow->state(), 1);
        QCOMPARE(mWindow->voteButton()->text(), QStringLiteral("结束表决"));
        QVERIFY(mWindow->countPanel()->isVisible());
        QCOMPARE(mWindow->countLabel()->text(), QStringLiteral("0"));

        // Counts reports rather than voters. Waiting on the label instead could end too soon: with
        // Y then N from one card it already reads 1 after the first report.
        QSignalSpy delivered(R2208Comunicator::instance(), &R2208Comunicator::decision_one);
        for (const Vote &v : votes)
            QVERIFY(mLink->station.send(FakeStation::answerReport(qid, 2, v.card, v.vote)));
        QTRY_COMPARE(delivered.size(), votes.size());
        // Voters, not reports: repeated votes of a student and cards of nobody add nothing.
        QCOMPARE(mWindow->countLabel()->text(), QString::number(agree + disagree));
        for (const Vote &v : votes) {
            if (v.card.startsWith(QLatin1String("DD")))
                QVERIFY(mLog->contains(QStringLiteral("not found sid by ctrlId: ") + v.card));
        }

        // Drops the start command, so the exact comparison below sees the end command alone.
        mLink->station.clearRecords();
        press();
        QTRY_COMPARE(mLink->station.commands(), QList<QByteArray>{"action:qa_end"});
        QCOMPARE(mWindow->state(), 2);
        QCOMPARE(mWindow->voteButton()->text(), QStringLiteral("重新表决"));
        QVERIFY(mWindow->resultPanel()->isVisible());
        QVERIFY(mWindow->countPanel()->isVisible());
        QCOMPARE(mWindow->countLabel()->text(), QString::number(agree + disagree));
        QCOMPARE(mWindow->size(), QSize(scaledInt(750) + 20, scaledInt(850) + 20));

        // The slices are checked by position: agree, disagree, not voted.
        const QList<PieItem *> &items = mWindow->pieWidget()->items();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0)->label, QStringLiteral("同意："));
        QCOMPARE(items.at(0)->value, agree);
        QCOMPARE(items.at(0)->color, QColor(85, 227, 39));
        QCOMPARE(items.at(1)->label, QStringLiteral("不同意："));
        QCOMPARE(items.at(1)->value, disagree);
        QCOMPARE(items.at(1)->color, QColor(246, 57, 57));
        QCOMPARE(items.at(2)->label, QStringLiteral("未投票："));
        QCOMPARE(items.at(2)->value, notVoted);
        QCOMPARE(items.at(2)->color, QColor(221, 221, 221));

        // Votes of the ended round no longer reach the window (a check-in after it marks when
        // the vote has been read).
        QSignalSpy marker(R2208Comunicator::instance(), &R2208Comunicator::attence_report);
        QVERIFY(mLink->station.send(FakeStation::answerReport(qid, 2, QStringLiteral("CC:00:00:04"), "Y") +
                                    FakeStation::report(QStringLiteral("action:attence_report;data:mac=x"))));
        QTRY_COMPARE(marker.size(), 1);
        // The late vote is stopped before decision_one is emitted, so the spy's count stays as it
        // was.
        QCOMPARE(delivered.size(), votes.size());
        QCOMPARE(mWindow->countLabel()->text(), QString::number(agree + disagree));
    }

    // A new round clears the votes, hides the pie and takes the next id.
    void aNewRound()
    {
        const int first = storedQid();
        press();
        QVERIFY(mLink->station.send(FakeStation::answerReport(first, 2, QStringLiteral("CC:00:00:03"), "Y")));
        QTRY_COMPARE(mWindow->countLabel()->text(), QStringLiteral("1"));
        press();
        QTRY_VERIFY(mWindow->resultPanel()->isVisible());
        // The end command must be on record before the clear. Arriving later, it would stand
        // beside the next start and fail the exact comparison.
        mLink->settledCommands();
        mLink->station.clearRecords();
        press();
        // Ids run from 1 to 255 and then wrap to 1, skipping 0: 42 is followed by 43, 255 by 1.
        const int second = first >= 255 ? 1 : first + 1;
        QTRY_COMPARE(
            mLink->station.commands(),
            QList<QByteArray>{QStringLiteral("action:qa_start;data:qid=%1&type=2").arg(second).toUtf8()});
        QCOMPARE(mWindow->state(), 1);
        QCOMPARE(mWindow->countLabel()->text(), QStringLiteral("0"));
        QVERIFY(!mWindow->resultPanel()->isVisible());
        QCOMPARE(mWindow->size(), QSize(scaledInt(750) + 20, scaledInt(450) + 20));
        // A late vote of the first round is not counted in the second.
        QVERIFY(mLink->station.send(FakeStation::answerReport(first, 2, QStringLiteral("CC:00:00:04"), "Y")));
        QVERIFY(
            mLink->station.send(FakeStation::answerReport(second, 2, QStringLiteral("CC:00:00:01"), "N")));
        QTRY_COMPARE(mWindow->countLabel()->text(), QStringLiteral("1"));
    }

    // Each press pauses the button for 3 s; a press meanwhile changes nothing.
    void buttonPausesAfterEachPress()
    {
        // The first press starts the vote (state 1), the second ends it (state 2); both must pause
        // the button.
        for (int expectedState : {1, 2}) {
            press();
            QElapsedTimer paused;
            paused.start();
            QCOMPARE(mWindow->state(), expectedState);
            QVERIFY(!mWindow->voteButton()->isEnabled());
            QTest::mouseClick(mWindow->voteButton(), Qt::LeftButton);
            QCOMPARE(mWindow->state(), expectedState);
            QTRY_VERIFY_WITH_TIMEOUT(mWindow->voteButton()->isEnabled(), 10000);
            // The timer starts only after the press has returned, a little later than the pause
            // itself, hence the 100 ms allowance: 2900 ms is enough for a 3 s pause.
            QVERIFY2(paused.elapsed() >= VoteWindow::kButtonPauseMs - 100,
                     qPrintable(QString::number(paused.elapsed())));
        }
    }

    void closing_data()
    {
        // The number of presses is also the state reached: 0 setup, 1 voting, 2 ended. Only a
        // running vote has to be ended at the station.
        QTest::addColumn<int>("presses");
        QTest::addColumn<QList<QByteArray>>("sentOnClose");
        QTest::newRow("in setup") << 0 << QList<QByteArray>{};
        QTest::newRow("during a vote") << 1 << QList<QByteArray>{"action:qa_end"};
        QTest::newRow("after the end") << 2 << QList<QByteArray>{};
    }
    void closing()
    {
        QFETCH(int, presses);
        QFETCH(QList<QByteArray>, sentOnClose);
        for (int i = 0; i < presses; ++i)
            press();
        QCOMPARE(mWindow->state(), presses);
        mLink->settledCommands();
        mLink->station.clearRecords();

        auto *titleBar = mWindow->findChild<QWidget *>(QStringLiteral("title_bar"));
        QVERIFY(titleBar);
        // Goes through the title bar's own close signal or slot by name, the way a user's click
        // would, instead of calling close() on the window.
        QMetaObject::invokeMethod(titleBar, "close_clicked");
        // Deletion on close is deferred to the event loop, so the pointer may turn null only some
        // time later.
        QTRY_VERIFY(!mWindow);
        QCOMPARE(mLink->settledCommands(), sentOnClose);
    }

    // The link goes while a vote runs: the teacher is told how many had voted by then; a link
    // that goes while no vote runs tells nothing here.
    void linkLostWhileAVoteRuns()
    {
        const int qid = storedQid();
        press();
        // Both reports go out in one write, so the link has to split them; they come from two
        // students, which gives the 2 in the message.
        QVERIFY(mLink->station.send(FakeStation::answerReport(qid, 2, QStringLiteral("CC:00:00:03"), "Y") +
                                    FakeStation::answerReport(qid, 2, QStringLiteral("CC:00:00:01"), "N")));
        QTRY_COMPARE(mWindow->countLabel()->text(), QStringLiteral("2"));
        mLink->station.dropConnection();
        QVERIFY(mBoxes->waitForBoxes(1));
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接已断开，本次表决已收到2人的表决"));
        QVERIFY(mLink->useStation());
        // Losing the link did not end the round: this press still ends it and brings up the
        // result.
        press();
        QTRY_VERIFY(mWindow->resultPanel()->isVisible());
        mLink->station.dropConnection();
        // Waits until the loss has been noticed; reconnecting earlier could hide it, and the box
        // count below would prove nothing.
        QTRY_VERIFY(R2208Comunicator::instance()->connectState() != 2);
        QVERIFY(mLink->useStation());
        QCOMPARE(mBoxes->count(), 1);
    }

    // A start the station did not receive leaves the window as it was.
    void startNotSent_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("sendGoesOut");
        QTest::newRow("disconnected") << 0 << false;
        QTest::newRow("connected, frame lost") << 2 << false;
    }
    void startNotSent()
    {
        QFETCH(int, state);
        QFETCH(bool, sendGoesOut);
        // The state and whether a send succeeds are set on the fake device, so both rows fail at
        // once, without a real connection.
        FakeDevice *device = mLink->useFake(state, sendGoesOut);
        const int qid = storedQid();
        // Clicked directly, as the window is new and its button is not paused.
        QTest::mouseClick(mWindow->voteButton(), Qt::LeftButton);
        QCOMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接已断开，正在重试，请稍候"));
        QCOMPARE(mWindow->state(), 0);
        QCOMPARE(mWindow->voteButton()->text(), QStringLiteral("开始表决"));
        QVERIFY(mWindow->voteButton()->isEnabled());
        QVERIFY(!mWindow->countPanel()->isVisible());
        QVERIFY(device->sent().isEmpty());
        // A failed start must not use up an id: the next attempt carries the same one.
        QCOMPARE(storedQid(), qid);
        // Closing it now tells the station nothing.
        delete mWindow;
        QVERIFY(device->sent().isEmpty());
    }
};

QTEST_MAIN(TestVoteWindow)
#include "tst_votewindow.moc"
