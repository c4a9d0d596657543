// The quick question's run without its windows: the flow object against the wired station link
// on loopback and the sample class's roster.
#include "quickquestionrig.h"
#include "testwaits.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/resultuploadline.h"
#include "cloud/team.h"
#include "foundation/classcontext.h"
#include "quiz/quickquestionflow.h"

namespace {

using Start = QuickQuestionFlow::Start;
using Intake = QuickQuestionFlow::Intake;
using Upload = QuickQuestionFlow::Upload;

const QString kSave = QStringLiteral("/student/answer/save.htm");
const QString kIssue = QStringLiteral("/badge/issue.htm");

QString answersText(const QList<AnswerEntry> &answers)
{
    QStringList out;
    for (const AnswerEntry &a : answers)
        out << QStringLiteral("%1=%2").arg(a.sid).arg(a.answer);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestQuickQuestionFlow : public QObject
{
    Q_OBJECT
    std::unique_ptr<QuickQuestionRig> mRig;

    R2208Comunicator &link() { return *R2208Comunicator::instance(); }
    FakeStation &station() { return mRig->station; }
    static int sidOf(int card) { return StudentData::instance()->sidByMac(FakeStation::cardId(card)); }

    // The commands the station has received since the last clear, once `count` have come.
    QList<QByteArray> heard(int count)
    {
        if (!QTest::qWaitFor([&] { return station().commands().size() >= count; }, 10000))
            return {};
        return station().commands();
    }

private Q_SLOTS:
    void initTestCase()
    {
        mRig = std::make_unique<QuickQuestionRig>();
        QVERIFY(StudentData::instance()->students.size() >= 5);
        station().setFinishOnEnd(false);
    }
    void cleanupTestCase() { mRig.reset(); }
    void init()
    {
        QTRY_COMPARE(link().connectState(), 2);
        station().clearRecords();
    }

    // Started, the answers of a run: each student's latest counts once, whatever the card's
    // letter case; unknown cards count for nobody; after the end press nothing more is taken.
    void startTakeStop()
    {
        QuickQuestionFlow flow(link(), *StudentData::instance(), *ClassContext::instance(),
                               *PlatMgr::instance(), TeamScoreBoard::provided(),
                               *ResultUploadLine::instance());
        QVERIFY(flow.questionStillOurs());
        const int qid = link().currentQid();
        const QDateTime at(QDate(2024, 3, 5), QTime(10, 1, 2));
        QCOMPARE(flow.start(1, at), Start::Started);
        QVERIFY(flow.isRunning());
        QCOMPARE(flow.questionId(), qid);
        QCOMPARE(flow.type(), 1);
        QCOMPARE(flow.startTime(), at);
        QCOMPARE(heard(1),
                 (QList<QByteArray>{QStringLiteral("action:qa_start;data:qid=%1&type=0").arg(qid).toUtf8()}));

        QCOMPARE(flow.take(FakeStation::cardId(0), QStringLiteral("A"), 900), Intake::Taken);
        QCOMPARE(flow.take(FakeStation::cardId(1).toLower(), QStringLiteral("B"), 1200), Intake::Taken);
        QCOMPARE(flow.take(QStringLiteral("ffffffff"), QStringLiteral("C"), 1300), Intake::UnknownCard);
        QCOMPARE(flow.take(FakeStation::cardId(0), QStringLiteral("D"), 1500), Intake::Taken);
        QCOMPARE(answersText(flow.answers()), QStringLiteral("%1=B %2=D").arg(sidOf(1)).arg(sidOf(0)));
        QCOMPARE(flow.answers().first().sidText, FakeStation::cardId(1).toLower());
        QCOMPARE(flow.answers().last().answerTime, 1500);

        QVERIFY(flow.stop());
        QVERIFY(!flow.isRunning());
        QCOMPARE(heard(2).last(), QByteArray("action:qa_end"));
        QCOMPARE(flow.take(FakeStation::cardId(2), QStringLiteral("A"), 2000), Intake::NotRunning);
        QVERIFY(!flow.finish());
        QCOMPARE(flow.answers().size(), 2);

        // The next question starts with no answers; its finish report stops the intake.
        const int next = link().currentQid();
        QCOMPARE(flow.start(2, at), Start::Started);
        QCOMPARE(flow.questionId(), next);
        QVERIFY(flow.answers().isEmpty());
        QCOMPARE(flow.take(FakeStation::cardId(3), QStringLiteral("dca"), 700), Intake::Taken);
        QCOMPARE(flow.answers().first().answer, QStringLiteral("ACD"));
        QVERIFY(flow.finish());
        QCOMPARE(flow.take(FakeStation::cardId(4), QStringLiteral("A"), 800), Intake::NotRunning);
        QCOMPARE(heard(3).last(), QStringLiteral("action:qa_start;data:qid=%1&type=3").arg(next).toUtf8());
    }

    void unknownTypeStartsNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("none") << 0;
        QTest::newRow("past true or false") << 4;
        QTest::newRow("negative") << -1;
    }
    void unknownTypeStartsNothing()
    {
        QFETCH(int, type);
        QuickQuestionFlow flow(link(), *StudentData::instance(), *ClassContext::instance(),
                               *PlatMgr::instance(), TeamScoreBoard::provided(),
                               *ResultUploadLine::instance());
        const int qid = link().currentQid();
        QCOMPARE(flow.start(type, QDateTime()), Start::UnknownType);
        QVERIFY(!flow.isRunning());
        QCOMPARE(flow.questionId(), 0);
        QCOMPARE(link().currentQid(), qid);
        QCOMPARE(flow.take(FakeStation::cardId(0), QStringLiteral("A"), 1), Intake::NotRunning);
        QTest::qWait(100);
        QVERIFY(station().commands().isEmpty());
    }

    // Another feature starts a question of its own: the next answer is that question's and
    // stops this intake, and neither the end press nor the close sends an end for it.
    void anotherQuestionEndsTheIntake()
    {
        QuickQuestionFlow flow(link(), *StudentData::instance(), *ClassContext::instance(),
                               *PlatMgr::instance(), TeamScoreBoard::provided(),
                               *ResultUploadLine::instance());
        QCOMPARE(flow.start(3, QDateTime()), Start::Started);
        QCOMPARE(flow.take(FakeStation::cardId(0), QStringLiteral("Y"), 1), Intake::Taken);
        QVERIFY(link().startSingleChoice());
        QVERIFY(!flow.questionStillOurs());
        QCOMPARE(flow.take(FakeStation::cardId(1), QStringLiteral("A"), 2), Intake::AnotherQuestion);
        QVERIFY(!flow.isRunning());
        QCOMPARE(flow.answers().size(), 1);
        QVERIFY(!flow.stop());
        flow.close();
        QCOMPARE(heard(2).size(), 2);
        QTest::qWait(200);
        QCOMPARE(station().commands().count("action:qa_end"), 0);
        // The other feature ends its own question.
        QVERIFY(link().endQuestion());
        QCOMPARE(heard(3).last(), QByteArray("action:qa_end"));
    }

    // Closing a run whose question is still the station's ends it there, running or not.
    void closeEndsOurQuestion()
    {
        QuickQuestionFlow flow(link(), *StudentData::instance(), *ClassContext::instance(),
                               *PlatMgr::instance(), TeamScoreBoard::provided(),
                               *ResultUploadLine::instance());
        QCOMPARE(flow.start(1, QDateTime()), Start::Started);
        flow.close();
        QVERIFY(!flow.isRunning());
        QCOMPARE(heard(2).last(), QByteArray("action:qa_end"));
    }

    // Once the right answer is picked, without windows: the first upload gives each right
    // answerer's team a point and names them for the badge, and the answers go out with that
    // right answer; once the platform has them a second press sends nothing and gives no points
    // again; the award names the right answerers.
    void uploadPointsAndAward()
    {
        FakePlatform &platform = mRig->platform;
        QuickQuestionFlow flow(link(), *StudentData::instance(), *ClassContext::instance(),
                               *PlatMgr::instance(), TeamScoreBoard::provided(),
                               *ResultUploadLine::instance());
        flow.chooseReward(PlatMgr::instance()->badges()->badgeList());
        QVERIFY(flow.canReward());
        QCOMPARE(flow.start(1, QDateTime::currentDateTime()), Start::Started);
        QCOMPARE(flow.take(FakeStation::cardId(0), QStringLiteral("A"), 900), Intake::Taken);
        QCOMPARE(flow.take(FakeStation::cardId(1), QStringLiteral("B"), 1000), Intake::Taken);
        QCOMPARE(flow.take(FakeStation::cardId(2), QStringLiteral("A"), 1100), Intake::Taken);
        QVERIFY(flow.stop());
        mRig->board.calls.clear();
        platform.clearRequests();

        ResultUploadLine &line = *ResultUploadLine::instance();
        QSignalSpy uploaded(&flow, &QuickQuestionFlow::uploaded);
        QList<int> rewardable;
        QCOMPARE(flow.upload(QStringLiteral("A"), &rewardable), Upload::Sent);
        QCOMPARE(rewardable, (QList<int>{sidOf(0), sidOf(2)}));
        // The board counts teams: each right answerer's team among the class's teams.
        const QList<Team> teams = PlatMgr::instance()->classes()->current_team_data();
        QVERIFY(Team::idOfMember(teams, sidOf(0)) >= 0 && Team::idOfMember(teams, sidOf(2)) >= 0);
        QCOMPARE(mRig->board.calls,
                 (QStringList{QStringLiteral("clear"),
                              QStringLiteral("add %1 1").arg(Team::idOfMember(teams, sidOf(0))),
                              QStringLiteral("add %1 1").arg(Team::idOfMember(teams, sidOf(2))),
                              QStringLiteral("commit manual")}));
        const auto saves = [&] { return platform.requests(FakePlatform::CmdClient, kSave); };
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, 10000);
        QCOMPARE(saves().first().form.value(QStringLiteral("rightAnswer")), QStringLiteral("A"));
        QCOMPARE(saves().first().form.value(QStringLiteral("questionId")),
                 QString::number(flow.questionId()));
        QVERIFY(flow.uploadId() != 0);
        QTRY_VERIFY_WITH_TIMEOUT(!line.contains(flow.uploadId()), 10000);
        // The flow heard the platform take them, and names the right answerers once.
        QCOMPARE(uploaded.size(), 1);
        QCOMPARE(uploaded.first().at(0).value<QList<int>>(), (QList<int>{sidOf(0), sidOf(2)}));
        QVERIFY(flow.rewardable().isEmpty());

        QList<int> again{1};
        QCOMPARE(flow.upload(QStringLiteral("B"), &again), Upload::AlreadyTaken);
        QVERIFY(again.isEmpty());
        QCOMPARE(uploaded.size(), 1);
        QCOMPARE(mRig->board.calls.size(), 4);

        QSignalSpy awarded(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        AwardFlow::issue(*PlatMgr::instance()->badges(), *PlatMgr::instance()->timetable(), flow.rewardFor(rewardable));
        QVERIFY(awarded.wait(10000));
        const QList<FakePlatform::Request> awards = platform.requests(FakePlatform::Platform, kIssue);
        QCOMPARE(awards.size(), 1);
        QCOMPARE(awards.first().form.value(QStringLiteral("studentIds")),
                 QStringLiteral("%1,%2").arg(sidOf(0)).arg(sidOf(2)));
        QCOMPARE(awards.first().form.value(QStringLiteral("badgeId")),
                 QString::number(flow.rewardBadge().id));
        QCOMPARE(awards.first().form.value(QStringLiteral("lesson")), QStringLiteral("3"));
        QVERIFY(saves().size() == 1);
    }

    // A question goes up with the lesson, course and day it was asked in, whenever 提交结果 is
    // pressed: after the bell, after the clock is stepped back or forward, past midnight. Its
    // badge goes with the same lesson.
    void lessonOfTheStart_data()
    {
        QTest::addColumn<QDateTime>("submitted");
        const QDate tuesday = QuickQuestionRig::now().date();
        QTest::newRow("after the bell, in lesson 3") << QDateTime(tuesday, QTime(9, 55));
        QTest::newRow("clock stepped back 10 min") << QDateTime(tuesday, QTime(8, 45));
        QTest::newRow("clock stepped forward 2 h") << QDateTime(tuesday, QTime(11, 0));
        QTest::newRow("past midnight") << QDateTime(tuesday.addDays(1), QTime(0, 1));
    }
    void lessonOfTheStart()
    {
        QFETCH(QDateTime, submitted);
        // Lesson 2 (数学, 08:50-09:30) is under way when the question starts.
        QDateTime clock(QuickQuestionRig::now().date(), QTime(8, 55));
        PlatMgr *platform = PlatMgr::instance();
        platform->setClock([&clock] { return clock; });
        const auto restore = qScopeGuard([platform] { platform->setClock([] { return QuickQuestionRig::now(); }); });
        QuickQuestionFlow flow(link(), *StudentData::instance(), *ClassContext::instance(), *platform,
                               TeamScoreBoard::provided(), *ResultUploadLine::instance());
        flow.chooseReward(PlatMgr::instance()->badges()->badgeList());
        QCOMPARE(flow.start(1, clock), Start::Started);
        QCOMPARE(flow.take(FakeStation::cardId(0), QStringLiteral("A"), 900), Intake::Taken);
        QVERIFY(flow.stop());

        clock = submitted;
        mRig->platform.clearRequests();
        QList<int> rewardable;
        QCOMPARE(flow.upload(QStringLiteral("A"), &rewardable), Upload::Sent);
        const auto saves = [&] { return mRig->platform.requests(FakePlatform::CmdClient, kSave); };
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, kSignalWaitMs);
        const FakePlatform::Request save = saves().first();
        QCOMPARE(save.form.value(QStringLiteral("lesson")), QStringLiteral("2"));
        QCOMPARE(save.form.value(QStringLiteral("course")), QStringLiteral("数学"));
        QVERIFY(save.form.value(QStringLiteral("uploadTime")).startsWith(QStringLiteral("2024-03-05 08:55")));
        QTRY_VERIFY_WITH_TIMEOUT(ResultUploadLine::instance()->pending().isEmpty(), kSignalWaitMs);

        const AwardFlow::Award award = flow.rewardFor(rewardable);
        QCOMPARE(award.lesson, 2);
        QCOMPARE(award.day, QDate(2024, 3, 5));
        QSignalSpy awarded(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        AwardFlow::issue(*PlatMgr::instance()->badges(), *PlatMgr::instance()->timetable(), award);
        QVERIFY(awarded.wait(kSignalWaitMs));
        QCOMPARE(mRig->platform.requests(FakePlatform::Platform, kIssue).last().form.value(QStringLiteral("lesson")),
                 QStringLiteral("2"));
    }

    // The panel switches class while the question runs: the cards are still taken to the
    // students of the class the question started with, and its result goes up under that class.
    void classSwitchedMidQuestion()
    {
        QuickQuestionFlow flow(link(), *StudentData::instance(), *ClassContext::instance(),
                               *PlatMgr::instance(), TeamScoreBoard::provided(),
                               *ResultUploadLine::instance());
        const int first = sidOf(0);
        const int second = sidOf(1);
        QCOMPARE(flow.start(1, QDateTime::currentDateTime()), Start::Started);
        const QuickQuestionRig::PanelClass before = QuickQuestionRig::switchToOtherClass();
        const auto back = qScopeGuard([&] { QuickQuestionRig::switchBack(before); });
        QCOMPARE(sidOf(0), first + 1000);
        QCOMPARE(flow.take(FakeStation::cardId(0), QStringLiteral("A"), 900), Intake::Taken);
        QCOMPARE(flow.take(FakeStation::cardId(1), QStringLiteral("B"), 1000), Intake::Taken);
        QVERIFY(flow.stop());
        QCOMPARE(answersText(flow.answers()), QStringLiteral("%1=A %2=B").arg(first).arg(second));

        // Sent under class 101 with its students; the panel, now class 102's, gets no points of it.
        mRig->board.calls.clear();
        mRig->platform.clearRequests();
        QList<int> rewardable;
        QCOMPARE(flow.upload(QStringLiteral("A"), &rewardable), Upload::Sent);
        QCOMPARE(rewardable, QList<int>{first});
        QCOMPARE(mRig->board.calls, (QStringList{QStringLiteral("clear"), QStringLiteral("commit manual")}));
        const auto saves = [&] { return mRig->platform.requests(FakePlatform::CmdClient, kSave); };
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, kSignalWaitMs);
        QCOMPARE(saves().first().form.value(QStringLiteral("groupId")), QStringLiteral("101"));
        const QString info = saves().first().form.value(QStringLiteral("studentAnswerInfo"));
        QVERIFY(info.contains(QString::number(first)) && info.contains(QString::number(second)));
        QVERIFY(!info.contains(QString::number(first + 1000)));
        QTRY_VERIFY_WITH_TIMEOUT(ResultUploadLine::instance()->pending().isEmpty(), kSignalWaitMs);
    }

