// The award flow without a window, against the fake platform: what an award sends, what each
// result of the platform is to the window that sent it, and taking the last award back.
#include "badgeawardrig.h"
#include "httptestserver.h"

#include "cloud/badgeapi.h"
#include "cloud/badgedetail.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/settings.h"
#include "roster/awardflow.h"
#include "roster/awardrequest.h"

Q_DECLARE_METATYPE(Team)

namespace {

const QString kIssue = QStringLiteral("/badge/issue.htm");
const QString kUndo = QStringLiteral("/badge/undo.htm");
const QString kHistory = QStringLiteral("/teacherbadge/detaillist.htm");

// A row of the teacher's award history as the platform lists it.
QJsonObject historyRow(int id, int sid, int students, int badgeId, int resId, int count, int status,
                       const QDateTime &made)
{
    return QJsonObject{{"id", id},
                       {"student", QJsonObject{{"sid", sid}, {"empName", QStringLiteral("刘佳怡")}}},
                       {"studentCnt", students},
                       {"badge", QJsonObject{{"id", badgeId}, {"name", QStringLiteral("积极发言")}}},
                       {"bonuspoint", 2},
                       {"badgeCnt", count},
                       {"createtime", made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                       {"status", status},
                       {"resId", resId},
                       {"res", QJsonArray()}};
}

Team team(int id, const QList<int> &memberSids)
{
    Team t;
    t.id = id;
    for (const int sid : memberSids) {
        TeamMember m;
        m.sid = sid;
        t.members << m;
    }
    return t;
}

// The outcomes a flow told its window, as "Outcome code msg [sentence]".
class Outcomes
{
public:
    explicit Outcomes(AwardFlow &flow)
    {
        QObject::connect(
            &flow, &AwardFlow::award_result, &mContext,
            [this](AwardFlow::Outcome outcome, int code, const QString &msg, const QString &sentence) {
                QString line =
                    QString::fromLatin1(QMetaEnum::fromType<AwardFlow::Outcome>().valueToKey(outcome)) +
                    QLatin1Char(' ') + QString::number(code) + QLatin1Char(' ') + msg;
                if (!sentence.isEmpty())
                    line += QStringLiteral(" [%1]").arg(sentence);
                seen << line;
            });
    }
    bool waitFor(int count)
    {
        return QTest::qWaitFor([&] { return seen.size() >= count; }, 15000);
    }
    QStringList seen;

private:
    QObject mContext;
};

} // namespace

class TestAwardFlow : public QObject, public BadgeAwardRig
{
    Q_OBJECT

    // `count` of the praise badge with id `badgeId`, its points also counted for the teams.
    static AwardFlow::Award award(const QString &studentIds, int badgeId, int count,
                                  const QString &sentence = QString())
    {
        AwardFlow::Award a;
        a.studentIds = studentIds;
        a.badge = praiseBadge();
        a.badge.id = badgeId;
        a.reason = praiseReason(2);
        a.count = count;
        a.forTeams = true;
        a.sentence = sentence;
        return a;
    }

    BadgeApi &badges() { return *PlatMgr::instance()->badges(); }
    BadgeHistoryApi &history() { return *PlatMgr::instance()->badgeHistory(); }
    const LessonApi &lessons() { return *PlatMgr::instance()->timetable(); }
    FakePlatform &platform() { return mCloud->platform(); }

    // A flow that has had `count` badges of badge 11 to 101001 accepted.
    bool accepted(AwardFlow &flow, int count)
    {
        Outcomes outcomes(flow);
        flow.send(award(QStringLiteral("101001"), 11, count));
        return outcomes.waitFor(1) && outcomes.seen == QStringList{QStringLiteral("Success 0 颁发成功")} &&
               flow.undoCount() == count;
    }

private Q_SLOTS:
    void initTestCase() { setUpAwardRig(); }
    void cleanupTestCase() { mCloud.reset(); }
    void init() { resetAwardRig(); }

