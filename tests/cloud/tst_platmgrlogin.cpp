// Login and session against the fake platform: the login request and what follows it, failed
// logins, the heartbeat, the logout, the QR-key login and acting for another teacher.
#include "shell/pcclass.h"
#include "cloudtest.h"

#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/qrloginapi.h"
#include "cloud/teacherinfo.h"
#include "foundation/aes.h"
#include "foundation/datadir.h"
#include "foundation/settings.h"
#include "foundation/walltimer.h"
#include "testwaits.h"

#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

class TestPlatMgrLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loginRequest_data();
    void loginRequest();
    void loginFollowUps();
    void appMenuGroupId_data();
    void appMenuGroupId();
    void failedLogin_data();
    void failedLogin();
    void loginTimeOutKeepsSession();
    void heartbeat();
    void heartbeatFailures_data();
    void heartbeatFailures();
    void logout();
    void qrKeyLogin();
    void qrKeyFailures_data();
    void qrKeyFailures();
    void agentChoice();
    void settingsAskTheLoggedInTeacher();

private:
    // The session's timers sit on the client, the lesson timers on its timetable family.
    QTimer *timer(const char *name) const
    {
        if (auto *t = mMgr->findChild<QTimer *>(QLatin1String(name)))
            return t;
        return mMgr->timetable()->findChild<QTimer *>(QLatin1String(name));
    }
    // The lesson timers end by the wall clock.
    WallTimer *wall(const char *name) const
    {
        return mMgr->timetable()->findChild<WallTimer *>(QLatin1String(name));
    }

    std::unique_ptr<CloudTest> mCloud;
    std::unique_ptr<PlatMgr> mMgr;
};

void TestPlatMgrLogin::initTestCase()
{
    mCloud = std::make_unique<CloudTest>();
    PlatMgr::setLoginWindowFactory([] {
        auto *w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
}

void TestPlatMgrLogin::init()
{
    mCloud->platform.clearFaults();
    mCloud->platform.clearRequests();
    mMgr = CloudTest::newClient();
}

void TestPlatMgrLogin::cleanup()
{
    mMgr.reset();
    // Requests already on their way still reach the fake; let them land before the next test.
    QTest::qWait(50);
    PcClass(*Settings::instance()).clear();
    for (QWidget *w : QApplication::topLevelWidgets())
        delete w;
}

void TestPlatMgrLogin::loginRequest_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QByteArray>("queryTail");
    QTest::newRow("no class") << QStringLiteral("wangli") << QStringLiteral("123456") << QString()
                              << QByteArray("&needAuthorizer=1");
    QTest::newRow("class 0") << QStringLiteral("wangli") << QStringLiteral("123456") << QStringLiteral("0")
                             << QByteArray("&needAuthorizer=1");
    QTest::newRow("class 57") << QStringLiteral("wangli") << QStringLiteral("123456") << QStringLiteral("57")
                              << QByteArray("&clientType=1&groupId=57&needAuthorizer=1");
    QTest::newRow("quotes backslash newline")
        << QStringLiteral("li \"xiao\"") << QStringLiteral("p\"w\\d\nx&y=1") << QString()
        << QByteArray("&needAuthorizer=1");
    QTest::newRow("chinese") << QStringLiteral("王老师") << QStringLiteral("密码\t1") << QStringLiteral("101")
                             << QByteArray("&clientType=1&groupId=101&needAuthorizer=1");
}

void TestPlatMgrLogin::loginRequest()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, classId);
    QFETCH(QByteArray, queryTail);
    mCloud->platform.addAccount(user, password,
                                FakePlatform::fixtureObject(QStringLiteral("teacher_wangli.json")));
    PcClass(*Settings::instance()).set(QStringLiteral("班"), classId, PcClass::AtThePc);

    bool loggedIn = false;
    QStringList logged;
    {
        LogCapture log;
        loggedIn = CloudTest::login(*mMgr, user, password);
        logged = log.lines();
    }
    QVERIFY(loggedIn);

    const FakePlatform::Request r =
        mCloud->platform.last(FakePlatform::Platform, QStringLiteral("/authen.htm"));
    QCOMPARE(r.method, QByteArray("GET"));
    const QString userex = r.query.value(QStringLiteral("userex"));
    QVERIFY(r.rawQuery.startsWith("userex=" + userex.toLatin1() + "&"));
    QVERIFY(r.rawQuery.endsWith(queryTail));
    QCOMPARE(r.rawQuery.size(), 7 + userex.size() + queryTail.size());
    // Upper-case hex that decrypts to the account in the platform's field order.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(userex).hasMatch());
    const QString account = aesDecrypt(userex);
    QCOMPARE(account,
             QStringLiteral("{\"userName\":%1,\"pwd\":%2}")
                 .arg(QString::fromUtf8(QJsonDocument(QJsonArray{user}).toJson(QJsonDocument::Compact))
                          .mid(1)
                          .chopped(1),
                      QString::fromUtf8(QJsonDocument(QJsonArray{password}).toJson(QJsonDocument::Compact))
                          .mid(1)
                          .chopped(1)));
    const QJsonObject parsed = QJsonDocument::fromJson(account.toUtf8()).object();
    QCOMPARE(parsed.value(QLatin1String("userName")).toString(), user);
    QCOMPARE(parsed.value(QLatin1String("pwd")).toString(), password);

    // Neither the password nor the encrypted account reaches the log.
    for (const QString &line : qAsConst(logged)) {
        QVERIFY2(!line.contains(password), qPrintable(line));
        QVERIFY2(!line.contains(userex), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("authen.htm")), qPrintable(line));
    }
}

