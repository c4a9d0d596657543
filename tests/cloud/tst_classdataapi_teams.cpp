// Teams, seat charts and team points against the fake platform: the requests as sent, the
// stored lists, the local copy of the public chart, the session check, and logout.
#include "cloudtest.h"
#include "testwaits.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/seatlayout.h"
#include "cloud/team.h"
#include "cloud/teamcompeteresult.h"
#include "cloud/teaminfo.h"
#include "foundation/classcontext.h"
#include "foundation/datadir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

using Pairs = QList<QPair<QString, QString>>;
// The routes below are set up and looked up on this one base, so the short name keeps the path the
// visible part of a call.
const FakePlatform::Base P = FakePlatform::Platform;

// The ids come out in list order, so comparing them with an expected list checks the order of the
// teams as well as which ones are there.
QList<int> ids(const QList<Team> &teams)
{
    QList<int> out;
    for (const Team &t : teams)
        out << t.id;
    return out;
}

// The groups are only read here. Block order is kept, which lets a test tell a reversed chart from
// the one stored before it.
QList<int> teamIds(const QList<SeatGroup *> &groups)
{
    QList<int> out;
    for (const SeatGroup *g : groups)
        out << g->teamId;
    return out;
}

// A chart of one block per team id, written on a 1920-pixel screen.
QByteArray chart(const QList<int> &teams)
{
    // An empty id list gives "gs":[], a valid chart without blocks. For {301, 302} the loop writes
    // two objects with one comma between them, because the comma goes in only when something is
    // already there.
    QByteArray gs;
    for (int id : teams) {
        if (!gs.isEmpty())
            gs += ',';
        // A block has two desks: the first seats student 101001 with role 1, the second has a
        // position but no student. The round trip test relies on both when it counts two desks and
        // reads the name on the first.
        gs += R"({"i":)" + QByteArray::number(id) + R"(,"n":"组)" + QByteArray::number(id) +
              R"(","x":10,"y":20,"d":[{"x":0,"y":0,"s":101001,"n":"刘佳怡","r":1},{"x":100,"y":0}]})";
    }
    return R"({"dh":50,"dw":100,"gh":100,"gs":[)" + gs + R"(],"gw":200,"sw":1920})";
}

// The student name is left unset, since a saved team sends only sid and role for a member. The
// platform supplies the name when the team is read back.
TeamMember member(int sid, int role)
{
    TeamMember m;
    m.sid = sid;
    m.role = role;
    return m;
}

} // namespace

// A case drives a logged-in client, waits for the result signal, then checks two sides: the form
// the fake platform recorded and the lists the client now holds. The fetch calls return no data
// themselves; their signals carry a code and a message, and the data is read through team_data(),
// team_seat_data() or team_compete_results(). Functions ending in _data supply the rows for the
// test of the same name. Only mEnv lasts for the whole run.
class TestPlatMgrTeams : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // A fresh platform for every case: teams, charts and points saved by one case stay there.
    std::unique_ptr<FakePlatform> mPlatform;
    // Declared after mPlatform, so it is also destroyed before it. The client must not outlive the
    // platform it talks to, and cleanup() keeps the same order.
    std::unique_ptr<PlatMgr> mMgr;
    // Login windows are held as QPointer, so an entry turns null instead of dangling if the window
    // is deleted elsewhere.
    QList<QPointer<QWidget>> mWindows;

    FakePlatform &platform() { return *mPlatform; }
    QString seatFile(const QString &key) const { return mEnv->dataFile("seat/" + key + ".config"); }

    // Sends a request and returns the arguments of the first matching signal, or an empty list on
    // time-out, which then fails the caller's comparison. The spy is connected before send() runs.
    // QSignalSpy::wait() counts only signals that arrive while it waits, so this helper suits
    // requests answered later from the event loop, not signals emitted inside send() itself.
    template <typename Signal> QList<QVariant> result(Signal signal, const std::function<void()> &send)
    {
        QSignalSpy spy(mMgr->classes(), signal);
        send();
        return spy.wait(kSignalWaitMs) ? spy.first() : QList<QVariant>();
    }
    // Returns the signal's code and message, not the teams; read those with team_data()
    // afterwards. On success this is {0, ""}.
    QList<QVariant> fetchTeams(const QString &classId, int kind)
    {
        return result(&ClassDataApi::get_team_result, [=] { mMgr->classes()->get_team(classId, kind); });
    }
    QList<QVariant> fetchSeats(const QString &classId, int kind)
    {
        return result(&ClassDataApi::get_team_seat_result,
                      [=] { mMgr->classes()->get_team_seat(classId, kind); });
    }
    // Waits for the platform's answer. The client already holds the new chart before that, so a
    // test of the time in between has to call upload_team_seat() directly.
    QList<QVariant> upload(const QString &classId, int kind, const QByteArray &layout)
    {
        return result(&ClassDataApi::upload_team_seat_result,
                      [=] { mMgr->classes()->upload_team_seat(classId, kind, layout); });
    }