    // The request of each kind of award: its fields in order, the students and teams it names,
    // whether the points count for the teams, and the current lesson.
    void requestForm_data()
    {
        QTest::addColumn<int>("kind"); // the roster's: 0 students, 2 teams; -1 a window's own award
        QTest::addColumn<QList<int>>("sids");
        QTest::addColumn<QList<Team>>("teams");
        QTest::addColumn<QString>("studentIds");
        QTest::addColumn<QString>("teamIds"); // "" when not sent
        QTest::addColumn<QString>("forTeams");

        QTest::newRow("roster: students")
            << 0 << QList<int>{101002, 101001} << QList<Team>{} << "101002,101001"
            << ""
            << "1";
        QTest::newRow("roster: two teams, a member who left skipped")
            << 2 << QList<int>{} << QList<Team>{team(7, {101003, 999001}), team(8, {101004})}
            << "101003,101004"
            << "7,8"
            << "1";
        QTest::newRow("team members' own window")
            << -1 << QList<int>{101005, 101006} << QList<Team>{} << "101005,101006"
            << ""
            << "0";
    }
    void requestForm()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, sids);
        QFETCH(QList<Team>, teams);
        QFETCH(QString, studentIds);
        QFETCH(QString, teamIds);
        QFETCH(QString, forTeams);

        AwardFlow::Award a = award(QString(), 11, 3);
        if (kind >= 0) {
            const AwardFlow::Recipients to =
                AwardFlow::recipients(*StudentData::instance(), kind, sids, teams, false);
            a.studentIds = to.studentIds.join(QLatin1Char(','));
            a.teamIds = to.teamIds.join(QLatin1Char(','));
        } else {
            for (const int sid : qAsConst(sids))
                a.studentIds +=
                    (a.studentIds.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(sid);
            a.forTeams = false;
        }
        AwardFlow flow(badges(), history(), lessons());
        flow.listen();
        Outcomes outcomes(flow);
        flow.send(a);
        QVERIFY(flow.pending());
        QVERIFY(outcomes.waitFor(1));
        QCOMPARE(outcomes.seen.first(), QStringLiteral("Success 0 颁发成功"));

        const QList<FakePlatform::Request> sent = mCloud->sent(kIssue);
        QCOMPARE(sent.size(), 1);
        QStringList fields;
        for (const auto &pair : sent.first().formPairs)
            fields << pair.first;
        QStringList expected = {"studentIds", "badgeId",           "count",  "resId", "bonuspoint", "title",
                                "remark",     "calTeamBonusPoint", "lesson", "way"};
        if (!teamIds.isEmpty())
            expected << "teamIds";
        QCOMPARE(fields, expected);
        const QMap<QString, QString> &form = sent.first().form;
        QCOMPARE(form.value("studentIds"), studentIds);
        QCOMPARE(form.value("badgeId"), QStringLiteral("11"));
        QCOMPARE(form.value("count"), QStringLiteral("3"));
        QCOMPARE(form.value("resId"), QStringLiteral("21"));
        QCOMPARE(form.value("bonuspoint"), QStringLiteral("2"));
        QCOMPARE(form.value("calTeamBonusPoint"), forTeams);
        QCOMPARE(form.value("lesson"), QString::number(lessons().current_lesson()));
        QCOMPARE(form.value("teamIds"), teamIds);
    }