void TestPlatMgrLogin::loginFollowUps()
{
    QFile::remove(DataDir::instance()->path + QStringLiteral("/alias.txt"));
    QSignalSpy menu(mMgr.get(), &PlatMgr::get_app_menu_result);
    QVERIFY(CloudTest::login(*mMgr));
    QVERIFY(mMgr->loggedIn());
    QCOMPARE(mMgr->login_user_id(), 1001);
    QCOMPARE(mMgr->teacherUserId(), 1001);
    QCOMPARE(mMgr->teacherSid(), 2001);
    QCOMPARE(mMgr->teacherInfo().realName, QStringLiteral("王丽"));
    QVERIFY(timer("keepSessionTimer")->isActive());
    QCOMPARE(timer("keepSessionTimer")->interval(), 300000);
    QVERIFY(wall("useTimeTimer")->isActive());
    QCOMPARE(wall("useTimeTimer")->interval(), 3000 * 1000);

    // The term range and, once per process, the app menu of the first class follow.
    QTRY_COMPARE(mMgr->termBegin(), QStringLiteral("2024-09-01"));
    QCOMPARE(mMgr->termEnd(), QStringLiteral("2025-07-10"));
    QTRY_COMPARE(menu.count(), 1);
    QCOMPARE(menu.first().at(0).toInt(), 0);
    const QString alias = menu.first().at(1).toString();
    QCOMPARE(alias, DataDir::instance()->path + QStringLiteral("/alias.txt"));
    QFile file(alias);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), FakePlatform::fixture(QStringLiteral("appmenu.json")));
    const FakePlatform::Request m =
        mCloud->platform.last(FakePlatform::CmdClient, QStringLiteral("/app/menu.htm"));
    QCOMPARE(m.query.value(QStringLiteral("groupId")), QStringLiteral("101"));
    QCOMPARE(mCloud->platform.count(FakePlatform::Platform, QStringLiteral("/school/term/date/range.htm")),
             1);
    // The term range went out with the new session.
    QVERIFY(!mCloud->platform.last(FakePlatform::Platform, QStringLiteral("/school/term/date/range.htm"))
                 .cookies.isEmpty());

    QVERIFY(CloudTest::login(*mMgr));
    QTRY_COMPARE(
        mCloud->platform.count(FakePlatform::Platform, QStringLiteral("/school/term/date/range.htm")), 2);
    QTest::qWait(100);
    QCOMPARE(mCloud->platform.count(FakePlatform::CmdClient, QStringLiteral("/app/menu.htm")), 1);
}

void TestPlatMgrLogin::appMenuGroupId_data()
{
    QTest::addColumn<QString>("groupIds");
    QTest::addColumn<QString>("menuGroupId");
    QTest::newRow("12,,34") << QStringLiteral("12,,34") << QStringLiteral("12");
    QTest::newRow("empty") << QString() << QStringLiteral("0");
    QTest::newRow("text") << QStringLiteral("x,5") << QStringLiteral("0");
}

