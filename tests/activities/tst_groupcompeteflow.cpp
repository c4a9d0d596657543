// The group competition's flow without its window, on the fake station and the fake platform:
// contests run as the station's buzzer questions and end with its end frame, presses of the
// cards move the teams, a question another feature started takes the presses and the end frame
// away from the contest, and a close waits until the platform has taken the last points.
#include "../quiz/quickquestionrig.h"

#include "activities/groupcompeteflow.h"
#include "activities/teampointskeeper.h"
#include "activities/teampointsresender.h"
#include "cloud/platmgr.h"
#include "cloud/teaminfo.h"
#include "foundation/autotimeoutmessagebox.h"
#include "logcapture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kTeamPoints = QStringLiteral("/class/student/team/bonuspointlist.htm");
const QString kSave = QStringLiteral("/class/student/match/save.htm");

// The team-score panel as the competition updates it: the teams' contest points of the last update.
struct RecordingBoard : QuickQuestionRig::FakeBoard
{
    QList<int> lastCurrent;
    void updateData(const QList<TeamInfo *> &teams, const QString &) override
    {
        lastCurrent.clear();
        for (const TeamInfo *t : teams)
            lastCurrent << t->currentScore;
    }
};

// The contests' ends as the flow tells them: the kind and the students it names.
struct Ends
{
    QList<QPair<int, QList<int>>> seen;
    explicit Ends(GroupCompeteFlow &flow)
    {
        QObject::connect(&flow, &GroupCompeteFlow::contest_ended,
                         [this](GroupCompeteScoring::Kind kind, const QList<Student> &students) {
                             QList<int> sids;
                             for (const Student &s : students)
                                 sids << s.sid;
                             seen << qMakePair(int(kind), sids);
                         });
    }
};

} // namespace

class TestGroupCompeteFlow : public QObject
{
    Q_OBJECT
    std::unique_ptr<QuickQuestionRig> mRig;
    std::unique_ptr<LogCapture> mLog;
    RecordingBoard mBoard;
    int mQid = 0;

    FeatureServices services()
    {
        const FeatureServices p = FeatureServices::ofProgram();
        return FeatureServices{p.platform, p.settings,   p.classContext, p.studentData,
                               p.station,  p.uploadLine, mBoard,         p.pcClass,
                               p.gate};
    }