    // An award whose answer did not come in time, or was lost on the way (the connection cut
    // after the platform made it, a 200 that is not JSON): the flow reads the teacher's award
    // history before it tells of a failure. Found there, it is the success it was (said once, undo
    // takes it back, nothing sent twice); not found, the failure; history unreadable, an unknown
    // outcome.
    void timedOutAward_data()
    {
        QTest::addColumn<QString>("lost");   // how the answer is lost
        QTest::addColumn<QString>("listed"); // what the history lists
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("undoCount");
        QTest::addColumn<int>("platformClock"); // seconds the platform's clock is ahead of the PC's

        QTest::newRow("made, answered too late") << "late"
                                                 << "made"
                                                 << "Success 0  [刘佳怡获得2枚小红花]" << 2 << 0;
        // School PCs without time sync drift by minutes: the platform's clock alone decides.
        QTest::newRow("made, the PC 5 minutes fast") << "late"
                                                     << "made"
                                                     << "Success 0  [刘佳怡获得2枚小红花]" << 2 << -300;
        QTest::newRow("made, the PC 10 minutes slow") << "late"
                                                      << "made"
                                                      << "Success 0  [刘佳怡获得2枚小红花]" << 2 << 600;
        QTest::newRow("the same award minutes before, the PC 10 minutes slow")
            << "late"
            << "earlier"
            << "Failure 2 网络超时" << 0 << 600;
        QTest::newRow("made as a batch row of the two students")
            << "late"
            << "batch"
            << "Success 0  [刘佳怡获得2枚小红花]" << 2 << 0;
        QTest::newRow("not made") << "late"
                                  << "old rows"
                                  << "Failure 2 网络超时" << 0 << 0;
        QTest::newRow("the same award, made minutes before") << "late"
                                                             << "earlier"
                                                             << "Failure 2 网络超时" << 0 << 0;
        QTest::newRow("the same award, taken back since") << "late"
                                                          << "undone"
                                                          << "Failure 2 网络超时" << 0 << 0;
        QTest::newRow("another badge") << "late"
                                       << "other badge"
                                       << "Failure 2 网络超时" << 0 << 0;
        QTest::newRow("history unreadable") << "late"
                                            << "fails"
                                            << "Failure 2 " + AwardFlow::unknownOutcomeText() << 0 << 0;
        QTest::newRow("made, connection reset") << "reset"
                                                << "made"
                                                << "Success 0  [刘佳怡获得2枚小红花]" << 2 << 0;
        QTest::newRow("not made, connection reset") << "reset"
                                                    << "old rows"
                                                    << "Failure 1 网络连接失败" << 0 << 0;
        QTest::newRow("made, garbled 200") << "garbled"
                                           << "made"
                                           << "Success 0  [刘佳怡获得2枚小红花]" << 2 << 0;
    }
    void timedOutAward()
    {
        QFETCH(QString, lost);
        QFETCH(QString, listed);
        QFETCH(QString, outcome);
        QFETCH(int, undoCount);
        QFETCH(int, platformClock);
        HttpTestServer::setClockOffset(platformClock);
        const auto sameClock = qScopeGuard([] { HttpTestServer::setClockOffset(0); });

        const bool batch = listed == QLatin1String("batch");
        const QString ids = batch ? QStringLiteral("101001,101002") : QStringLiteral("101001");
        const QDateTime now = HttpTestServer::serverNow();
        QJsonArray rows;
        if (listed == QLatin1String("made") || batch)
            rows << historyRow(9100, 101001, batch ? 2 : 1, 11, 21, batch ? 4 : 2, 0, now);
        else if (listed == QLatin1String("earlier"))
            rows << historyRow(9099, 101001, 1, 11, 21, 2, 0, now.addSecs(-5 * 60));
        else if (listed == QLatin1String("undone"))
            rows << historyRow(9100, 101001, 1, 11, 21, 2, 1, now);
        else if (listed == QLatin1String("other badge"))
            rows << historyRow(9100, 101001, 1, 12, 21, 2, 0, now);
        if (listed == QLatin1String("fails"))
            platform().setStatus(FakePlatform::Platform, kHistory, 500);
        else if (listed != QLatin1String("old rows"))
            platform().setBody(
                FakePlatform::Platform, kHistory,
                QJsonDocument(QJsonObject{{"code", 0}, {"msg", ""}, {"datas", rows}}).toJson());

        // The award is never answered; once its time-out has come, the history's request gets
        // the usual time.
        PlatMgr *mgr = PlatMgr::instance();
        const std::chrono::milliseconds usual = mgr->replyTimeout();
        QObject context;
        QObject::connect(&badges(), &BadgeApi::badge_issue_result, &context,
                         [mgr, usual] { mgr->setReplyTimeout(usual); });
        if (lost == QLatin1String("late")) {
            mgr->setReplyTimeout(std::chrono::milliseconds(1500));
            platform().setDelay(FakePlatform::Platform, kIssue, -1);
        } else if (lost == QLatin1String("reset")) {
            platform().setCut(FakePlatform::Platform, kIssue, FakePlatform::Cut::ResetMidBody);
        } else {
            platform().setBody(FakePlatform::Platform, kIssue, "<html>\x01 gateway");
        }

        AwardFlow flow(badges(), history(), lessons());
        flow.listen();
        Outcomes seen(flow);
        AwardFlow::Award a = award(ids, 11, 2, QStringLiteral("刘佳怡获得2枚小红花"));
        flow.send(a);
        QVERIFY(seen.waitFor(1));
        mgr->setReplyTimeout(usual);
        QCOMPARE(seen.seen, QStringList{outcome});
        QVERIFY(!flow.pending());
        QCOMPARE(flow.undoCount(), undoCount);
        QCOMPARE(mCloud->sent(kIssue).size(), 1);
        QCOMPARE(mCloud->sent(kHistory).size(), 1);
        const FakePlatform::Request asked = mCloud->sent(kHistory).first();
        QCOMPARE(asked.value("page"), QStringLiteral("1"));
        QVERIFY(!asked.query.contains(QLatin1String("flagId")));
        if (undoCount > 0)
            QCOMPARE(flow.undoSids(), ids);
    }