void TestPlatMgrLogin::appMenuGroupId()
{
    QFETCH(QString, groupIds);
    QFETCH(QString, menuGroupId);
    QJsonObject teacher = FakePlatform::fixtureObject(QStringLiteral("teacher_wangli.json"));
    teacher.insert(QStringLiteral("groupIds"), groupIds);
    mCloud->platform.addAccount(QStringLiteral("menu"), QStringLiteral("pw"), teacher);
    QVERIFY(CloudTest::login(*mMgr, QStringLiteral("menu"), QStringLiteral("pw")));
    QTRY_COMPARE(mCloud->platform.count(FakePlatform::CmdClient, QStringLiteral("/app/menu.htm")), 1);
    QCOMPARE(mCloud->platform.last(FakePlatform::CmdClient, QStringLiteral("/app/menu.htm"))
                 .query.value(QStringLiteral("groupId")),
             menuGroupId);
}

void TestPlatMgrLogin::failedLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    QTest::newRow("wrong password") << QStringLiteral("nope") << QByteArray() << 1001
                                    << QStringLiteral("用户名或密码错误");
    QTest::newRow("empty body") << QStringLiteral("123456") << QByteArray("") << 1
                                << QStringLiteral("网络连接失败");
    QTest::newRow("HTML") << QStringLiteral("123456") << QByteArray("<html></html>") << 1
                          << QStringLiteral("数据格式错误");
    QTest::newRow("code text") << QStringLiteral("123456") << QByteArray(R"({"code":"err"})") << -1
                               << QString();
    // The login runs no session check: -2 is just a failure.
    QTest::newRow("-2") << QStringLiteral("123456") << QByteArray(R"({"code":-2,"msg":"x"})") << -2
                        << QStringLiteral("x");
}

void TestPlatMgrLogin::failedLogin()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, msg);
    QVERIFY(CloudTest::login(*mMgr));
    if (!body.isNull())
        mCloud->platform.setBody(FakePlatform::Platform, QStringLiteral("/authen.htm"), body);

    QSignalSpy result(mMgr.get(), &PlatMgr::login_result);
    QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
    mMgr->login(QString::fromLatin1(FakePlatform::kTeacher), password);
    QVERIFY(result.wait(kSignalWaitMs));
    QCOMPARE(result.first().at(0).toInt(), code);
    QCOMPARE(result.first().at(1).toString(), msg);
    QVERIFY(!mMgr->loggedIn());
    QCOMPARE(mMgr->login_user_id(), -1);
    // The previous session's heartbeat and use-time tip stop with it.
    QVERIFY(!timer("keepSessionTimer")->isActive());
    QVERIFY(!wall("useTimeTimer")->isActive());
    QCOMPARE(invalid.count(), 0);
}

void TestPlatMgrLogin::loginTimeOutKeepsSession()
{
    QVERIFY(CloudTest::login(*mMgr));
    mCloud->platform.setDelay(FakePlatform::Platform, QStringLiteral("/authen.htm"), -1);
    mMgr->setReplyTimeout(300ms);
    QSignalSpy result(mMgr.get(), &PlatMgr::login_result);
    mMgr->login(QString::fromLatin1(FakePlatform::kTeacher), QString::fromLatin1(FakePlatform::kPassword));
    QVERIFY(result.wait(kSignalWaitMs));
    QCOMPARE(result.first(), QList<QVariant>({2, QStringLiteral("网络超时")}));
    QVERIFY(mMgr->loggedIn());
    QVERIFY(timer("keepSessionTimer")->isActive());
}

void TestPlatMgrLogin::heartbeat()
{
    mMgr->setKeepSessionInterval(150);
    QVERIFY(CloudTest::login(*mMgr));
    QSignalSpy beat(mMgr.get(), &PlatMgr::heartbeat_result);
    QTRY_VERIFY(beat.count() >= 3);
    for (const QList<QVariant> &b : qAsConst(beat))
        QCOMPARE(b, QList<QVariant>({0, QStringLiteral("ok")}));
    QVERIFY(mCloud->platform.count(FakePlatform::Platform, QStringLiteral("/session.htm")) >= 3);
    QVERIFY(!mCloud->platform.last(FakePlatform::Platform, QStringLiteral("/session.htm")).cookies.isEmpty());

    // No heartbeat once logged out. Counted where it is sent: one that went out just before the
    // logout may still reach the platform afterwards.
    LogCapture log;
    mMgr->logout();
    QTest::qWait(400);
    const QStringList sent = log.lines().filter(QRegularExpression(QStringLiteral("^heart beat: ")));
    QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char('\n'))));
}

