// The group competition window end to end: the teams and the day's points come from the fake
// platform, the contests run as buzzer questions on the fake station, presses arrive as the
// station's reports, and the points go to the platform at each contest start and at the close,
// with nothing lost to a failed upload, a closing window or a reply meant for someone else.
#include "../quiz/quickquestionrig.h"

#include "activities/activitiesfeatures.h"
#include "activities/tgroupcompete.h"
#include "activities/tgroupoperate.h"
#include "activities/tgroupstudentwindow.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/teaminfo.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/ilabel.h"
#include "foundation/textspeaker.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "quiz/tgroupresultwindow2.h"
#include "quiz/tgroupwindowmgr.h"
#include "shell/featureregistry.h"
#include "shell/teamscoreboard.h"
#include "shell/tmainwindow.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

const QString kTeamList = QStringLiteral("/class/student/team.htm");
const QString kTeamPoints = QStringLiteral("/class/student/team/bonuspointlist.htm");
const QString kSave = QStringLiteral("/class/student/match/save.htm");
const QString kCompete = QStringLiteral("分组竞赛");

// The sample class's teams: 301..304, ten members each (101001..101010 in the first, and so on).
QJsonArray sampleTeams(int count)
{
    const QJsonArray all =
        QJsonDocument::fromJson(FakePlatform::fixture(QStringLiteral("teams_101_0.json"))).array();
    QJsonArray out;
    for (int i = 0; i < count && i < all.size(); ++i)
        out.append(all.at(i));
    return out;
}

// Eight teams of five from the forty students.
QJsonArray eightTeams()
{
    QJsonArray out;
    for (int t = 0; t < 8; ++t) {
        QJsonArray members;
        for (int m = 0; m < 5; ++m)
            members.append(
                QJsonObject{{QStringLiteral("sid"), 101001 + t * 5 + m}, {QStringLiteral("role"), 0}});
        out.append(QJsonObject{{QStringLiteral("id"), 401 + t},
                               {QStringLiteral("name"), QStringLiteral("队%1").arg(t + 1)},
                               {QStringLiteral("member"), members}});
    }
    return out;
}

QList<int> field(const TGroupCompete *w, int TeamInfo::*member)
{
    QList<int> out;
    for (const TeamInfo *t : w->scoring().records())
        out << t->*member;
    return out;
}