    // A flow over the sample class's first `teams` teams, their points of the day loaded.
    std::unique_ptr<GroupCompeteFlow> loaded(int teams)
    {
        const QJsonArray all =
            QJsonDocument::fromJson(FakePlatform::fixture(QStringLiteral("teams_101_0.json"))).array();
        QJsonArray some;
        for (int i = 0; i < teams; ++i)
            some.append(all.at(i));
        mRig->platform.setTeams(QStringLiteral("101"), 0, some);
        auto flow = std::make_unique<GroupCompeteFlow>(services());
        QSignalSpy loadedTeams(flow.get(), &GroupCompeteFlow::teams_loaded);
        flow->load();
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(flow->scoring().records().size(), teams, 15000);
            QCOMPARE(loadedTeams.size(), 1);
        }();
        return flow;
    }

    // The points the flow keeps on disk for the logged-in teacher and the sample class: the sum
    // over the teams, 0 without a file.
    static int keptPoints()
    {
        TeamPointsKeeper::Points points;
        if (!TeamPointsKeeper::read(
                TeamPointsKeeper::pathOf(PlatMgr::instance()->teacherUserId(), QStringLiteral("101")),
                &points))
            return 0;
        int sum = 0;
        for (const auto &team : points.teams)
            sum += team.second;
        return sum;
    }

    bool started(GroupCompeteFlow &flow, GroupCompeteScoring::Kind kind)
    {
        mQid = R2208Comunicator::instance()->currentQid();
        mRig->station.clearRecords();
        if (flow.start(kind) != StationRound::Start::Started)
            return false;
        const QByteArray frame = QStringLiteral("action:qa_start;data:qid=%1&type=1").arg(mQid).toUtf8();
        return QTest::qWaitFor([&] { return mRig->station.commands().contains(frame); }, 10000);
    }

    // Student 1010nn's card "C0DE00nn" presses in question `qid`, a buzzer question (type 1)
    // unless said otherwise.
    void press(int sid, int qid, int type = 1, const QString &answer = QString())
    {
        const QString card = QStringLiteral("C0DE%1").arg(sid - 101000, 4, 10, QLatin1Char('0'));
        QVERIFY(mRig->station.send(FakeStation::answerReport(qid, type, card, answer)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AutoTimeoutMessageBox::setTickInterval(50);
        mRig = std::make_unique<QuickQuestionRig>();
        mLog = std::make_unique<LogCapture>();
    }

    void init()
    {
        mRig->platform.clearFaults();
        mRig->platform.setBody(FakePlatform::Platform, kTeamPoints, R"({"code":0,"datas":[]})");
        mRig->station.setFinishOnEnd(true);
        mBoard.lastCurrent.clear();
        mLog->clear();
        // Points earlier cases left on disk are not this case's.
        QDir(TeamPointsKeeper::folder()).removeRecursively();
    }

    void cleanupTestCase()
    {
        mLog.reset();
        mRig.reset();
    }

    // A task contest: presses colour their teams in the order they come (an unknown card is
    // logged and moves nothing), the end goes to the station, the finishing order scores and
    // the teams' first pressers are named.
    void taskContest()
    {
        auto flow = loaded(3);
        QSignalSpy pressed(flow.get(), &GroupCompeteFlow::team_pressed);
        Ends ended(*flow);
        QVERIFY(started(*flow, GroupCompeteScoring::Task));
        QVERIFY(flow->running());
        QCOMPARE(flow->taskStatus(), int(GroupCompeteScoring::Task));

        press(101013, mQid); // team 2
        press(101005, mQid); // team 1
        QVERIFY(
            mRig->station.send(FakeStation::answerReport(mQid, 1, QStringLiteral("FFFFFFFF"), QString())));
        QVERIFY(mLog->waitFor(QStringLiteral("not found sid by ctrlId: FFFFFFFF"), 10000));
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(pressed.at(0).at(0).toInt(), 1);
        QCOMPARE(pressed.at(1).at(0).toInt(), 0);

        mRig->station.clearRecords();
        flow->endContest();
        QTRY_VERIFY_WITH_TIMEOUT(mRig->station.commands().contains("action:qa_end"), 10000);
        QVERIFY(!flow->running());
        QCOMPARE(flow->taskStatus(), 0);
        QCOMPARE(ended.seen, (QList<QPair<int, QList<int>>>{{GroupCompeteScoring::Task, {101005, 101013}}}));
        QCOMPARE(mBoard.lastCurrent, (QList<int>{2, 3, 0}));
        // Ending again does nothing.
        flow->endContest();
        QCOMPARE(ended.seen.size(), 1);
    }

    // A buzzer contest: the first press wins and ends it with one end frame.
    void buzzerWin()
    {
        auto flow = loaded(4);
        Ends ended(*flow);
        QVERIFY(started(*flow, GroupCompeteScoring::Buzzer));
        press(101026, mQid); // team 3
        QTRY_COMPARE_WITH_TIMEOUT(ended.seen.size(), 1, 10000);
        QVERIFY(!flow->running());
        QCOMPARE(ended.seen.first(), qMakePair(int(GroupCompeteScoring::Buzzer), QList<int>{101026}));
        QTRY_VERIFY_WITH_TIMEOUT(mRig->station.commands().contains("action:qa_end"), 10000);
        QCOMPARE(mRig->station.commands().count("action:qa_end"), 1);
        QCOMPARE(mBoard.lastCurrent, (QList<int>{0, 0, 2, 0}));
    }

    // Another feature starts a question of its own during a contest: its answers are not presses,
    // and the contest's end sends no end frame for a question that is not the contest's.
    void anotherQuestionTakesOver()
    {
        auto flow = loaded(3);
        QSignalSpy pressed(flow.get(), &GroupCompeteFlow::team_pressed);
        QVERIFY(started(*flow, GroupCompeteScoring::Task));
        R2208Comunicator *link = R2208Comunicator::instance();
        const int other = link->currentQid();
        QVERIFY(link->startSingleChoice());
        QSignalSpy read(link, &R2208Comunicator::answer_one);
        press(101013, other, 0, QStringLiteral("A"));
        QTRY_COMPARE_WITH_TIMEOUT(read.size(), 1, 10000);
        QCOMPARE(pressed.size(), 0);

        mRig->station.setFinishOnEnd(false);
        mRig->station.clearRecords();
        flow->endContest();
        QVERIFY(!flow->running());
        // A marker frame after the end shows that nothing went before it.
        QVERIFY(link->requestTerminalInfo());
        QTRY_VERIFY_WITH_TIMEOUT(!mRig->station.commands().isEmpty(), 10000);
        QVERIFY(!mRig->station.commands().contains("action:qa_end"));
        QVERIFY(link->endQuestion());
    }

    // The close ends a running contest unscored and sends the points; it is done once the
    // platform took them, and taken back when the platform refuses them. When their answer is
    // lost after the platform added them (the connection cut), they are not sent again (they
    // would count twice): the close is done and the teacher is told to check them.
    void closeWaitsForThePlatform_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("lost");
        QTest::newRow("taken") << false << false;
        QTest::newRow("refused") << true << false;
        QTest::newRow("answer lost after the platform added them") << false << true;
    }
    void closeWaitsForThePlatform()
    {
        QFETCH(bool, refused);
        QFETCH(bool, lost);
        auto flow = loaded(3);
        flow->praise(1);
        QVERIFY(flow->scoring().changed());
        // Kept on disk from the moment they are won.
        QCOMPARE(keptPoints(), 1);
        QSignalSpy replies(PlatMgr::instance()->classes(), &ClassDataApi::upload_team_compete_scores_result);
        QVERIFY(started(*flow, GroupCompeteScoring::Task));
        // The start sent the praise, and the platform took it.
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, 15000);
        QVERIFY(!flow->scoring().changed());
        flow->praise(0);
        if (refused)
            mRig->platform.setCode(FakePlatform::Platform, kSave, 1030, QStringLiteral("服务器忙"));
        if (lost)
            mRig->platform.setCut(FakePlatform::Platform, kSave, FakePlatform::Cut::ResetMidBody);
        Ends ended(*flow);
        QSignalSpy done(flow.get(), &GroupCompeteFlow::done);
        QSignalSpy takenBack(flow.get(), &GroupCompeteFlow::close_taken_back);
        QSignalSpy warned(flow.get(), &GroupCompeteFlow::warning);
        const int saves = mRig->platform.count(FakePlatform::Platform, kSave);
        mRig->station.clearRecords();

        QVERIFY(flow->close());
        QVERIFY(!flow->close());
        QVERIFY(flow->closing());
        QVERIFY(!flow->isDone());
        QVERIFY(!flow->running());
        QCOMPARE(ended.seen, (QList<QPair<int, QList<int>>>{{GroupCompeteScoring::Task, {}}}));
        QTRY_VERIFY_WITH_TIMEOUT(mRig->station.commands().contains("action:qa_end"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(mRig->platform.count(FakePlatform::Platform, kSave), saves + 1, 15000);
        if (refused) {
            QTRY_COMPARE_WITH_TIMEOUT(takenBack.size(), 1, 15000);
            // Not taken: on disk again, for the next upload or the next login.
            QCOMPARE(keptPoints(), 1);
            QCOMPARE(warned.size(), 1);
            QCOMPARE(warned.at(0).at(0).toString(), QStringLiteral("上传小组积分失败:服务器忙"));
            QVERIFY(!flow->closing());
            QVERIFY(flow->scoring().changed());
            QCOMPARE(done.size(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 15000);
            QVERIFY(flow->isDone());
            QCOMPARE(takenBack.size(), 0);
            QVERIFY(!flow->scoring().changed());
            // Taken, or maybe taken: nothing is left to send.
            QCOMPARE(keptPoints(), 0);
            QCOMPARE(warned.size(), lost ? 1 : 0);
            if (lost)
                QVERIFY(warned.at(0).at(0).toString().contains(QStringLiteral("结果未知")));
            // Sent once: the platform counts them once.
            QTest::qWait(300);
            QCOMPARE(mRig->platform.count(FakePlatform::Platform, kSave), saves + 1);
        }
        mRig->platform.clearFaults();
    }

    // Points go up with the lesson, course and day the competition began in, even when sent after
    // the bell or past midnight.
    void pointsKeepTheLessonOfTheStart()
    {
        QDateTime clock(QuickQuestionRig::now().date(), QTime(8, 55)); // lesson 2, 数学
        PlatMgr *platform = PlatMgr::instance();
        platform->setClock([&clock] { return clock; });
        const auto restore =
            qScopeGuard([platform] { platform->setClock([] { return QuickQuestionRig::now(); }); });
        auto flow = loaded(3);
        flow->praise(1);
        clock = QDateTime(clock.date().addDays(1), QTime(0, 1));
        const int saves = mRig->platform.count(FakePlatform::Platform, kSave);
        QSignalSpy done(flow.get(), &GroupCompeteFlow::done);
        QVERIFY(flow->close());
        QTRY_COMPARE_WITH_TIMEOUT(mRig->platform.count(FakePlatform::Platform, kSave), saves + 1, 15000);
        const FakePlatform::Request save = mRig->platform.requests(FakePlatform::Platform, kSave).last();
        QCOMPARE(save.form.value(QStringLiteral("lesson")), QStringLiteral("2"));
        QCOMPARE(save.form.value(QStringLiteral("course")), QStringLiteral("数学"));
        QCOMPARE(save.form.value(QStringLiteral("day")), QStringLiteral("2024-03-05"));
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 15000);
    }

    // The program ends (killed, a power cut) with points won and not sent: they were on disk, and
    // go up once after the teacher's next login. A file whose send had begun is not sent again
    // (the platform may have added it): the teacher is told to check.
    void pointsLeftByAnEndedRunGoAfterTheLogin()
    {
        PlatMgr *mgr = PlatMgr::instance();
        const int teacher = mgr->teacherUserId();
        {
            auto flow = loaded(3);
            flow->praise(2);
            flow->praise(2);
            QCOMPARE(keptPoints(), 2);
            // No close, no upload: the program is gone.
        }
        TeamPointsResender resender(*mgr);
        QSignalSpy idle(&resender, &TeamPointsResender::idle);
        QSignalSpy told(&resender, &TeamPointsResender::told);
        const int saves = mRig->platform.count(FakePlatform::Platform, kSave);
        Q_EMIT mgr->login_result(0, QString());
        QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 15000);
        QCOMPARE(mRig->platform.count(FakePlatform::Platform, kSave), saves + 1);
        const FakePlatform::Request sent = mRig->platform.last(FakePlatform::Platform, kSave);
        QCOMPARE(sent.value(QStringLiteral("groupId")), QStringLiteral("101"));
        QCOMPARE(sent.values(QStringLiteral("score")), QStringList{QStringLiteral("2")});
        QCOMPARE(keptPoints(), 0);
        QCOMPARE(told.size(), 0);

        // Left while its send was under way.
        TeamPointsKeeper::Points points;
        points.teacher = teacher;
        points.classId = QStringLiteral("101");
        points.teams = {{1, 3}};
        points.sendBegun = true;
        QString why;
        QVERIFY(TeamPointsKeeper::keep(points, &why));
        Q_EMIT mgr->login_result(0, QString());
        QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 2, 15000);
        QCOMPARE(mRig->platform.count(FakePlatform::Platform, kSave), saves + 1);
        QCOMPARE(told.size(), 1);
        QCOMPARE(keptPoints(), 0);
    }
};

QTEST_MAIN(TestGroupCompeteFlow)
#include "tst_groupcompeteflow.moc"