    // After an accepted award of two badges, the next award's result: what the window is told,
    // and which award undo then takes back.
    void resultAfterAnAcceptedAward_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<QString>("undoSids");
        QTest::addColumn<int>("undoBadge");
        QTest::addColumn<int>("undoCount");

        const QString said = QStringLiteral(" [黄可馨获得1枚小红花]");
        QTest::newRow("success") << "" << QStringList{"Success 0 颁发成功" + said} << "101002" << 12 << 1;
        QTest::newRow("notice, then success")
            << "notice" << QStringList{"Notice 100 本周额度已用去九成", "Success 0 颁发成功" + said}
            << "101002" << 12 << 1;
        QTest::newRow("refused") << "refused" << QStringList{"Failure 5 本周额度已用完"} << "101001" << 11
                                 << 2;
    }
    void resultAfterAnAcceptedAward()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, outcomes);
        QFETCH(QString, undoSids);
        QFETCH(int, undoBadge);
        QFETCH(int, undoCount);

        AwardFlow flow(badges(), history(), lessons());
        flow.listen();
        QVERIFY(accepted(flow, 2));
        if (fault == QLatin1String("notice"))
            platform().setBody(FakePlatform::Platform, kIssue, noticeReply());
        else if (fault == QLatin1String("refused"))
            platform().setBody(FakePlatform::Platform, kIssue, refusalReply());

        Outcomes seen(flow);
        flow.send(award(QStringLiteral("101002"), 12, 1, QStringLiteral("黄可馨获得1枚小红花")));
        QVERIFY(seen.waitFor(outcomes.size()));
        QTest::qWait(100);
        QCOMPARE(seen.seen, outcomes);
        QVERIFY(!flow.pending());
        QCOMPARE(flow.undoSids(), undoSids);
        QCOMPARE(flow.undoBadgeId(), undoBadge);
        QCOMPARE(flow.undoCount(), undoCount);
    }

    // Results of awards the flow did not send, or no longer waits for, are told as ignored and
    // change nothing: another window's award, and the flow's own award dropped before its
    // result came. A flow that stopped listening is told nothing at all, and stopping drops its
    // award.
    void othersResultsAndDrops()
    {
        AwardFlow flow(badges(), history(), lessons());
        flow.listen();
        flow.listen(); // a second call must not make results arrive twice
        QVERIFY(accepted(flow, 2));

        Outcomes seen(flow);
        AwardFlow::issue(badges(), lessons(), award(QStringLiteral("101009"), 13, 1));
        QVERIFY(seen.waitFor(1));

        platform().setDelay(FakePlatform::Platform, kIssue, 300);
        flow.send(award(QStringLiteral("101003"), 14, 4, QStringLiteral("周欣怡获得4枚小红花")));
        QVERIFY(flow.pending());
        flow.drop();
        QVERIFY(!flow.pending());
        QVERIFY(seen.waitFor(2));
        QTest::qWait(100);
        QCOMPARE(seen.seen, (QStringList{"Ignored 0 颁发成功", "Ignored 0 颁发成功"}));
        QCOMPARE(flow.undoSids(), QStringLiteral("101001"));
        QCOMPARE(flow.undoBadgeId(), 11);
        QCOMPARE(flow.undoCount(), 2);

        QSignalSpy platformResults(&badges(), &BadgeApi::badge_issue_result);
        flow.send(award(QStringLiteral("101003"), 14, 4));
        flow.stopListening();
        QVERIFY(!flow.listening());
        QVERIFY(!flow.pending());
        QVERIFY(platformResults.wait(15000));
        QTest::qWait(100);
        QCOMPARE(seen.seen.size(), 2);
        QCOMPARE(flow.undoCount(), 2);

        flow.listen();
        QVERIFY(flow.listening());
        platform().clearFaults();
        QVERIFY(accepted(flow, 1));
    }

    // Undo takes the last accepted award back one badge per request, each request sent after the
    // previous answer; a refusal stops it with the rest left, and undo goes on from there until
    // none is left. Another flow is told nothing of these answers.
    void undoOneBadgeAtATime()
    {
        AwardFlow flow(badges(), history(), lessons());
        AwardFlow other(badges(), history(), lessons());
        flow.listen();
        other.listen();
        QVERIFY(!flow.undo());
        QVERIFY(accepted(flow, 3));
        platform().clearRequests();

        QSignalSpy answers(&flow, &AwardFlow::undo_result);
        QSignalSpy othersAnswers(&other, &AwardFlow::undo_result);
        QList<int> answersBefore; // answers the flow had given when each request arrived
        int served = 0;
        platform().route(
            FakePlatform::Platform, kUndo,
            [&](const FakePlatform::Request &) {
                answersBefore << answers.count();
                ++served;
                return served == 2 ? FakePlatform::Reply::code(7, QStringLiteral("该勋章已审核"))
                                   : FakePlatform::Reply::code(0, QStringLiteral("撤销成功"));
            },
            true);

        QVERIFY(flow.undo());
        QVERIFY(QTest::qWaitFor([&] { return answers.size() >= 2; }, 15000));
        QTest::qWait(100);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers.at(0), (QVariantList{0, QStringLiteral("撤销成功"), 2}));
        QCOMPARE(answers.at(1), (QVariantList{7, QStringLiteral("该勋章已审核"), 2}));
        QCOMPARE(flow.undoCount(), 2);

        QVERIFY(flow.undo());
        QVERIFY(QTest::qWaitFor([&] { return answers.size() >= 4; }, 15000));
        QTest::qWait(100);
        QCOMPARE(answers.at(2).at(2).toInt(), 1);
        QCOMPARE(answers.at(3).at(2).toInt(), 0);
        QCOMPARE(answers.size(), 4);
        QCOMPARE(answersBefore, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(flow.undoCount(), 0);
        QVERIFY(!flow.undo());
        QCOMPARE(othersAnswers.size(), 0);

        const QList<FakePlatform::Request> sent = mCloud->sent(kUndo);
        QCOMPARE(sent.size(), 4);
        for (const FakePlatform::Request &r : sent) {
            QCOMPARE(r.values("studentId"), QStringList{"101001"});
            QCOMPARE(r.values("badgeId"), QStringList{"11"});
            QCOMPARE(r.values("calTeamBonusPoint"), QStringList{"1"});
            QCOMPARE(r.values("lesson"), QStringList{QString::number(lessons().current_lesson())});
        }
        platform().routeFixture(FakePlatform::Platform, kUndo, QStringLiteral("ok.json"), true);
    }

    // Taking an award back names the lesson and day it was made in, not those of the moment of the
    // undo: an award for a question keeps the question's, any other those of its sending.
    void undoNamesTheAwardsLesson_data()
    {
        QTest::addColumn<int>("lesson");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("sentLesson");
        QTest::addColumn<QString>("sentDay");
        QTest::newRow("the question's lesson") << 2 << QDate(2024, 3, 5) << "2" << "2024-03-05";
        QTest::newRow("made before midnight")
            << int(AwardFlow::kLessonAtSend) << QDate() << QString() << "2024-03-05";
    }
    void undoNamesTheAwardsLesson()
    {
        QFETCH(int, lesson);
        QFETCH(QDate, day);
        QFETCH(QString, sentLesson);
        QFETCH(QString, sentDay);
        QDateTime clock(QDate(2024, 3, 5), QTime(23, 59));
        PlatMgr::instance()->setClock([&clock] { return clock; });
        const auto restore =
            qScopeGuard([] { PlatMgr::instance()->setClock([] { return QDateTime::currentDateTime(); }); });
        AwardFlow flow(badges(), history(), lessons());
        flow.listen();
        Outcomes outcomes(flow);
        AwardFlow::Award a = award(QStringLiteral("101001"), 11, 1);
        // Empty: the lesson under way when it was sent.
        if (sentLesson.isEmpty())
            sentLesson = QString::number(lessons().current_lesson());
        a.lesson = lesson;
        a.day = day;
        flow.send(a);
        QVERIFY(outcomes.waitFor(1));
        clock = QDateTime(QDate(2024, 3, 6), QTime(0, 1));
        platform().clearRequests();
        QSignalSpy answers(&flow, &AwardFlow::undo_result);
        QVERIFY(flow.undo());
        QVERIFY(answers.wait(15000));
        const QList<FakePlatform::Request> sent = mCloud->sent(kUndo);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().values("lesson"), QStringList{sentLesson});
        QCOMPARE(sent.first().values("day"), QStringList{sentDay});
    }

    // The short sentence of the windows that award a few chosen students.
    void briefSpeech_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("nobody") << QStringList() << 2 << "";
        QTest::newRow("one") << QStringList{"刘佳怡"} << 2 << "刘佳怡获得2枚红星";
        QTest::newRow("two") << QStringList{"刘佳怡", "黄可馨"} << 2 << "刘佳怡、黄可馨等同学获得2枚红星";
        QTest::newRow("four: first three") << QStringList{"刘佳怡", "黄可馨", "周欣怡", "马一诺"} << 2
                                           << "刘佳怡、黄可馨、周欣怡等同学获得2枚红星";
        QTest::newRow("one badge") << QStringList{"刘佳怡", "黄可馨"} << 1
                                   << "刘佳怡、黄可馨等同学获得1枚红星";
    }
    void briefSpeech()
    {
        QFETCH(QStringList, names);
        QFETCH(int, count);
        QFETCH(QString, sentence);
        QCOMPARE(AwardFlow::briefSpeech(names, count, QStringLiteral("红星")), sentence);
    }

    // Spoken only with badge audio on and for a reason worth points; the sentence names the
    // school's word for the badge.
    void briefSentence_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("audio, positive") << true << 3 << "刘佳怡、黄可馨等同学获得2枚小红花";
        QTest::newRow("audio, zero") << true << 0 << "";
        QTest::newRow("audio, negative") << true << -2 << "";
        QTest::newRow("no audio, positive") << false << 3 << "";
    }
    void briefSentence()
    {
        QFETCH(bool, audio);
        QFETCH(int, points);
        QFETCH(QString, sentence);
        Settings &settings = *Settings::instance();
        settings.setPlayBadgeAudio(audio);
        const BadgeRes reason = praiseReason(points);
        QCOMPARE(AwardFlow::spoken(settings, reason), !sentence.isEmpty());
        QCOMPARE(AwardFlow::briefSentence(settings, reason,
                                          {QStringLiteral("刘佳怡"), QStringLiteral("黄可馨")}, 2),
                 sentence);
        QCOMPARE(AwardFlow::briefSentence(settings, reason, {}, 2), QString());
        settings.setPlayBadgeAudio(true);
    }

    // How a failure reads in the award windows' boxes and in the class test's.
    void failureText_data()
    {
        QTest::addColumn<bool>("asReason");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("text");
        QTest::newRow("reason") << true << "本周额度已用完"
                                << "原因：本周额度已用完";
        QTest::newRow("reason, none given") << true << ""
                                            << "原因：";
        QTest::newRow("message") << false << "本周额度已用完"
                                 << "本周额度已用完";
        QTest::newRow("message, none given") << false << ""
                                             << "颁发失败";
    }
    void failureText()
    {
        QFETCH(bool, asReason);
        QFETCH(QString, msg);
        QFETCH(QString, text);
        AwardRequest::Style style;
        style.failureAsReason = asReason;
        QCOMPARE(AwardRequest::failureText(style, msg), text);
    }
};

QTEST_GUILESS_MAIN(TestAwardFlow)
#include "tst_awardflow.moc"