TGroupStudentWindow *shownStudentWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *w = qobject_cast<TGroupStudentWindow *>(top);
        if (w && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace

class TestTGroupCompete : public QObject
{
    Q_OBJECT
    // The real team-score side panel.
    TGroupWindowMgr mTeamScores;
    std::unique_ptr<QuickQuestionRig> mRig;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    QList<QPointer<TGroupCompete>> mWindows;
    int mQid = 0;

    // Opens the window for the class's teams and waits until the day's points made the records.
    TGroupCompete *open(int teams = 4)
    {
        auto *w = new TGroupCompete(FeatureServices::ofProgram(), nullptr);
        mWindows << w;
        w->show();
        if (teams > 0)
            [&] { QTRY_COMPARE_WITH_TIMEOUT(w->scoring().records().size(), teams, 15000); }();
        return w;
    }

    // Starts a contest by its button; waits for the station's buzzer question and the upload that
    // may go with it.
    void start(TGroupCompete *w, bool buzzer)
    {
        mQid = R2208Comunicator::instance()->currentQid();
        const int saves = mRig->platform.count(FakePlatform::Platform, kSave);
        QSignalSpy uploaded(PlatMgr::instance()->classes(), &ClassDataApi::upload_team_compete_scores_result);
        const bool changed = w->scoring().changed();
        mRig->station.clearRecords();
        (buzzer ? w->buzzerButton() : w->taskButton())->click();
        const QByteArray frame = QStringLiteral("action:qa_start;data:qid=%1&type=1").arg(mQid).toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT(mRig->station.commands().contains(frame), 10000);
        QVERIFY(w->running());
        if (changed) {
            QTRY_COMPARE_WITH_TIMEOUT(mRig->platform.count(FakePlatform::Platform, kSave), saves + 1, 15000);
            QTRY_VERIFY_WITH_TIMEOUT(!uploaded.isEmpty(), 15000);
        }
    }

    // A student's card press, as the station reports it during the buzzer question; the sample
    // class's student 1010nn holds the card "C0DE00nn".
    void press(int sid, bool lowerCase = false)
    {
        const QString card = QStringLiteral("C0DE%1").arg(sid - 101000, 4, 10, QLatin1Char('0'));
        QVERIFY(mRig->station.send(
            FakeStation::answerReport(mQid, 1, lowerCase ? card.toLower() : card, QString())));
    }

    void waitForEnd() { QTRY_VERIFY_WITH_TIMEOUT(mRig->station.commands().contains("action:qa_end"), 10000); }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        AutoTimeoutMessageBox::setTickInterval(50);
        mRig = std::make_unique<QuickQuestionRig>();
        mBoxes = std::make_unique<MessageBoxWatcher>();
        // The competition's points go to the real team-score panel.
        FeatureRegistry::instance()->provideKept<TeamScoreBoard>(mTeamScores);
    }

    void init()
    {
        mRig->platform.clearFaults();
        mRig->platform.clearRequests();
        mRig->platform.setTeams(QStringLiteral("101"), 0, sampleTeams(4));
        // No points recorded for the day yet.
        mRig->platform.setBody(FakePlatform::Platform, kTeamPoints, R"({"code":0,"datas":[]})");
        mRig->station.setFinishOnEnd(true);
        mBoxes->clear();
    }

    void cleanup()
    {
        for (const QPointer<TGroupCompete> &w : qAsConst(mWindows))
            delete w.data();
        mWindows.clear();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<TGroupStudentWindow *>(top) || qobject_cast<TGroupOperate *>(top))
                delete top;
        }
    }

    void cleanupTestCase()
    {
        mBoxes.reset();
        mRig.reset();
    }

    // Opening asks for the class's teams, then for the day's points of this lesson; one button per
    // team, two to a row; every record starts at the team's points of the day; the panel shows them.
    void opening()
    {
        mRig->platform.setBody(
            FakePlatform::Platform, kTeamPoints,
            R"({"code":0,"datas":[{"groupId":101,"lesson":3,"teams":[{"id":302,"bonusPoint":7},{"id":304,"bonusPoint":2}]},)"
            R"({"groupId":101,"lesson":3,"teams":[{"id":301,"bonusPoint":50}]}]})");
        TGroupCompete *w = open();
        const FakePlatform::Request teams = mRig->platform.last(FakePlatform::Platform, kTeamList);
        QCOMPARE(teams.value(QStringLiteral("groupId")), QStringLiteral("101"));
        const FakePlatform::Request points = mRig->platform.last(FakePlatform::Platform, kTeamPoints);
        QCOMPARE(points.value(QStringLiteral("groupId")), QStringLiteral("101"));
        QCOMPARE(points.value(QStringLiteral("lesson")), QStringLiteral("3"));
        QCOMPARE(points.value(QStringLiteral("day")),
                 PlatMgr::instance()->timetable()->today().toString(QStringLiteral("yyyy-MM-dd")));

        QStringList names;
        for (QPushButton *b : w->teamButtons())
            names << b->text();
        QCOMPARE(names, (QStringList{"第一组", "第二组", "第三组", "第四组"}));
        QCOMPARE(w->teamButtons().at(3)->objectName(), QStringLiteral("3"));
        auto *grid =
            qobject_cast<QGridLayout *>(w->findChild<QWidget *>(QStringLiteral("teamContent"))->layout());
        int row = -1, column = -1, span = 0;
        grid->getItemPosition(grid->indexOf(w->teamButtons().at(3)), &row, &column, &span, &span);
        QCOMPARE(row, 1);
        QCOMPARE(column, 1);

        // Only the first result counts, and a team it does not list starts at 0.
        QCOMPARE(field(w, &TeamInfo::totalScore), (QList<int>{0, 7, 0, 2}));
        QCOMPARE(field(w, &TeamInfo::competeScore), (QList<int>{0, 0, 0, 0}));
        QList<int> shown;
        for (const TeamInfo &t : mTeamScores.panel()->teams())
            shown << t.totalScore;
        QCOMPARE(shown, (QList<int>{0, 7, 0, 2}));
        QVERIFY(mTeamScores.panel()->isVisible());
        QCOMPARE(w->clockText(), QStringLiteral("00 : 00"));
        QCOMPARE(mBoxes->count(), 0);
    }

    // Each failure of the loading shows its box and leaves the window open as far as it came.
    void loadFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("noTeams");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("buttons");

        QTest::newRow("team list refused") << kTeamList << false << "获取小组数据失败:没有权限" << 0;
        QTest::newRow("class without teams") << QString() << true << "该班级暂时没有分组信息！" << 0;
        QTest::newRow("points refused") << kTeamPoints << false << "获取小组积分失败:没有权限" << 4;
    }
    void loadFailures()
    {
        QFETCH(QString, path);
        QFETCH(bool, noTeams);
        QFETCH(QString, message);
        QFETCH(int, buttons);

        if (noTeams)
            mRig->platform.setTeams(QStringLiteral("101"), 0, QJsonArray());
        else
            mRig->platform.setCode(FakePlatform::Platform, path, 1020, QStringLiteral("没有权限"));
        TGroupCompete *w = open(0);
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        QCOMPARE(mBoxes->last().title, kCompete);
        QCOMPARE(mBoxes->last().message, message);
        QCOMPARE(mBoxes->last().icon, QMessageBox::Warning);
        QVERIFY(w->isVisible());
        QCOMPARE(w->teamButtons().size(), buttons);
        QVERIFY(w->scoring().records().isEmpty());
    }

    // Three teams in a task contest: the second team finishes first and the first second; the
    // second gets 3, the first 2, the third nothing, and the member window lists the first team's
    // finisher before the second's. A team that presses again moves behind the teams in between,
    // and its member entry stays the member who pressed first.
    void taskContest()
    {
        mRig->platform.setTeams(QStringLiteral("101"), 0, sampleTeams(3));
        TGroupCompete *w = open(3);
        QSignalSpy spoken(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        start(w, false);
        QCOMPARE(w->taskButton()->text(), QStringLiteral("结束任务"));
        QVERIFY(!w->buzzerButton()->isEnabled());
        QVERIFY(spoken.contains(QVariantList{QStringLiteral("请开始答题")}));

        press(101013); // team 2
        press(101005); // team 1
        QTRY_COMPARE_WITH_TIMEOUT(w->scoring().answerOrder().size(), 2, 10000);
        QVERIFY(w->teamButtons().at(1)->styleSheet().contains(QStringLiteral("rgba(0,186,124,255)")));
        QVERIFY(!w->teamButtons().at(2)->styleSheet().contains(QStringLiteral("rgba(0,186,124,255)")));
        QVERIFY(w->running());

        mRig->station.clearRecords();
        w->taskButton()->click();
        waitForEnd();
        QVERIFY(!w->running());
        QCOMPARE(w->taskButton()->text(), QStringLiteral("开始任务"));
        QVERIFY(w->buzzerButton()->isEnabled());
        QCOMPARE(field(w, &TeamInfo::currentScore), (QList<int>{2, 3, 0}));
        QCOMPARE(field(w, &TeamInfo::competeScore), (QList<int>{2, 3, 0}));
        QList<int> shown;
        for (const TeamInfo &t : mTeamScores.panel()->teams())
            shown << t.totalScore;
        QCOMPARE(shown, (QList<int>{2, 3, 0}));

        TGroupStudentWindow *members = shownStudentWindow();
        QVERIFY(members);
        QCOMPARE(members->mode(), 0);
        QList<int> sids;
        for (const Student &s : members->students())
            sids << s.sid;
        QCOMPARE(sids, (QList<int>{101005, 101013}));

        // The next task: team 2 presses, then team 1, then team 2 again with another member
        // (its card reported in lower case).
        QPointer<TGroupStudentWindow> oldMembers = members;
        start(w, false);
        QTRY_VERIFY(!oldMembers); // a new contest closes the member window
        press(101013);
        press(101005);
        press(101016, true);
        QTRY_COMPARE_WITH_TIMEOUT(w->scoring().answerOrder().size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w->scoring().answerOrder().last().teamId, 302, 10000);
        mRig->station.clearRecords();
        w->taskButton()->click();
        waitForEnd();
        QCOMPARE(field(w, &TeamInfo::currentScore), (QList<int>{3, 2, 0}));
        sids.clear();
        for (const Student &s : shownStudentWindow()->students())
            sids << s.sid;
        QCOMPARE(sids, (QList<int>{101005, 101013}));
    }

    // Four teams in a buzzer contest: the first press ends the contest at once, the winner's
    // member window opens, and the judgement card then confirms or reverses the points.
    void buzzerContest_data()
    {
        QTest::addColumn<int>("pendingBefore");
        QTest::addColumn<QString>("judgement");
        QTest::addColumn<QList<int>>("expected"); // current, pending, total - T

        QTest::newRow("pending 5, right") << 5 << "right" << QList<int>{2, 9, 4};
        QTest::newRow("pending 5, wrong") << 5 << "wrong" << QList<int>{-4, 3, -2};
        QTest::newRow("pending 0, wrong clamps") << 0 << "wrong" << QList<int>{-2, 0, 0};
        QTest::newRow("pending 0, no judgement") << 0 << "" << QList<int>{2, 2, 2};
    }
    void buzzerContest()
    {
        QFETCH(int, pendingBefore);
        QFETCH(QString, judgement);
        QFETCH(QList<int>, expected);

        // Points recorded earlier today, and the pending points built with praise (one step each).
        mRig->platform.setBody(FakePlatform::Platform, kTeamPoints,
                               R"({"code":0,"datas":[{"teams":[{"id":303,"bonusPoint":20}]}]})");
        TGroupCompete *w = open();
        const int T = 20 + pendingBefore;
        // The start upload is refused, so the pending points stay as they were.
        mRig->platform.setCode(FakePlatform::Platform, kSave, 1030, QStringLiteral("服务器忙"));
        for (int i = 0; i < pendingBefore; ++i) {
            w->teamButtons().at(2)->click();
            QVERIFY(w->operatePopup());
            Q_EMIT w->operatePopup()->onPraiseSignal();
            w->operatePopup()->close();
        }
        QCOMPARE(w->scoring().records().at(2)->competeScore, pendingBefore);

        mQid = R2208Comunicator::instance()->currentQid();
        mRig->station.clearRecords();
        w->buzzerButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mRig->station.commands().isEmpty(), 10000);
        QCOMPARE(w->buzzerButton()->text(), QStringLiteral("结束抢答"));
        QVERIFY(!w->taskButton()->isEnabled());
        press(101026); // team 3
        press(101006); // team 1, too late
        waitForEnd();
        QCOMPARE(mRig->station.commands().count("action:qa_end"), 1);
        QVERIFY(!w->running());
        QCOMPARE(w->buzzerButton()->text(), QStringLiteral("开始抢答"));
        TGroupStudentWindow *winner = shownStudentWindow();
        QVERIFY(winner);
        QCOMPARE(winner->mode(), 1);
        QCOMPARE(winner->students().size(), 1);
        QCOMPARE(winner->students().first().sid, 101026);
        QCOMPARE(winner->panel()->findChild<QLabel *>(QStringLiteral("title"))->text(),
                 QStringLiteral("抢答成功"));

        w->teamButtons().at(2)->click();
        TGroupOperate *card = w->operatePopup();
        QVERIFY(card);
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("score"))->text(), QStringLiteral("2"));
        // The card opens under the team button, inside the screen.
        QVERIFY(card->y() >= w->y() + w->teamButtons().at(2)->mapTo(w, QPoint(0, 0)).y());
        if (judgement == QLatin1String("right"))
            Q_EMIT card->onRightSignal();
        else if (judgement == QLatin1String("wrong"))
            Q_EMIT card->onWrongSignal();
        const TeamInfo *team = w->scoring().records().at(2);
        QCOMPARE((QList<int>{team->currentScore, team->competeScore, team->totalScore - T}), expected);
        // Judged once: the next card offers no judgement.
        if (!judgement.isEmpty()) {
            card->close();
            QVERIFY(!w->scoring().judgementOffered(2, w->running()));
        }
        QCOMPARE(mTeamScores.panel()->teams().at(2).totalScore, team->totalScore);
        QCOMPARE(w->scoring().records().at(0)->currentScore, 0);
        mRig->platform.clearFaults();
    }

    // Praise with eight teams adds two; criticise of a team with fewer pending points than the step
    // changes no score yet counts as a change, so the next start uploads.
    void praiseAndCriticise()
    {
        mRig->platform.setTeams(QStringLiteral("101"), 0, eightTeams());
        TGroupCompete *w = open(8);
        w->teamButtons().at(5)->click();
        Q_EMIT w->operatePopup()->onPraiseSignal();
        QCOMPARE(w->scoring().records().at(5)->competeScore, 2);
        QCOMPARE(w->scoring().records().at(5)->totalScore, 2);

        QTRY_VERIFY(w->operatePopup());
        w->operatePopup()->close();
        start(w, false); // uploads the praise
        QCOMPARE(w->scoring().records().at(5)->competeScore, 0);
        w->taskButton()->click();
        waitForEnd();

        w->teamButtons().at(6)->click();
        Q_EMIT w->operatePopup()->onPraiseSignal(); // 2 pending
        w->operatePopup()->close();
        start(w, false); // sends them: 0 pending
        w->taskButton()->click();
        waitForEnd();
        QVERIFY(!w->scoring().changed());
        const TeamInfo before = *w->scoring().records().at(6);
        w->teamButtons().at(6)->click();
        Q_EMIT w->operatePopup()->onDissSignal();
        const TeamInfo *after = w->scoring().records().at(6);
        QCOMPARE(after->totalScore, before.totalScore);
        QCOMPARE(after->competeScore, 0);
        QVERIFY(w->scoring().changed());
    }

    // The upload at a contest start: the exact body, in team order; nothing when nothing changed.
    void uploadBody()
    {
        TGroupCompete *w = open();
        LogCapture log;
        start(w, true);
        QVERIFY(log.contains(QStringLiteral("mTeamInfoChanged false")));
        QCOMPARE(mRig->platform.count(FakePlatform::Platform, kSave), 0);
        press(101034); // team 4 wins 2
        waitForEnd();

        start(w, false);
        const FakePlatform::Request save = mRig->platform.last(FakePlatform::Platform, kSave);
        const QString day = PlatMgr::instance()->timetable()->today().toString(QStringLiteral("yyyy-MM-dd"));
        const QString seconds = QString::number(w->totalSeconds());
        QVERIFY(w->totalSeconds() >= 0);
        const QString body = QString::fromUtf8(QByteArray::fromPercentEncoding(save.body));
        QCOMPARE(body, QStringLiteral("groupId=101&lesson=3&course=英语&day=%1&totaltime=%2"
                                      "&teamId=301&score=0&duration=1&status=1"
                                      "&teamId=302&score=0&duration=1&status=1"
                                      "&teamId=303&score=0&duration=1&status=1"
                                      "&teamId=304&score=2&duration=1&status=1"
                                      "&totalTeam=4&finishTeam=4")
                           .arg(day, seconds));
        // Taken by the platform: nothing pending any more.
        QTRY_COMPARE_WITH_TIMEOUT(field(w, &TeamInfo::competeScore), (QList<int>{0, 0, 0, 0}), 10000);
        QCOMPARE(field(w, &TeamInfo::totalScore), (QList<int>{0, 0, 0, 2}));
        w->taskButton()->click();
        waitForEnd();
    }

    // A refused upload keeps the points; the next start sends them with the newer ones.
    void failedUploadResent()
    {
        TGroupCompete *w = open();
        start(w, true);
        press(101004); // team 1 wins 2
        waitForEnd();
        mRig->platform.setCode(FakePlatform::Platform, kSave, 1030, QStringLiteral("服务器忙"));
        start(w, true);
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        QCOMPARE(mBoxes->last().title, kCompete);
        QCOMPARE(mBoxes->last().message, QStringLiteral("上传小组积分失败:服务器忙"));
        QCOMPARE(field(w, &TeamInfo::competeScore), (QList<int>{2, 0, 0, 0}));
        QVERIFY(w->scoring().changed());
        press(101014); // team 2 wins 2
        waitForEnd();

        mRig->platform.clearFaults();
        start(w, false);
        const FakePlatform::Request save = mRig->platform.last(FakePlatform::Platform, kSave);
        QCOMPARE(save.values(QStringLiteral("score")), (QStringList{"2", "2", "0", "0"}));
        QTRY_COMPARE_WITH_TIMEOUT(field(w, &TeamInfo::competeScore), (QList<int>{0, 0, 0, 0}), 10000);
        w->taskButton()->click();
        waitForEnd();
    }

    // Points won while an upload is on its way stay pending after it succeeds.
    void gainsDuringUploadKept()
    {
        TGroupCompete *w = open();
        w->teamButtons().at(0)->click();
        Q_EMIT w->operatePopup()->onPraiseSignal(); // 1 pending for team 1
        w->operatePopup()->close();
        mRig->platform.setDelay(FakePlatform::Platform, kSave, 4000);
        QSignalSpy uploaded(PlatMgr::instance()->classes(), &ClassDataApi::upload_team_compete_scores_result);
        mQid = R2208Comunicator::instance()->currentQid();
        mRig->station.clearRecords();
        w->buzzerButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mRig->station.commands().isEmpty(), 10000);
        press(101002); // team 1 wins 2 before the platform answers
        waitForEnd();
        QCOMPARE(w->scoring().records().at(0)->competeScore, 3);
        QVERIFY(uploaded.isEmpty());
        QVERIFY(uploaded.wait(15000));
        QCOMPARE(field(w, &TeamInfo::competeScore), (QList<int>{2, 0, 0, 0}));
        QVERIFY(w->scoring().changed());
    }

    // The panel's close_old_win() during a contest ends the station's question and uploads the
    // points; the window goes once the platform took them.
    void closeByPanel()
    {
        ActivitiesFeatures::install(*FeatureRegistry::instance());
        TMainWindow panel(FeatureServices::ofProgram());
        mRig->platform.clearRequests();
        QPointer<TGroupCompete> w = qobject_cast<TGroupCompete *>(
            FeatureRegistry::instance()->find(FeatureId::kGroupCompete)->open(panel.featureContext()));
        QVERIFY(w);
        QVERIFY(!w->parent());
        mWindows << w;
        w->show();
        QTRY_COMPARE_WITH_TIMEOUT(w->scoring().records().size(), 4, 15000);
        w->teamButtons().at(1)->click();
        Q_EMIT w->operatePopup()->onPraiseSignal();
        w->operatePopup()->close();
        mRig->platform.setCode(FakePlatform::Platform, kSave, 1030, QStringLiteral("服务器忙"));
        start(w, false); // the start upload fails: the praise is still to send
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        mRig->platform.clearFaults();
        press(101023);
        QTRY_COMPARE_WITH_TIMEOUT(w->scoring().answerOrder().size(), 1, 10000);

        mRig->station.clearRecords();
        const int saves = mRig->platform.count(FakePlatform::Platform, kSave);
        Q_EMIT panel.close_old_win();
        QVERIFY(!w->isVisible());
        waitForEnd();
        QTRY_COMPARE_WITH_TIMEOUT(mRig->platform.count(FakePlatform::Platform, kSave), saves + 1, 15000);
        // The running task was not scored; the earlier praise was sent.
        QCOMPARE(mRig->platform.last(FakePlatform::Platform, kSave).values(QStringLiteral("score")),
                 (QStringList{"0", "1", "0", "0"}));
        QTRY_VERIFY_WITH_TIMEOUT(!w, 15000);
        QCOMPARE(mBoxes->count(), 1);
    }

    // A closing upload that fails brings the window back with its warning; a second close (the
    // panel's close_all()) sends the points again, and the window goes once they are taken. A
    // close with nothing to send lets the window go at once.
    void closingUploadFails()
    {
        ActivitiesFeatures::install(*FeatureRegistry::instance());
        TMainWindow panel(FeatureServices::ofProgram());
        QPointer<TGroupCompete> w = qobject_cast<TGroupCompete *>(
            FeatureRegistry::instance()->find(FeatureId::kGroupCompete)->open(panel.featureContext()));
        mWindows << w;
        w->show();
        QTRY_COMPARE_WITH_TIMEOUT(w->scoring().records().size(), 4, 15000);
        w->teamButtons().at(3)->click();
        Q_EMIT w->operatePopup()->onPraiseSignal();
        w->operatePopup()->close();

        mRig->platform.setCode(FakePlatform::Platform, kSave, 1030, QStringLiteral("服务器忙"));
        Q_EMIT w->findChild<ILabel *>(QStringLiteral("close"))->clicked();
        QVERIFY(!w->isVisible());
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        QCOMPARE(mBoxes->last().message, QStringLiteral("上传小组积分失败:服务器忙"));
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->scoring().records().at(3)->competeScore, 1);

        mRig->platform.clearFaults();
        mRig->platform.clearRequests();
        Q_EMIT panel.close_all();
        QTRY_VERIFY_WITH_TIMEOUT(!w, 15000);
        QCOMPARE(mRig->platform.last(FakePlatform::Platform, kSave).values(QStringLiteral("score")),
                 (QStringList{"0", "0", "0", "1"}));

        QPointer<TGroupCompete> idle = qobject_cast<TGroupCompete *>(
            FeatureRegistry::instance()->find(FeatureId::kGroupCompete)->open(panel.featureContext()));
        mWindows << idle;
        idle->show();
        QTRY_COMPARE_WITH_TIMEOUT(idle->scoring().records().size(), 4, 15000);
        mRig->platform.clearRequests();
        idle->close();
        QTRY_VERIFY_WITH_TIMEOUT(!idle, 5000);
        QCOMPARE(mRig->platform.count(FakePlatform::Platform, kSave), 0);
    }

    // Replies to other windows' requests: a team-points result, a team list or an upload result
    // while none of the window's own requests waits changes nothing.
    void foreignReplies()
    {
        TGroupCompete *w = open();
        w->teamButtons().at(0)->click();
        Q_EMIT w->operatePopup()->onPraiseSignal();
        w->operatePopup()->close();

        mRig->platform.setBody(FakePlatform::Platform, kTeamPoints,
                               R"({"code":0,"datas":[{"teams":[{"id":301,"bonusPoint":40}]}]})");
        QSignalSpy points(PlatMgr::instance()->classes(), &ClassDataApi::get_team_compete_result);
        PlatMgr::instance()->classes()->get_team_compete(QStringLiteral("101"), QStringLiteral("1"),
                                                   QStringLiteral("3"), QStringLiteral("2024-03-05"));
        QVERIFY(points.wait(15000));
        QSignalSpy teams(PlatMgr::instance()->classes(), &ClassDataApi::get_team_result);
        PlatMgr::instance()->classes()->get_team(QStringLiteral("101"), 0);
        QVERIFY(teams.wait(15000));
        Q_EMIT PlatMgr::instance()->classes()->upload_team_compete_scores_result(0, QString(), 1);

        QCOMPARE(w->teamButtons().size(), 4);
        QCOMPARE(field(w, &TeamInfo::totalScore), (QList<int>{1, 0, 0, 0}));
        QCOMPARE(field(w, &TeamInfo::competeScore), (QList<int>{1, 0, 0, 0}));
        QVERIFY(w->scoring().changed());
    }

    // The clock ticks once a second during a contest (faster here) and never wraps the minutes.
    void clock()
    {
        TGroupCompete *w = open();
        w->setClockInterval(20);
        start(w, false);
        QTRY_VERIFY_WITH_TIMEOUT(w->clockText() != QStringLiteral("00 : 00"), 10000);
        w->taskButton()->click();
        waitForEnd();
        const QString stopped = w->clockText();
        QTest::qWait(100);
        QCOMPARE(w->clockText(), stopped);

        w->setClockInterval(1000000);
        start(w, false);
        QCOMPARE(w->clockText(), QStringLiteral("00 : 00"));
        for (int i = 0; i < 3665; ++i)
            w->qtimeslot();
        QCOMPARE(w->clockText(), QStringLiteral("61 : 05"));
        const int before = w->totalSeconds();
        w->taskButton()->click();
        waitForEnd();
        QCOMPARE(w->totalSeconds(), before + 3665);
    }

    // A start frame that does not go out starts no contest: the window stays idle with the box.
    // Runs last: it takes the station link down.
    void unsentStart()
    {
        TGroupCompete *w = open();
        w->teamButtons().at(0)->click();
        Q_EMIT w->operatePopup()->onPraiseSignal();
        w->operatePopup()->close();
        mRig->station.stopListening();
        mRig->station.dropConnection();
        QTRY_VERIFY_WITH_TIMEOUT(R2208Comunicator::instance()->connectState() != 2, 10000);
        mRig->platform.clearRequests();
        w->buzzerButton()->click();
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接已断开，正在重试，请稍候"));
        QVERIFY(!w->running());
        QCOMPARE(w->taskStatus(), 0);
        QCOMPARE(w->buzzerButton()->text(), QStringLiteral("开始抢答"));
        QVERIFY(w->taskButton()->isEnabled());
        QCOMPARE(w->clockText(), QStringLiteral("00 : 00"));
        QCOMPARE(mRig->platform.count(FakePlatform::Platform, kSave), 0);
        QVERIFY(w->scoring().changed());
    }
};

QTEST_MAIN(TestTGroupCompete)
#include "tst_tgroupcompete.moc"