    // The station's reports reach the flow without a view: each student's latest answer counts;
    // the finish report ends a question still running and frees the next start, also after
    // the end press, which waits for it; a failed finish says why; the link going down frees a
    // start that waited for the finish and is told either way.
    void stationReports_data()
    {
        QTest::addColumn<bool>("endPress");
        QTest::addColumn<QString>("then"); // "finish", "error" or "drop"
        QTest::addColumn<int>("ended");
        QTest::addColumn<int>("ready");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("lost");
        QTest::newRow("finish after the end press") << true << "finish" << 0 << 1 << false << false;
        QTest::newRow("finish before the end press") << false << "finish" << 1 << 1 << false << false;
        QTest::newRow("failed finish") << false << "error" << 1 << 1 << true << false;
        QTest::newRow("link lost awaiting the finish") << true << "drop" << 0 << 1 << false << true;
        QTest::newRow("link lost while running") << false << "drop" << 0 << 0 << false << true;
    }
    void stationReports()
    {
        QFETCH(bool, endPress);
        QFETCH(QString, then);
        QFETCH(int, ended);
        QFETCH(int, ready);
        QFETCH(bool, failed);
        QFETCH(bool, lost);
        QuickQuestionFlow flow(link(), *StudentData::instance(), *ClassContext::instance(),
                               *PlatMgr::instance(), TeamScoreBoard::provided(),
                               *ResultUploadLine::instance());
        QSignalSpy counted(&flow, &QuickQuestionFlow::answers_changed);
        QSignalSpy endedSpy(&flow, &QuickQuestionFlow::ended);
        QSignalSpy readySpy(&flow, &QuickQuestionFlow::ready);
        QSignalSpy failedSpy(&flow, &QuickQuestionFlow::failed);
        QSignalSpy lostSpy(&flow, &QuickQuestionFlow::station_lost);
        // Heard after the flow: once this spy has a report, the flow has had it.
        QSignalSpy reports(&link(), &R2208Comunicator::answer_one);
        const auto answer = [&](int card, const char *given) {
            const int before = reports.size();
            QVERIFY(station().send(FakeStation::answerReport(flow.questionId(), 0, FakeStation::cardId(card),
                                                             QString::fromLatin1(given))));
            QTRY_COMPARE_WITH_TIMEOUT(reports.size(), before + 1, kSignalWaitMs);
        };

        QCOMPARE(flow.start(1, QDateTime::currentDateTime()), Start::Started);
        const QByteArray started =
            QStringLiteral("action:qa_start;data:qid=%1&type=0").arg(flow.questionId()).toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT(station().commands().contains(started), kSignalWaitMs);
        answer(0, "A");
        answer(1, "B");
        answer(0, "D");
        QCOMPARE(counted.size(), 3);
        QCOMPARE(counted.last().at(0).toInt(), 2);
        QCOMPARE(answersText(flow.answers()), QStringLiteral("%1=B %2=D").arg(sidOf(1)).arg(sidOf(0)));
        QVERIFY(!flow.isAwaitingFinish());

        if (endPress) {
            QVERIFY(flow.stop());
            QVERIFY(flow.isAwaitingFinish());
            QTRY_VERIFY_WITH_TIMEOUT(station().commands().contains("action:qa_end"), kSignalWaitMs);
        }
        QCOMPARE(readySpy.size(), 0);
        if (then == QLatin1String("drop")) {
            station().dropConnection();
            QTRY_COMPARE_WITH_TIMEOUT(lostSpy.size(), 1, kSignalWaitMs);
        } else {
            const QString frame = then == QLatin1String("error")
                                      ? QStringLiteral("action:qa_finish;data:error=5")
                                      : QStringLiteral("action:qa_finish;");
            QVERIFY(station().send(FakeStation::report(frame)));
            QTRY_COMPARE_WITH_TIMEOUT(readySpy.size(), 1, kSignalWaitMs);
        }
        QCOMPARE(endedSpy.size(), ended);
        QCOMPARE(readySpy.size(), ready);
        QCOMPARE(failedSpy.size(), failed ? 1 : 0);
        if (failed)
            QVERIFY(!failedSpy.first().at(0).toString().isEmpty());
        QCOMPARE(lostSpy.size(), lost ? 1 : 0);
        QVERIFY(!flow.isAwaitingFinish());
        QCOMPARE(flow.isRunning(), then == QLatin1String("drop") && !endPress);
        QCOMPARE(flow.answers().size(), 2);

        if (then == QLatin1String("drop")) {
            // The link comes back by itself.
            QTRY_COMPARE_WITH_TIMEOUT(link().connectState(), 2, 15000);
            QTRY_VERIFY(station().isConnected());
        }
        flow.close();
    }