void TestPlatMgrLogin::heartbeatFailures_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<QVariant>>("result");
    QTest::addColumn<bool>("sessionInvalid");
    QTest::newRow("time-out: logged only") << -1 << QByteArray() << QList<QVariant>() << false;
    QTest::newRow("empty") << 0 << QByteArray("") << QList<QVariant>({1, QStringLiteral("网络连接失败")})
                           << false;
    QTest::newRow("not JSON") << 0 << QByteArray("<html/>")
                              << QList<QVariant>({-1, QStringLiteral("数据错误")}) << false;
    QTest::newRow("failure code") << 0 << QByteArray(R"({"code":5,"msg":"m"})")
                                  << QList<QVariant>({5, QStringLiteral("m")}) << false;
    QTest::newRow("-2") << 0 << QByteArray(R"({"code":-2})") << QList<QVariant>() << true;
}

void TestPlatMgrLogin::heartbeatFailures()
{
    QFETCH(int, delay);
    QFETCH(QByteArray, body);
    QFETCH(QList<QVariant>, result);
    QFETCH(bool, sessionInvalid);
    QVERIFY(CloudTest::login(*mMgr));
    mCloud->platform.setDelay(FakePlatform::Platform, QStringLiteral("/session.htm"), delay);
    if (delay < 0)
        mMgr->setReplyTimeout(300ms);
    if (!body.isNull())
        mCloud->platform.setBody(FakePlatform::Platform, QStringLiteral("/session.htm"), body);
    QSignalSpy beat(mMgr.get(), &PlatMgr::heartbeat_result);
    QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
    LogCapture log;
    mMgr->heartbeat();
    if (result.isEmpty()) {
        // A time-out is only logged; an invalid session goes through the session handling.
        if (sessionInvalid)
            QVERIFY(invalid.wait(kSignalWaitMs));
        else
            QTRY_COMPARE(log.count(QStringLiteral("heartbeat timeout")), 1);
        QTest::qWait(50);
        QCOMPARE(beat.count(), 0);
    } else {
        QVERIFY(beat.wait(kSignalWaitMs));
        QCOMPARE(beat.first(), result);
    }
    QCOMPARE(invalid.count(), sessionInvalid ? 1 : 0);
    QCOMPARE(mMgr->loggedIn(), !sessionInvalid);
}

void TestPlatMgrLogin::logout()
{
    QVERIFY(CloudTest::login(*mMgr));
    QTRY_VERIFY(!mMgr->termBegin().isEmpty());
    QSignalSpy loggedOut(mMgr.get(), &PlatMgr::logout_platform);
    mMgr->logout();
    QCOMPARE(loggedOut.count(), 1);
    QVERIFY(!mMgr->loggedIn());
    QCOMPARE(mMgr->login_user_id(), -1);
    QVERIFY(!timer("keepSessionTimer")->isActive());
    QVERIFY(!wall("useTimeTimer")->isActive());
    QCOMPARE(mMgr->timetable()->current_lesson(), -1);
    // The teacher's ids are kept until the next login.
    QCOMPARE(mMgr->teacherSid(), 2001);
    QCOMPARE(mMgr->teacherUserId(), 1001);
    QCOMPARE(mMgr->termBegin(), QStringLiteral("2024-09-01"));
}