private Q_SLOTS:
    // Runs once, before the first case. The environment and the window recorder are shared by the
    // cases, unlike the platform and the client, which init() makes anew.
    void initTestCase()
    {
        mEnv = std::make_unique<TestEnv>(0);
        // Start-up makes the seat folder.
        QVERIFY(QDir().mkpath(mEnv->dataFile("seat")));
        recordLoginWindows(mWindows);
    }
    // The order matters: the platform must be listening before its address is written to
    // server.ini, and the address must be there before the client is made and logs in.
    void init()
    {
        mPlatform = std::make_unique<FakePlatform>();
        QVERIFY(mPlatform->listen());
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
        mMgr = CloudTest::newClient();
        QVERIFY(CloudTest::login(*mMgr));
        // Drops the requests made by logging in, so that what the platform has recorded from here
        // on was sent by the case itself.
        platform().clearRequests();
    }
    // The client goes first, while the platform is still there. The short qWait() runs the event
    // loop, so deferred deletions and queued events are dealt with before the platform disappears.
    // The windows are removed last, so that the next case starts its count from none.
    void cleanup()
    {
        mMgr.reset();
        QTest::qWait(50);
        mPlatform.reset();
        deleteLoginWindows(mWindows);
    }

    void teamsAreFetchedAndKeptPerClassAndKind()
    {
        // Starts as true so that the check below proves the call wrote false. An empty list alone
        // can't tell "never fetched" from "fetched, no teams"; this flag does.
        bool found = true;
        QVERIFY(mMgr->classes()->team_data("101", 0, &found).isEmpty());
        QVERIFY(!found);

        // The signal carries the code first and the message second; 0 with an empty message is
        // success.
        QCOMPARE(fetchTeams("101", 0), (QList<QVariant>{0, ""}));
        const FakePlatform::Request sent = platform().last(P, "/class/student/team.htm");
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.pairs(), (Pairs{{"groupId", "101"}, {"type", "0"}}));

        const QList<Team> teams = mMgr->classes()->team_data("101", 0, &found);
        QVERIFY(found);
        // These four public teams of class 101 come from the platform's own data, and many later
        // cases count on them: a chart is handed out only if its blocks match them.
        QCOMPARE(ids(teams), (QList<int>{301, 302, 303, 304}));
        QCOMPARE(teams.first().name, QStringLiteral("第一组"));
        QCOMPARE(teams.first().members.size(), 10);
        QCOMPARE(teams.first().members.first().sid, 101001);
        QCOMPARE(teams.first().members.first().studentName, QStringLiteral("刘佳怡"));
        QCOMPARE(teams.first().members.first().role, 1);
        QCOMPARE(teams.first().members.at(1).role, 0);

        // A kind with no teams is stored as an empty list.
        QCOMPARE(fetchTeams("101", 4), (QList<QVariant>{0, ""}));
        QVERIFY(mMgr->classes()->team_data("101", 4, &found).isEmpty());
        QVERIFY(found);

        // The current class and kind come from the class context.
        ClassContext::instance()->classId = "101";
        ClassContext::instance()->setGroupType(ClassContext::PublicGroup);
        QCOMPARE(ids(mMgr->classes()->current_team_data()), (QList<int>{301, 302, 303, 304}));
        // Nothing was fetched for this kind, so the list is empty even though the public teams of
        // the same class are stored. Lists are kept apart by kind as well as by class.
        ClassContext::instance()->setGroupType(ClassContext::MyGroup1);
        QVERIFY(mMgr->classes()->current_team_data().isEmpty());
        // The context is shared by the whole process, so it is reset here to keep this class and
        // kind out of later cases.
        ClassContext::instance()->reset();
    }

    // A null body means "leave the platform's normal answer alone", while QByteArray("") is not
    // null and really sends an empty answer. A delay of -1 marks the row in which the reply
    // time-out must strike. Expected codes are 2 for a time-out, 1 for an empty or unreadable
    // answer, and otherwise the platform's own code and message.
    void teamFailuresKeepTheStoredTeams_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QList<QVariant>>("expected");
        QTest::newRow("time-out") << QByteArray() << -1 << QList<QVariant>{2, "网络超时"};
        QTest::newRow("bad json") << QByteArray("{\"code\":0,") << 0 << QList<QVariant>{1, "数据格式错误"};
        QTest::newRow("empty") << QByteArray("") << 0 << QList<QVariant>{1, "网络连接失败"};
        QTest::newRow("failure code")
            << QByteArray(R"({"code":1005,"msg":"没有小组"})") << 0 << QList<QVariant>{1005, "没有小组"};
    }
    void teamFailuresKeepTheStoredTeams()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, delay);
        QFETCH(QList<QVariant>, expected);
        // Stores the four teams with a normal answer first; the failure is set up only afterwards,
        // so there is something to keep.
        fetchTeams("101", 0);
        if (!body.isNull())
            platform().setBody(P, "/class/student/team.htm", body);
        // The reply time-out is shortened just for the row that must run into it. The other rows
        // keep the normal limit, so a slow machine does not turn them into time-outs.
        if (delay < 0)
            mMgr->setReplyTimeout(300ms);
        platform().setDelay(P, "/class/student/team.htm", delay);
        QCOMPARE(fetchTeams("101", 0), expected);
        // Still four teams: a failed fetch neither empties nor replaces the stored list.
        QCOMPARE(mMgr->classes()->team_data("101", 0).size(), 4);
    }

    void teamsAreSavedDeletedAndReadBack()
    {
        // A new team of the teacher's own first set: no id, no name.
        Team fresh;
        // Only the members are set. The form checked below therefore has no teamId and no teamName
        // pair at all, rather than empty ones.
        fresh.members = {member(101011, 1), member(101012, 0)};
        QCOMPARE(
            result(&ClassDataApi::save_team_result, [&] { mMgr->classes()->save_team("101", 1, fresh); }),
            (QList<QVariant>{0, ""}));
        // Compared as an ordered list of pairs because sid and role repeat: each role belongs to
        // the sid just before it. A map would lose all but one member.
        QCOMPARE(platform().last(P, "/class/student/teamsave.htm").pairs(), (Pairs{{"groupId", "101"},
                                                                                   {"type", "1"},
                                                                                   {"teacherUserId", "1001"},
                                                                                   {"sid", "101011"},
                                                                                   {"role", "1"},
                                                                                   {"sid", "101012"},
                                                                                   {"role", "0"}}));
        // The stored teams change only when fetched again.
        QVERIFY(mMgr->classes()->team_data("101", 1).isEmpty());
        // Saving only tells the platform. A caller that wants to show the new team has to fetch
        // the list once more, as here.
        fetchTeams("101", 1);
        const QList<Team> mine = mMgr->classes()->team_data("101", 1);
        QCOMPARE(mine.size(), 1);
        // The team was sent without an id, so a positive one shows that the platform assigned it.
        QVERIFY(mine.first().id > 0);
        QCOMPARE(mine.first().members.first().sid, 101011);
        QCOMPARE(mine.first().members.first().role, 1);
        // The platform names the members from its roster.
        const QString name =
            FakePlatform::fixtureObject("students_101.json")["datas"].toArray().at(10)["empName"].toString();
        QCOMPARE(mine.first().members.first().studentName, name);

        // An existing public team renamed: id and name go, no teacher.
        Team renamed;
        renamed.id = 302;
        // The space, & and = would break an unescaped form: "&" would start a new pair and "="
        // would split it. Getting the same name back, here and after the fetch below, shows it is
        // escaped on the way out.
        renamed.name = QStringLiteral("火箭队 & 1=1");
        renamed.members = {member(101011, 1)};
        QCOMPARE(
            result(&ClassDataApi::save_team_result, [&] { mMgr->classes()->save_team("101", 0, renamed); }),
            (QList<QVariant>{0, ""}));
        QCOMPARE(platform().last(P, "/class/student/teamsave.htm").pairs(),
                 (Pairs{{"groupId", "101"},
                        {"type", "0"},
                        {"teamId", "302"},
                        {"teamName", "火箭队 & 1=1"},
                        {"sid", "101011"},
                        {"role", "1"}}));

        QCOMPARE(result(&ClassDataApi::delete_team_result,
                        [&] {
                            // Several ids travel in one request, joined by a comma into the single
                            // value "301,303".
                            mMgr->classes()->delete_team({"301", "303"}, 0);
                        }),
                 (QList<QVariant>{0, ""}));
        QCOMPARE(platform().last(P, "/class/student/teamdel.htm").pairs(),
                 (Pairs{{"ids", "301,303"}, {"type", "0"}}));
        fetchTeams("101", 0);
        const QList<Team> left = mMgr->classes()->team_data("101", 0);
        QCOMPARE(ids(left), (QList<int>{302, 304}));
        QCOMPARE(left.first().name, QStringLiteral("火箭队 & 1=1"));
        // The save sent one member and the team now has exactly one: the member list of an
        // existing team is replaced, not added to.
        QCOMPARE(left.first().members.size(), 1);

        // The second set of the teacher's teams also carries the teacher.
        QSignalSpy saved(mMgr->classes(), &ClassDataApi::save_team_result);
        mMgr->classes()->save_team("101", 4, fresh);
        QVERIFY(saved.wait(kSignalWaitMs));
        QCOMPARE(platform().last(P, "/class/student/teamsave.htm").value("teacherUserId"),
                 QStringLiteral("1001"));
    }

    // The rows fall into two groups. Where checks is true, an invalid session ends the login and
    // the request gets no result signal. Where it is false, the caller receives code -2 and stays
    // logged in.
    void sessionCheck_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("checks");
        QTest::newRow("get team") << "get_team" << true;
        QTest::newRow("get team seat") << "get_team_seat" << true;
        QTest::newRow("team points") << "get_team_compete" << true;
        QTest::newRow("upload team points") << "upload_team_compete_scores" << true;
        QTest::newRow("save team") << "save_team" << false;
        QTest::newRow("delete team") << "delete_team" << false;
        QTest::newRow("upload team seat") << "upload_team_seat" << false;
    }
    void sessionCheck()
    {
        QFETCH(QString, request);
        QFETCH(bool, checks);
        // The paths used by the requests in the table are all made invalid, so a row need not know
        // its own. Fetching and uploading a chart share /user/data.htm yet behave differently, so
        // the reaction depends on the request and not on the path.
        for (const char *path :
             {"/class/student/team.htm", "/user/data.htm", "/class/student/team/bonuspointlist.htm",
              "/class/student/match/save.htm", "/class/student/teamsave.htm", "/class/student/teamdel.htm"})
            platform().setSessionInvalid(P, QLatin1String(path));
        QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
        // Held by pointer because the signal to watch depends on the row. As in result(), the spy
        // has to exist before the request is sent.
        std::unique_ptr<QSignalSpy> spy;
        if (request == "get_team") {
            spy = std::make_unique<QSignalSpy>(mMgr->classes(), &ClassDataApi::get_team_result);
            mMgr->classes()->get_team("101", 0);
        } else if (request == "get_team_seat") {
            spy = std::make_unique<QSignalSpy>(mMgr->classes(), &ClassDataApi::get_team_seat_result);
            mMgr->classes()->get_team_seat("101", 0);
        } else if (request == "get_team_compete") {
            spy = std::make_unique<QSignalSpy>(mMgr->classes(), &ClassDataApi::get_team_compete_result);
            mMgr->classes()->get_team_compete("101", "1", "1", "2024-03-05");
        } else if (request == "upload_team_compete_scores") {
            spy = std::make_unique<QSignalSpy>(mMgr->classes(),
                                               &ClassDataApi::upload_team_compete_scores_result);
            mMgr->classes()->upload_team_compete_scores("101", "1", "语文", "2024-03-05", "60", {});
        } else if (request == "save_team") {
            spy = std::make_unique<QSignalSpy>(mMgr->classes(), &ClassDataApi::save_team_result);
            mMgr->classes()->save_team("101", 0, Team());
        } else if (request == "delete_team") {
            spy = std::make_unique<QSignalSpy>(mMgr->classes(), &ClassDataApi::delete_team_result);
            mMgr->classes()->delete_team({"1"}, 0);
        } else {
            spy = std::make_unique<QSignalSpy>(mMgr->classes(), &ClassDataApi::upload_team_seat_result);
            mMgr->classes()->upload_team_seat("101", 0, chart({1}));
        }
        // Waits for whichever signal comes first, since a row expects just one of the two.
        QTRY_VERIFY(invalid.size() + spy->size() > 0);
        // Gives the other signal time to arrive too. Without this pause the checks for an absent
        // signal could pass merely because they ran too early.
        QTest::qWait(50);
        const QList<QVariant> r = spy->isEmpty() ? QList<QVariant>() : spy->first();
        if (checks) {
            // The caller hears nothing through the result signal. Code waiting for it must also
            // listen to session_invalid, or it waits in vain.
            QVERIFY(r.isEmpty());
            QCOMPARE(invalid.size(), 1);
            QVERIFY(!mMgr->loggedIn());
            QCOMPARE(mWindows.size(), 1);
        } else {
            // value(0) on an empty list yields an invalid QVariant, which converts to 0, so a
            // missing result fails the comparison with -2 instead of reading past the end.
            QCOMPARE(r.value(0).toInt(), -2);
            QCOMPARE(invalid.size(), 0);
            QVERIFY(mMgr->loggedIn());
        }
    }

    void uploadedChartIsStoredAtOnceAndSentAsIs()
    {
        // The teams have to be stored first. A chart is handed out only when its blocks fit them,
        // so without this fetch the check before the answer would find no blocks.
        fetchTeams("101", 0);
        const QByteArray layout = chart({301, 302, 303, 304});
        QSignalSpy spy(mMgr->classes(), &ClassDataApi::upload_team_seat_result);
        // Called directly instead of through upload(), which would already have waited for the
        // answer. The checks that follow run without returning to the event loop.
        mMgr->classes()->upload_team_seat("101", 0, layout);
        // Shown before the platform has answered.
        bool found = false;
        QCOMPARE(teamIds(mMgr->classes()->team_seat_data("101", 0, &found)),
                 (QList<int>{301, 302, 303, 304}));
        QVERIFY(found);
        QVERIFY(spy.wait(kSignalWaitMs));
        QCOMPARE(spy.first(), (QList<QVariant>{0, ""}));
        const FakePlatform::Request sent = platform().last(P, "/user/data.htm");
        QCOMPARE(sent.method, QByteArray("POST"));
        // For the public chart the class id goes in as userId. The layout text is passed on byte
        // for byte, not rebuilt from the parsed blocks.
        QCOMPARE(sent.pairs(),
                 (Pairs{{"key", "seat_101_0"}, {"userId", "101"}, {"data", QString::fromUtf8(layout)}}));

        // The teacher's own sets are filed without the class.
        upload("101", 4, chart({}));
        QCOMPARE(platform().last(P, "/user/data.htm").pairs(),
                 (Pairs{{"key", "seat_101_4"}, {"data", QString::fromUtf8(chart({}))}}));

        // A failed upload still leaves the new chart shown.
        platform().setCode(P, "/user/data.htm", 9, "满了");
        // The blocks are in reverse order this time, so the next line can tell the new chart from
        // the one stored earlier. The caller does get the error code, but the stored chart is not
        // rolled back.
        QCOMPARE(upload("101", 0, chart({304, 303, 302, 301})), (QList<QVariant>{9, "满了"}));
        QCOMPARE(teamIds(mMgr->classes()->team_seat_data("101", 0)), (QList<int>{304, 303, 302, 301}));
    }

    void chartRoundTripsThroughThePlatform()
    {
        fetchTeams("101", 0);
        const QByteArray layout = chart({301, 302, 303, 304});
        upload("101", 0, layout);

        // Another computer of the same teacher reads it back.
        PlatMgr other;
        QVERIFY(CloudTest::login(other));
        QSignalSpy teams(other.classes(), &ClassDataApi::get_team_result);
        // The teams are fetched here as well; without them this client would have the chart but
        // not hand it out.
        other.classes()->get_team("101", 0);
        QVERIFY(teams.wait(kSignalWaitMs));
        QSignalSpy seats(other.classes(), &ClassDataApi::get_team_seat_result);
        other.classes()->get_team_seat("101", 0);
        QVERIFY(seats.wait(kSignalWaitMs));
        QCOMPARE(seats.first(), (QList<QVariant>{0, ""}));
        // Reading is a GET with the key in the query string, whereas the upload posts the same key
        // as a form field.
        QCOMPARE(platform().last(P, "/user/data.htm").query.value("key"), QStringLiteral("seat_101_0"));
        const QList<SeatGroup *> groups = other.classes()->team_seat_data("101", 0);
        QCOMPARE(teamIds(groups), (QList<int>{301, 302, 303, 304}));
        // Rescaled to this screen exactly as a fresh parse of the same text.
        const QList<SeatGroup *> expected = parseSeatLayout(layout);
        QCOMPARE(groups.first()->x, expected.first()->x);
        QCOMPARE(groups.first()->desks.size(), 2);
        QCOMPARE(groups.first()->desks.first()->student->name, QStringLiteral("刘佳怡"));
        QCOMPARE(groups.first()->desks.first()->role, 1);
        // Groups returned by parseSeatLayout() belong to the caller and are freed here. The ones
        // from team_seat_data() are not freed by the tests that read them.
        for (SeatGroup *g : expected)
            freeSeatGroup(g);
    }

    // A chart fits when its blocks name the stored teams, in whatever order. Against teams 301 to
    // 304, {301, 302, 303} has too few blocks, and {301, 302, 303, 0} has the right number but a
    // block no team matches, so both are hidden.
    void chartThatNoLongerFitsTheTeamsIsHidden_data()
    {
        QTest::addColumn<QList<int>>("blocks");
        QTest::addColumn<bool>("shown");
        QTest::newRow("fits") << QList<int>{304, 303, 302, 301} << true;
        QTest::newRow("three blocks, four teams") << QList<int>{301, 302, 303} << false;
        QTest::newRow("a block of a team not stored yet") << QList<int>{301, 302, 303, 0} << false;
    }
    void chartThatNoLongerFitsTheTeamsIsHidden()
    {
        QFETCH(QList<int>, blocks);
        QFETCH(bool, shown);
        fetchTeams("101", 0);
        upload("101", 0, chart(blocks));
        bool found = false;
        QCOMPARE(mMgr->classes()->team_seat_data("101", 0, &found).size(), shown ? blocks.size() : 0);
        // A hidden chart still counts as found: the list is empty because the blocks don't fit,
        // not because nothing was stored.
        QVERIFY(found);
        ClassContext::instance()->classId = "101";
        ClassContext::instance()->setGroupType(ClassContext::PublicGroup);
        // The call that takes class and kind from the context has to apply the same fitting rule.
        QCOMPARE(mMgr->classes()->current_team_seat_data().size(), shown ? blocks.size() : 0);
        ClassContext::instance()->reset();
    }

    // In every row the local file starts with blocks 301 and 302, so two blocks shown means the
    // file was used and three means the platform's chart was. fileAfter is what the public file
    // must hold at the end.
    void publicChartFallsBackToTheLocalFile_data()
    {
        QTest::addColumn<QString>("classId");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("platformText");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QByteArray>("fileAfter");
        const QByteArray local = chart({301, 302});
        const QByteArray remote = chart({301, 302, 303});
        QTest::newRow("public, nothing on the platform: local file")
            << "101" << 0 << QByteArray() << 2 << local;
        QTest::newRow("public, unreadable platform text: local file")
            << "101" << 0 << QByteArray("{broken") << 2 << local;
        QTest::newRow("head teacher, platform chart: file follows") << "101" << 0 << remote << 3 << remote;
        // The platform's chart is shown for class 102 too, but the file keeps its two blocks: only
        // the head teacher's fetch updates the local copy.
        QTest::newRow("not head teacher: file untouched") << "102" << 0 << remote << 3 << local;
        QTest::newRow("own set: no local copy") << "101" << 1 << QByteArray() << 0 << local;
    }
    void publicChartFallsBackToTheLocalFile()
    {
        QFETCH(QString, classId);
        QFETCH(int, kind);
        QFETCH(QByteArray, platformText);
        QFETCH(int, blocks);
        QFETCH(QByteArray, fileAfter);
        const QString key = QStringLiteral("seat_%1_%2").arg(classId).arg(kind);
        // Always the path of kind 0, even in the row for the teacher's own set, because that
        // public file must stay as it was there.
        const QString file = seatFile(QStringLiteral("seat_%1_0").arg(classId));
        writeFile(file, chart({301, 302}));
        if (kind != 0)
            writeFile(seatFile(key), chart({301, 302}));
        // The chart travels as a string inside the JSON answer, not as nested JSON. An unreadable
        // chart such as "{broken" can therefore sit in an answer that is itself well formed.
        platform().setBody(
            P, "/user/data.htm",
            FakePlatform::Reply::code(0, QString(),
                                      {{"datas", QJsonObject{{"data", QString::fromUtf8(platformText)}}}})
                .body);
        // Success is reported even when the platform's text is missing or unreadable; the signal
        // does not tell the caller that the local file stepped in.
        QCOMPARE(fetchSeats(classId, kind), (QList<QVariant>{0, ""}));
        QCOMPARE(platform().last(P, "/user/data.htm").method, QByteArray("GET"));
        // Teams that fit the chart kept, so that it is handed out.
        fakeTeams(blocks);
        fetchTeams(classId, kind);
        bool found = false;
        QCOMPARE(mMgr->classes()->team_seat_data(classId, kind, &found).size(), blocks);
        QVERIFY(found);
        QCOMPARE(readFile(file), fileAfter);
    }

    // The code in the last row is the string "12" and must still arrive as the number 12, so both
    // spellings of a code are accepted.
    void seatFailuresKeepTheStoredChart_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QList<QVariant>>("expected");
        QTest::newRow("time-out") << QByteArray() << -1 << QList<QVariant>{2, "网络超时"};
        QTest::newRow("html") << QByteArray("<html>") << 0 << QList<QVariant>{1, "数据格式错误"};
        QTest::newRow("failure code")
            << QByteArray(R"({"code":"12","msg":"无数据"})") << 0 << QList<QVariant>{12, "无数据"};
    }
    void seatFailuresKeepTheStoredChart()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, delay);
        QFETCH(QList<QVariant>, expected);
        fetchTeams("101", 0);
        upload("101", 0, chart({301, 302, 303, 304}));
        // This has to come after the upload: reading and uploading use the same path, so a body
        // set earlier would answer the upload instead.
        if (!body.isNull())
            platform().setBody(P, "/user/data.htm", body);
        if (delay < 0)
            mMgr->setReplyTimeout(300ms);
        platform().setDelay(P, "/user/data.htm", delay);
        QCOMPARE(fetchSeats("101", 0), expected);
        // The chart stored by the upload survives the failed read, and still fits the four teams.
        QCOMPARE(mMgr->classes()->team_seat_data("101", 0).size(), 4);
    }

    void classIdThatLeadsOutOfTheSeatFolderIsRefused()
    {
        const QString outside = mEnv->dataFile("evil_0.config");
        writeFile(outside, chart({301}));
        // The answer holds no chart, which is the case in which the public chart would be looked
        // for in the local file.
        platform().setBody(
            P, "/user/data.htm",
            FakePlatform::Reply::code(0, QString(), {{"datas", QJsonObject{{"data", ""}}}}).body);
        // "seat_/../../evil_0.config" would read a file beside the seat folder.
        QCOMPARE(fetchSeats("/../../evil", 0), (QList<QVariant>{0, ""}));
        // Had the file been read, its block would fit this one team and show.
        fakeTeams(1);
        fetchTeams("/../../evil", 0);
        QCOMPARE(mMgr->classes()->team_seat_data("/../../evil", 0).size(), 0);
        // A refused class id gives an empty path, while an ordinary one gives the file inside the
        // seat folder. Callers have to treat the empty path as "no local copy".
        QVERIFY(ClassDataApi::teamSeatFilePath("/../../evil", 0).isEmpty());
        QCOMPARE(ClassDataApi::teamSeatFilePath("101", 0), seatFile("seat_101_0"));
    }

    void logoutForgetsTeamsChartsAndPoints()
    {
        fetchTeams("101", 0);
        upload("101", 0, chart({301, 302, 303, 304}));
        result(&ClassDataApi::upload_team_compete_scores_result, [this] {
            mMgr->classes()->upload_team_compete_scores("101", "1", "语文", "2024-03-05", "60", {});
        });
        result(&ClassDataApi::get_team_compete_result,
               [this] { mMgr->classes()->get_team_compete("101", "1", "1", "2024-03-05"); });
        // Makes sure there is a result to forget; otherwise the empty list after logout would
        // prove nothing.
        QCOMPARE(mMgr->classes()->team_compete_results().size(), 1);

        mMgr->logout();
        bool found = true;
        // The flag must turn false: logout removes the entries themselves, so the client is back
        // to "never fetched" rather than holding empty lists.
        QVERIFY(mMgr->classes()->team_data("101", 0, &found).isEmpty());
        QVERIFY(!found);
        QVERIFY(mMgr->classes()->team_seat_data("101", 0, &found).isEmpty());
        QVERIFY(!found);
        QVERIFY(mMgr->classes()->team_compete_results().isEmpty());
    }

    // In the rows for stages 13 and 15 the type follows the group: own set 1 gives "3", own set 2
    // (group type 4) gives "4", public gives "0". For stages 2 and 16 it is "2", with group type 1
    // in one row and 0 in the other.
    void teamPointsKind_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("groupType");
        QTest::addColumn<QString>("teamType");
        QTest::newRow("stage 15, own set 1") << 15 << 1 << "3";
        QTest::newRow("stage 13, own set 2") << 13 << 4 << "4";
        QTest::newRow("stage 13, public") << 13 << 0 << "0";
        QTest::newRow("stage 2") << 2 << 1 << "2";
        QTest::newRow("stage 16") << 16 << 0 << "2";
    }
    // The kind of teams is the class's the caller names, whatever class is in use elsewhere.
    void teamPointsKind()
    {
        QFETCH(int, stage);
        QFETCH(int, groupType);
        QFETCH(QString, teamType);
        ClassContext context;
        context.classId = QStringLiteral("101");
        context.eduCatalog = stage;
        context.setGroupType(groupType);
        // The shared context is given one fixed setting, different from the local one. If
        // teamTypeOf() read it by mistake, the rows would all send the same type and most would
        // fail.
        ClassContext::instance()->eduCatalog = 15;
        ClassContext::instance()->setGroupType(ClassContext::MyGroup2);
        result(&ClassDataApi::get_team_compete_result, [&] {
            mMgr->classes()->get_team_compete("101", ClassDataApi::teamTypeOf(context), "3", "2024-03-05");
        });
        // The shared context is put back before the comparison, because a failing QCOMPARE returns
        // at once and would leave the changed stage to later cases.
        ClassContext::instance()->reset();
        ClassContext::instance()->eduCatalog = ClassContext::DefaultEduCatalog;
        QCOMPARE(platform().last(P, "/class/student/team/bonuspointlist.htm").pairs(),
                 (Pairs{{"page", "1"},
                        {"day", "2024-03-05"},
                        {"groupId", "101"},
                        {"teamType", teamType},
                        {"lesson", "3"}}));
    }

    void competitionUploadAndPointsReadBack()
    {
        fetchTeams("101", 0);
        QVector<TeamInfo> records(3);
        const int teams[] = {301, 302, 303};
        for (int i = 0; i < 3; ++i) {
            records[i].teamId = teams[i];
            // What the competition gained, not the running totals.
            records[i].totalScore = 100 + i;
            // Gives 5, 3 and 1, while the totals are 100, 101 and 102, so a mix-up of the two
            // fields would show in the form below.
            records[i].competeScore = 5 - 2 * i;
        }
        // The list only points into records, so records must neither grow nor go out of scope
        // while the list is in use.
        const QList<TeamInfo *> list{&records[0], &records[1], &records[2]};
        const QList<QVariant> r = result(&ClassDataApi::upload_team_compete_scores_result, [&] {
            mMgr->classes()->upload_team_compete_scores("101", "2", "语文", "2024-03-05", "185", list);
        });
        QCOMPARE(r.value(0).toInt(), 0);
        // The third argument is the id the platform gave the upload. Its value is not fixed, so it
        // is only checked to be positive.
        QVERIFY(r.value(2).toInt() > 0);
        // Four pairs repeat for each team, in list order, between the competition's own fields and
        // the two team counts. The order ties a score to its teamId.
        QCOMPARE(platform().last(P, "/class/student/match/save.htm").pairs(), (Pairs{{"groupId", "101"},
                                                                                     {"lesson", "2"},
                                                                                     {"course", "语文"},
                                                                                     {"day", "2024-03-05"},
                                                                                     {"totaltime", "185"},
                                                                                     {"teamId", "301"},
                                                                                     {"score", "5"},
                                                                                     {"duration", "1"},
                                                                                     {"status", "1"},
                                                                                     {"teamId", "302"},
                                                                                     {"score", "3"},
                                                                                     {"duration", "1"},
                                                                                     {"status", "1"},
                                                                                     {"teamId", "303"},
                                                                                     {"score", "1"},
                                                                                     {"duration", "1"},
                                                                                     {"status", "1"},
                                                                                     {"totalTeam", "3"},
                                                                                     {"finishTeam", "3"}}));

        int request = 0;
        const QList<QVariant> answered = result(&ClassDataApi::get_team_compete_result, [&] {
            // The number is returned at once, before the answer arrives, so a caller with several
            // requests under way can match each signal to its request.
            request = mMgr->classes()->get_team_compete("101", "1", "2", "2024-03-05");
        });
        // The answer names its request by number.
        QCOMPARE(answered, (QList<QVariant>{0, "", request}));
        const QList<TeamCompeteResult> points = mMgr->classes()->team_compete_results();
        QCOMPARE(points.size(), 1);
        // Class and lesson were sent as text and come back as numbers.
        QCOMPARE(points.first().groupId, 101);
        QCOMPARE(points.first().day, QStringLiteral("2024-03-05"));
        QCOMPARE(points.first().lesson, 2);
        QCOMPARE(points.first().course, QStringLiteral("语文"));
        QCOMPARE(points.first().teams.size(), 3);
        QCOMPARE(points.first().teams.at(1).id, 302);
        // The upload carried only ids, so the name was added by the platform. The 3 points are the
        // second team's 5 - 2 * 1.
        QCOMPARE(points.first().teams.at(1).name, QStringLiteral("第二组"));
        QCOMPARE(points.first().teams.at(1).bonusPoint, 3);
    }

    // Without teams the repeated pairs vanish and both counts are 0. The empty course is still
    // sent as an empty pair, unlike the name of a new team, which is left out.
    void emptyCompetitionUpload()
    {
        result(&ClassDataApi::upload_team_compete_scores_result, [this] {
            mMgr->classes()->upload_team_compete_scores("101", "-1", "", "2024-03-05", "0", {});
        });
        QCOMPARE(platform().last(P, "/class/student/match/save.htm").pairs(), (Pairs{{"groupId", "101"},
                                                                                     {"lesson", "-1"},
                                                                                     {"course", ""},
                                                                                     {"day", "2024-03-05"},
                                                                                     {"totaltime", "0"},
                                                                                     {"totalTeam", "0"},
                                                                                     {"finishTeam", "0"}}));
    }

    // Points behave differently from teams and charts: only a time-out keeps the earlier result.
    // An answer that is a failure or unreadable empties the list, and so does a success without
    // datas.
    void teamPointFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QList<QVariant>>("expected");
        QTest::addColumn<int>("kept");
        QTest::newRow("time-out keeps the points")
            << QByteArray() << -1 << QList<QVariant>{2, "网络超时"} << 1;
        QTest::newRow("failure empties them")
            << QByteArray(R"({"code":4,"msg":"x"})") << 0 << QList<QVariant>{4, "x"} << 0;
        QTest::newRow("unreadable empties them")
            << QByteArray("x") << 0 << QList<QVariant>{1, "数据格式错误"} << 0;
        QTest::newRow("no datas") << QByteArray(R"({"code":0})") << 0 << QList<QVariant>{0, ""} << 0;
    }
    void teamPointFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, delay);
        QFETCH(QList<QVariant>, expected);
        QFETCH(int, kept);
        // Uploads and reads back one competition with normal answers, so that kept can be 1 or 0
        // depending on what the failure does to it.
        result(&ClassDataApi::upload_team_compete_scores_result, [this] {
            mMgr->classes()->upload_team_compete_scores("101", "1", "数学", "2024-03-06", "1", {});
        });
        result(&ClassDataApi::get_team_compete_result,
               [this] { mMgr->classes()->get_team_compete("101", "1", "1", "2024-03-06"); });
        QCOMPARE(mMgr->classes()->team_compete_results().size(), 1);
        if (!body.isNull())
            platform().setBody(P, "/class/student/team/bonuspointlist.htm", body);
        if (delay < 0)
            mMgr->setReplyTimeout(300ms);
        platform().setDelay(P, "/class/student/team/bonuspointlist.htm", delay);
        // Cuts off the request number, which differs from run to run and so can't stand in the
        // table.
        QCOMPARE(result(&ClassDataApi::get_team_compete_result,
                        [this] { mMgr->classes()->get_team_compete("101", "1", "1", "2024-03-06"); })
                     .mid(0, 2),
                 expected);
        QCOMPARE(mMgr->classes()->team_compete_results().size(), kept);
    }

    // The third value separates the cases: -1 when the upload failed, 0 when it succeeded but the
    // answer had no id. A real id is positive.
    void uploadFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QList<QVariant>>("expected");
        QTest::newRow("time-out") << QByteArray() << -1 << QList<QVariant>{2, "网络超时", -1};
        QTest::newRow("empty") << QByteArray("") << 0 << QList<QVariant>{1, "网络连接失败", -1};
        QTest::newRow("failure") << QByteArray(R"({"code":8,"msg":"重复"})") << 0
                                 << QList<QVariant>{8, "重复", -1};
        QTest::newRow("no task id") << QByteArray(R"({"code":0,"datas":{}})") << 0
                                    << QList<QVariant>{0, "", 0};
    }
    void uploadFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, delay);
        QFETCH(QList<QVariant>, expected);
        if (!body.isNull())
            platform().setBody(P, "/class/student/match/save.htm", body);
        if (delay < 0)
            mMgr->setReplyTimeout(300ms);
        platform().setDelay(P, "/class/student/match/save.htm", delay);
        QCOMPARE(result(&ClassDataApi::upload_team_compete_scores_result,
                        [this] {
                            mMgr->classes()->upload_team_compete_scores("101", "1", "语文", "2024-03-05", "9",
                                                                        {});
                        }),
                 expected);
    }

private:
    // The platform answers the team list with teams 301, 302, ... as many as asked.
    void fakeTeams(int count)
    {
        // fakeTeams(2) answers with 301 and 302, and fakeTeams(0) with an empty list. The ids
        // match the first blocks of the charts above. Call it before fetchTeams(): it changes only
        // what the platform will answer, not what the client has stored.
        QJsonArray teams;
        for (int i = 0; i < count; ++i)
            teams.append(QJsonObject{{"id", 301 + i}, {"name", QStringLiteral("组%1").arg(i)}});
        platform().setBody(P, "/class/student/team.htm",
                           FakePlatform::Reply::code(0, QString(), {{"datas", teams}}).body);
    }
};

// Starts the cases under a QApplication, which the login windows need as they are widgets. The
// .moc include below is needed because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestPlatMgrTeams)
#include "tst_classdataapi_teams.moc"