    // The line's outcome of the answers reaches the flow: the right answerers of an earlier
    // question whose answers were still on their way are not offered the badge for the next one.
    void uploadOutcomeIsTheQuestions()
    {
        FakePlatform &platform = mRig->platform;
        QuickQuestionFlow flow(link(), *StudentData::instance(), *ClassContext::instance(),
                               *PlatMgr::instance(), TeamScoreBoard::provided(),
                               *ResultUploadLine::instance());
        flow.chooseReward(PlatMgr::instance()->badges()->badgeList());
        QVERIFY(flow.canReward());
        QSignalSpy uploaded(&flow, &QuickQuestionFlow::uploaded);
        platform.clearRequests();
        platform.setDelay(FakePlatform::CmdClient, kSave, 1500);
        const auto clear = qScopeGuard([&] { platform.clearFaults(); });

        QCOMPARE(flow.start(1, QDateTime::currentDateTime()), Start::Started);
        QCOMPARE(flow.take(FakeStation::cardId(0), QStringLiteral("A"), 900), Intake::Taken);
        QVERIFY(flow.stop());
        QCOMPARE(flow.upload(QStringLiteral("A")), Upload::Sent);
        QCOMPARE(flow.rewardable(), QList<int>{sidOf(0)});

        // The next question, while the first one's answers are still on their way: nobody right.
        QCOMPARE(flow.start(1, QDateTime::currentDateTime()), Start::Started);
        QVERIFY(flow.rewardable().isEmpty());
        QCOMPARE(flow.take(FakeStation::cardId(1), QStringLiteral("B"), 900), Intake::Taken);
        QVERIFY(flow.stop());
        QCOMPARE(flow.upload(QStringLiteral("A")), Upload::Sent);
        QTRY_COMPARE_WITH_TIMEOUT(platform.requests(FakePlatform::CmdClient, kSave).size(), 2, kSignalWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ResultUploadLine::instance()->pending().isEmpty(), kSignalWaitMs);
        // One outcome, the second question's, with nobody to offer the badge to.
        QCOMPARE(uploaded.size(), 1);
        QVERIFY(uploaded.first().at(0).value<QList<int>>().isEmpty());
    }

    // Without a link nothing starts.
    void noLinkNoStart()
    {
        link().disconnectDevice();
        QTRY_VERIFY(link().connectState() != 2);
        QuickQuestionFlow flow(link(), *StudentData::instance(), *ClassContext::instance(),
                               *PlatMgr::instance(), TeamScoreBoard::provided(),
                               *ResultUploadLine::instance());
        const Start started = flow.start(1, QDateTime());
        QVERIFY(started == Start::Disconnected || started == Start::Connecting);
        QVERIFY(!flow.isRunning());
        QVERIFY(link().connectDevice(station().mac()));
        QTRY_COMPARE_WITH_TIMEOUT(link().connectState(), 2, 10000);
        QTRY_VERIFY(station().isConnected());
    }
};

QTEST_MAIN(TestQuickQuestionFlow)
#include "shell/teamscoreboard.h"
#include "tst_quickquestionflow.moc"