void TestPlatMgrLogin::qrKeyLogin()
{
    PcClass(*Settings::instance()).set(QStringLiteral("班"), QStringLiteral("101"), PcClass::AtThePc);
    QSignalSpy created(mMgr->qrLogin(), &QrLoginApi::create_key_result);
    mMgr->qrLogin()->create_key();
    QVERIFY(created.wait(kSignalWaitMs));
    QCOMPARE(created.first().at(0).toInt(), 0);
    const QString key = created.first().at(1).toString();
    QVERIFY(!key.isEmpty());

    QVERIFY(mMgr->qrLogin()->qrcodeImagePath().isEmpty());
    QSignalSpy qrcode(mMgr->qrLogin(), &QrLoginApi::get_qrcode_result);
    mMgr->qrLogin()->get_qrcode(key);
    QVERIFY(qrcode.wait(kSignalWaitMs));
    QCOMPARE(qrcode.first(), QList<QVariant>({0, QString()}));
    const QString picture = mMgr->qrLogin()->qrcodeImagePath();
    QCOMPARE(QImageReader(picture).size(), QSize(116, 116));
    QCOMPARE(QFile::permissions(picture) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    QSignalSpy scan(mMgr->qrLogin(), &QrLoginApi::scan_key_result);
    QSignalSpy login(mMgr.get(), &PlatMgr::login_result);
    mMgr->qrLogin()->scan_key(key);
    QVERIFY(scan.wait(kSignalWaitMs));
    QCOMPARE(scan.first().at(0).toInt(), 0);
    QCOMPARE(login.count(), 0);
    QVERIFY(!mMgr->loggedIn());
    const FakePlatform::Request poll =
        mCloud->platform.last(FakePlatform::Cmd, QStringLiteral("/scankey.htm"));
    QCOMPARE(poll.rawQuery, QByteArray("key=" + key.toLatin1() + "&type=pc&groupId=101"));

    // The phone app scans: the next poll logs this computer in.
    mCloud->platform.scanKey(key);
    QStringList order;
    connect(mMgr->qrLogin(), &QrLoginApi::scan_key_result, this,
            [&](int code) { order << QStringLiteral("scan %1").arg(code); });
    connect(mMgr.get(), &PlatMgr::login_result, this,
            [&](int code) { order << QStringLiteral("login %1").arg(code); });
    mMgr->qrLogin()->scan_key(key);
    QTRY_COMPARE(order, QStringList({QStringLiteral("scan 1"), QStringLiteral("login 0")}));
    QVERIFY(mMgr->loggedIn());
    QCOMPARE(mMgr->login_user_id(), 1001);
    QVERIFY(timer("keepSessionTimer")->isActive());
    QCOMPARE(mMgr->cookies_for_url(QUrl(mCloud->platform.baseUrl())).size(), 1);

    // A picture that cannot be fetched keeps the one fetched before.
    mMgr->qrLogin()->get_qrcode(QStringLiteral("unknown"));
    QVERIFY(qrcode.wait(kSignalWaitMs));
    QCOMPARE(qrcode.last(), QList<QVariant>({1, QStringLiteral("下载二维码失败")}));
    QCOMPARE(mMgr->qrLogin()->qrcodeImagePath(), picture);
}

void TestPlatMgrLogin::qrKeyFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    // An empty scan reply must not read as code 1, "scanned".
    QTest::newRow("scan: empty") << QStringLiteral("/scankey.htm") << 0 << QByteArray("") << -1
                                 << QStringLiteral("网络连接失败");
    QTest::newRow("scan: not JSON") << QStringLiteral("/scankey.htm") << 0 << QByteArray("<html/>") << -1
                                    << QStringLiteral("数据错误");
    QTest::newRow("scan: time-out") << QStringLiteral("/scankey.htm") << -1 << QByteArray() << 2
                                    << QStringLiteral("网络超时");
    QTest::newRow("scan: expired key")
        << QStringLiteral("/scankey.htm") << 0 << QByteArray() << 1003 << QStringLiteral("二维码已失效");
    QTest::newRow("scan: -2 passed on")
        << QStringLiteral("/scankey.htm") << 0 << QByteArray(R"({"code":-2})") << -2 << QString();
    QTest::newRow("create: empty") << QStringLiteral("/createkey.htm") << 0 << QByteArray("") << 1
                                   << QStringLiteral("网络连接失败");
    QTest::newRow("create: not JSON")
        << QStringLiteral("/createkey.htm") << 0 << QByteArray("oops") << -1 << QStringLiteral("数据错误");
    QTest::newRow("create: failure") << QStringLiteral("/createkey.htm") << 0
                                     << QByteArray(R"({"code":9,"msg":"m"})") << 9 << QStringLiteral("m");
    QTest::newRow("qrcode: time-out")
        << QStringLiteral("/getqrcode.htm") << -1 << QByteArray() << 2 << QStringLiteral("网络超时");
}

void TestPlatMgrLogin::qrKeyFailures()
{
    QFETCH(QString, path);
    QFETCH(int, delay);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, msg);
    mCloud->platform.setDelay(FakePlatform::Cmd, path, delay);
    if (delay < 0)
        mMgr->setReplyTimeout(300ms);
    if (!body.isNull())
        mCloud->platform.setBody(FakePlatform::Cmd, path, body);
    QSignalSpy login(mMgr.get(), &PlatMgr::login_result);
    QList<QVariant> result;
    if (path == QLatin1String("/scankey.htm")) {
        QSignalSpy spy(mMgr->qrLogin(), &QrLoginApi::scan_key_result);
        mMgr->qrLogin()->scan_key(QStringLiteral("nokey"));
        QVERIFY(spy.wait(kSignalWaitMs));
        result = spy.first();
    } else if (path == QLatin1String("/createkey.htm")) {
        QSignalSpy spy(mMgr->qrLogin(), &QrLoginApi::create_key_result);
        mMgr->qrLogin()->create_key();
        QVERIFY(spy.wait(kSignalWaitMs));
        result = spy.first();
    } else {
        QSignalSpy spy(mMgr->qrLogin(), &QrLoginApi::get_qrcode_result);
        mMgr->qrLogin()->get_qrcode(QStringLiteral("k"));
        QVERIFY(spy.wait(kSignalWaitMs));
        result = spy.first();
    }
    QCOMPARE(result, QList<QVariant>({code, msg}));
    QCOMPARE(login.count(), 0);
    QVERIFY(!mMgr->loggedIn());
}

void TestPlatMgrLogin::agentChoice()
{
    QVERIFY(CloudTest::login(*mMgr));
    QVERIFY(!mMgr->agentLogin());
    QSignalSpy agent(mMgr.get(), &PlatMgr::agent_login);
    mMgr->set_agent_login(true);
    QCOMPARE(agent.count(), 1);
    QCOMPARE(agent.first().at(0).toBool(), true);

    const Authorizer other = mMgr->teacherInfo().authorizers.value(0);
    QCOMPARE(other.userId, 1002);
    mMgr->choose_authorizer(other.userId);
    QCOMPARE(mMgr->teacherUserId(), 1002);
    QTRY_COMPARE(mCloud->platform.count(FakePlatform::Platform, QStringLiteral("/choose/authorizer.htm")), 1);
    QCOMPARE(mCloud->platform.last(FakePlatform::Platform, QStringLiteral("/choose/authorizer.htm"))
                 .query.value(QStringLiteral("authorizerUserId")),
             QStringLiteral("1002"));

    QSignalSpy teacherId(mMgr.get(), &PlatMgr::get_teacher_id_result);
    mMgr->get_teacher_id();
    QVERIFY(teacherId.wait(kSignalWaitMs));
    QCOMPARE(teacherId.first(), QList<QVariant>({0, QString()}));
    const FakePlatform::Request r =
        mCloud->platform.last(FakePlatform::Platform, QStringLiteral("/staff/info.htm"));
    QCOMPARE(r.rawQuery, QByteArray("type=2&terUserId=1002"));
    QCOMPARE(mMgr->teacherSid(), 2002);
    // The logged-in teacher stays who logged in.
    QCOMPARE(mMgr->login_user_id(), 1001);

    // The flag is kept for the settings panel's class button, and a logout ends it.
    QVERIFY(mMgr->agentLogin());
    mMgr->logout();
    QVERIFY(!mMgr->agentLogin());
}

void TestPlatMgrLogin::settingsAskTheLoggedInTeacher()
{
    // Per-teacher settings are written only while someone is logged in; the cloud client tells
    // Settings who that is, through the hook that start-up sets.
    PlatMgr *platMgr = PlatMgr::instance();
    Settings::setLoginUserIdProvider([platMgr] { return platMgr->login_user_id(); });
    Settings::instance()->setLevelAndSubject(QStringLiteral("小学"), QStringLiteral("语文"));
    QCOMPARE(Settings::instance()->level(), QString());
    QVERIFY(CloudTest::login(*platMgr));
    Settings::instance()->setLevelAndSubject(QStringLiteral("小学"), QStringLiteral("语文"));
    QCOMPARE(Settings::instance()->level(), QStringLiteral("小学"));
    platMgr->logout();
    QCOMPARE(Settings::instance()->level(), QString());
    Settings::setLoginUserIdProvider(nullptr);
}

QTEST_MAIN(TestPlatMgrLogin)
#include "tst_platmgrlogin.moc"
