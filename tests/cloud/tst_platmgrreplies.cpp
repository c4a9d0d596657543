// The reply convention every request shares, the session check, the three bases and the
// network manager's life, against a fake platform on loopback.
#include "cloudtest.h"

#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/badgeres.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/qrloginapi.h"
#include "foundation/appdir.h"
#include "foundation/serverconfig.h"
#include "testwaits.h"

#include <QJsonObject>
#include <QNetworkCookie>
#include <QPointer>
#include <QTcpServer>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

class TestPlatMgrReplies : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void replyConvention_data();
    void replyConvention();
    void lateReplyIsNeverRead();
    void refusedConnection();
    void sessionInvalidOnCheckingRequest();
    void oneLoginWindowForManyInvalidReplies();
    void sessionInvalidWithoutLoginWindow();
    void sessionInvalidOfAnEndedSession_data();
    void sessionInvalidOfAnEndedSession();
    void bases_data();
    void bases();
    void noPlatformConfigured();
    void logoutDropsCookies();
    void valuesArePercentEncoded();
    void redirects();

private:
    void installLoginWindows();
    // Sends the request of `which` and returns its result (code, msg), or nothing within `ms`.
    QList<QVariant> run(const QString &which, int ms = 3000);

    std::unique_ptr<CloudTest> mCloud;
    std::unique_ptr<PlatMgr> mMgr;
    QList<QPointer<QWidget>> mWindows;
};

void TestPlatMgrReplies::initTestCase()
{
    mCloud = std::make_unique<CloudTest>();
    installLoginWindows();
}

void TestPlatMgrReplies::installLoginWindows()
{
    recordLoginWindows(mWindows);
}

void TestPlatMgrReplies::init()
{
    mCloud->platform.clearFaults();
    mCloud->platform.clearRequests();
    mMgr = CloudTest::newClient();
}

void TestPlatMgrReplies::cleanup()
{
    mMgr.reset();
    // Requests already on their way still reach the fake; let them land before the next test.
    QTest::qWait(50);
    deleteLoginWindows(mWindows);
}

QList<QVariant> TestPlatMgrReplies::run(const QString &which, int ms)
{
    if (which == QLatin1String("teacher id")) {
        QSignalSpy spy(mMgr.get(), &PlatMgr::get_teacher_id_result);
        mMgr->get_teacher_id();
        return spy.wait(ms) ? spy.first() : QList<QVariant>();
    }
    QSignalSpy spy(mMgr->timetable(), &LessonApi::get_class_timetable_result);
    mMgr->timetable()->get_class_timetable(QStringLiteral("101"), QStringLiteral("2024-03-05"));
    return spy.wait(ms) ? spy.first() : QList<QVariant>();
}

void TestPlatMgrReplies::replyConvention_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");

    struct Row
    {
        const char *name;
        int delay;
        int status;
        QByteArray body;
        int code;
        QString msg;
    };
    const QList<Row> rows = {
        {"time-out", -1, 200, QByteArray(), 2, QStringLiteral("网络超时")},
        {"empty body", 0, 200, QByteArray(""), 1, QStringLiteral("网络连接失败")},
        {"HTML error page", 0, 500, QByteArray("<html><body>Internal error</body></html>"), 1,
         QStringLiteral("服务器错误(HTTP 500)")},
        {"cut-off JSON", 0, 200, QByteArray("{\"code\":0,\"msg\""), 1, QStringLiteral("数据格式错误")},
        {"code number", 0, 200, QByteArray(R"({"code":1001,"msg":"没有权限"})"), 1001,
         QStringLiteral("没有权限")},
        {"code 0 number", 0, 200, QByteArray(R"({"code":0})"), 0, QString()},
        {"code 0 text", 0, 200, QByteArray(R"({"code":"0"})"), 0, QString()},
        {"code 7 text", 0, 200, QByteArray(R"({"code":"7","msg":"忙"})"), 7, QStringLiteral("忙")},
        {"code not a number", 0, 200, QByteArray(R"({"code":"ok","msg":"m"})"), -1, QStringLiteral("m")},
        {"code fraction", 0, 200, QByteArray(R"({"code":0.5})"), -1, QString()},
        {"code missing", 0, 200, QByteArray(R"({"msg":"no code"})"), -1, QStringLiteral("no code")},
        {"code null", 0, 200, QByteArray(R"({"code":null})"), -1, QString()},
        {"array body", 0, 200, QByteArray("[1,2]"), -1, QString()},
    };
    for (const char *request : {"teacher id", "timetable"}) {
        for (const Row &r : rows) {
            QTest::addRow("%s: %s", request, r.name)
                << QString::fromLatin1(request) << r.delay << r.status << r.body << r.code << r.msg;
        }
    }
    // A request that does not check the session passes -2 on.
    QTest::newRow("teacher id: -2 passed on")
        << QStringLiteral("teacher id") << 0 << 200 << QByteArray(R"({"code":-2,"msg":"登录已失效"})") << -2
        << QStringLiteral("登录已失效");
}

void TestPlatMgrReplies::replyConvention()
{
    QFETCH(QString, request);
    QFETCH(int, delay);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, msg);

    const FakePlatform::Base base =
        request == QLatin1String("teacher id") ? FakePlatform::Platform : FakePlatform::CmdClient;
    const QString path = request == QLatin1String("teacher id") ? QStringLiteral("/staff/info.htm")
                                                                : QStringLiteral("/timetable/class.htm");
    mCloud->platform.setDelay(base, path, delay);
    if (delay < 0)
        mMgr->setReplyTimeout(300ms);
    mCloud->platform.setStatus(base, path, status);
    if (!body.isNull())
        mCloud->platform.setBody(base, path, body);

    QSignalSpy loggedOut(mMgr.get(), &PlatMgr::logout_platform);
    const QList<QVariant> result = run(request);
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.at(0).toInt(), code);
    QCOMPARE(result.at(1).toString(), msg);
    QCOMPARE(loggedOut.count(), 0);
    QVERIFY(mWindows.isEmpty());
}

void TestPlatMgrReplies::lateReplyIsNeverRead()
{
    mCloud->platform.setDelay(FakePlatform::Platform, QStringLiteral("/staff/info.htm"), 600);
    mMgr->setReplyTimeout(300ms);
    mCloud->platform.setBody(FakePlatform::Platform, QStringLiteral("/staff/info.htm"),
                             R"({"code":0,"datas":{"sid":5}})");
    QSignalSpy spy(mMgr.get(), &PlatMgr::get_teacher_id_result);
    mMgr->get_teacher_id();
    QVERIFY(spy.wait(kSignalWaitMs));
    QTest::qWait(600);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 2);
    QCOMPARE(mMgr->teacherSid(), -1);
}

void TestPlatMgrReplies::refusedConnection()
{
    // A port that was free a moment ago: nobody listens there.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    mCloud->env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"),
                          QStringLiteral("http://127.0.0.1:%1/edu/quindo/client").arg(port));
    mMgr = std::make_unique<PlatMgr>();
    const QList<QVariant> result = run(QStringLiteral("teacher id"));
    mCloud->env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"),
                          mCloud->platform.baseUrl());
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.at(0).toInt(), 1);
    QCOMPARE(result.at(1).toString(), QStringLiteral("网络连接失败"));
}

void TestPlatMgrReplies::sessionInvalidOnCheckingRequest()
{
    QVERIFY(CloudTest::login(*mMgr));
    QStringList order;
    connect(mMgr.get(), &PlatMgr::logout_platform, this, [&] { order << QStringLiteral("logout"); });
    // The login window is the shell's answer to session_invalid, one listener among others.
    connect(mMgr.get(), &PlatMgr::session_invalid, this, [&] { order << QStringLiteral("session_invalid"); });
    mCloud->platform.setSessionInvalid(FakePlatform::CmdClient, QStringLiteral("/timetable/class.htm"));

    QSignalSpy result(mMgr->timetable(), &LessonApi::get_class_timetable_result);
    mMgr->timetable()->get_class_timetable(QStringLiteral("101"), QStringLiteral("2024-03-05"));
    QTRY_COMPARE(order, QStringList({QStringLiteral("logout"), QStringLiteral("session_invalid")}));
    QTest::qWait(100);
    QCOMPARE(result.count(), 0);
    QVERIFY(!mMgr->loggedIn());
    QCOMPARE(mMgr->login_user_id(), -1);
    QCOMPARE(mWindows.size(), 1);
    QVERIFY(mWindows.first()->isVisible());
    QVERIFY(mWindows.first()->windowFlags() & Qt::WindowStaysOnTopHint);
    QTRY_COMPARE(mCloud->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1);
}

void TestPlatMgrReplies::oneLoginWindowForManyInvalidReplies()
{
    QVERIFY(CloudTest::login(*mMgr));
    // The login's own term range request is done before the session ends.
    QTRY_VERIFY(!mMgr->termBegin().isEmpty());
    mCloud->platform.expireSessions();
    QSignalSpy loggedOut(mMgr.get(), &PlatMgr::logout_platform);
    QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
    QSignalSpy heartbeat(mMgr.get(), &PlatMgr::heartbeat_result);

    // Three checking replies in flight find the session gone.
    LogCapture log;
    mMgr->heartbeat();
    mMgr->heartbeat();
    mMgr->heartbeat();
    QTRY_COMPARE(log.count(QStringLiteral("session invalid")), 3);
    QCOMPARE(loggedOut.count(), 1);
    QCOMPARE(invalid.count(), 1);
    QCOMPARE(mWindows.size(), 1);
    QCOMPARE(heartbeat.count(), 0);

    // Once that window has closed, the next invalid reply opens a new one.
    mWindows.first()->close();
    QTRY_VERIFY(mWindows.first().isNull());
    mMgr->heartbeat();
    QTRY_COMPARE(invalid.count(), 2);
    QCOMPARE(mWindows.size(), 2);
    QCOMPARE(heartbeat.count(), 0);
}

void TestPlatMgrReplies::sessionInvalidWithoutLoginWindow()
{
    loginWindowsRecord() = nullptr;
    mMgr = CloudTest::newClient();
    SessionLogin::follow(*mMgr, [] { return nullptr; });
    mCloud->platform.setSessionInvalid(FakePlatform::CmdClient, QStringLiteral("/timetable/class.htm"));
    QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
    QTest::ignoreMessage(QtWarningMsg, "session invalid, but no login window to show");
    mMgr->timetable()->get_class_timetable(QStringLiteral("101"), QStringLiteral("2024-03-05"));
    QVERIFY(invalid.wait(kSignalWaitMs));
    QVERIFY(!mMgr->sessionLoginOpen());
    installLoginWindows();
}

void TestPlatMgrReplies::sessionInvalidOfAnEndedSession_data()
{
    QTest::addColumn<QString>("request");
    // The shared reply step, and the two replies that run the check themselves.
    QTest::newRow("timetable") << QStringLiteral("timetable");
    QTest::newRow("group list") << QStringLiteral("group list");
    QTest::newRow("badge issue") << QStringLiteral("badge issue");
}

// A request sent before a logout can come back with -2 after the next login: what ended is the
// session it carried. The new one must neither end with it nor open a login window, and the
// answer still comes back, a plain failure marked as an ended session's, to whoever waits for it.
void TestPlatMgrReplies::sessionInvalidOfAnEndedSession()
{
    QFETCH(QString, request);
    const bool timetable = request == QLatin1String("timetable");
    const bool groups = request == QLatin1String("group list");
    const FakePlatform::Base base = timetable ? FakePlatform::CmdClient : FakePlatform::Platform;
    const QString path = timetable ? QStringLiteral("/timetable/class.htm")
                         : groups  ? QStringLiteral("/group/list.htm")
                                   : QStringLiteral("/badge/issue.htm");
    std::unique_ptr<QSignalSpy> result;
    const auto send = [&] {
        if (timetable) {
            result = std::make_unique<QSignalSpy>(mMgr->timetable(), &LessonApi::get_class_timetable_result);
            mMgr->timetable()->get_class_timetable(QStringLiteral("101"), QStringLiteral("2024-03-05"));
        } else if (groups) {
            result = std::make_unique<QSignalSpy>(mMgr->classes(), &ClassDataApi::get_group_list_result);
            mMgr->classes()->get_group_list(9);
        } else {
            result = std::make_unique<QSignalSpy>(mMgr->badges(), &BadgeApi::badge_issue_result);
            mMgr->badges()->badge_issue(QStringLiteral("1"), Badge(), BadgeRes(), 0, 1, 1, QString());
        }
    };

    // Whether each answer, as its result went out, was marked as an ended session's.
    QList<bool> marks;
    const auto mark = [&] { marks.append(mMgr->answerOfEndedSession()); };
    connect(mMgr->timetable(), &LessonApi::get_class_timetable_result, this, mark);
    connect(mMgr->classes(), &ClassDataApi::get_group_list_result, this, mark);
    connect(mMgr->badges(), &BadgeApi::badge_issue_result, this, mark);

    QVERIFY(CloudTest::login(*mMgr));
    QTRY_VERIFY(!mMgr->termBegin().isEmpty());
    mCloud->platform.setSessionInvalid(base, path);
    mCloud->platform.setDelay(base, path, 1500);
    QSignalSpy loggedOut(mMgr.get(), &PlatMgr::logout_platform);
    QSignalSpy invalid(mMgr.get(), &PlatMgr::session_invalid);
    send();
    QTRY_COMPARE(mCloud->platform.count(base, path), 1);
    mMgr->logout();
    QVERIFY(CloudTest::login(*mMgr));

    // On a slow machine it may have come before the new login was through.
    QTRY_COMPARE_WITH_TIMEOUT(result->count(), 1, 20000);
    QTest::qWait(100);
    QCOMPARE(result->count(), 1);
    QCOMPARE(result->first().at(0).toInt(), -2);
    QCOMPARE(marks, QList<bool>{true});
    QVERIFY(!mMgr->answerOfEndedSession());
    QCOMPARE(loggedOut.count(), 1);
    QCOMPARE(invalid.count(), 0);
    QVERIFY(mWindows.isEmpty());
    QVERIFY(mMgr->loggedIn());
    QCOMPARE(mCloud->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1);

    // The answers of the session in use are not marked.
    mCloud->platform.clearFaults();
    send();
    QVERIFY(result->wait());
    QCOMPARE(marks, QList<bool>({true, false}));

    // The same -2 answering a request of the session in use still ends it, without a result.
    mCloud->platform.setSessionInvalid(base, path);
    send();
    QVERIFY(invalid.wait(kSignalWaitMs));
    QTest::qWait(100);
    QCOMPARE(result->count(), 0);
    QCOMPARE(loggedOut.count(), 2);
    QVERIFY(!mMgr->loggedIn());
    QCOMPARE(mWindows.size(), 1);
}

void TestPlatMgrReplies::bases_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("cmdClient");
    QTest::addColumn<QString>("cmd");
    QTest::newRow("no server.ini") << QString() << QString() << QString() << QString();
    QTest::newRow("school server") << QStringLiteral("https://school.example/edu/quindo/client")
                                   << QStringLiteral("https://school.example/edu/quindo/client")
                                   << QStringLiteral("https://school.example/edu/quindo/cmd/client")
                                   << QStringLiteral("https://school.example/edu/quindo/cmd");
    QTest::newRow("other path") << QStringLiteral("http://127.0.0.1:9/api")
                                << QStringLiteral("http://127.0.0.1:9/api")
                                << QStringLiteral("http://127.0.0.1:9/api")
                                << QStringLiteral("http://127.0.0.1:9/api");
    QTest::newRow("case differs") << QStringLiteral("http://h/Quindo/Client")
                                  << QStringLiteral("http://h/Quindo/Client")
                                  << QStringLiteral("http://h/Quindo/Client")
                                  << QStringLiteral("http://h/Quindo/Client");
}

void TestPlatMgrReplies::bases()
{
    QFETCH(QString, configured);
    QFETCH(QString, platform);
    QFETCH(QString, cmdClient);
    QFETCH(QString, cmd);
    // An application directory of its own, without a server.ini unless the row has a base.
    QTemporaryDir appDir;
    const QByteArray previous = qgetenv("ANSWER_APP_DIR");
    qputenv("ANSWER_APP_DIR", appDir.path().toUtf8());
    if (!configured.isEmpty()) {
        QSettings ini(appDir.filePath(QStringLiteral("server.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("url/base_url"), configured);
    }
    PlatMgr mgr;
    qputenv("ANSWER_APP_DIR", previous);
    QCOMPARE(mgr.baseUrl(), platform);
    QCOMPARE(mgr.cmdClientBaseUrl(), cmdClient);
    QCOMPARE(mgr.cmdBaseUrl(), cmd);
}

// Without server.ini there is no platform at all (none is built in): the login and the QR key
// fail at once saying so and where to set it, and nothing is asked of any address.
void TestPlatMgrReplies::noPlatformConfigured()
{
    QTemporaryDir appDir;
    const QByteArray previous = qgetenv("ANSWER_APP_DIR");
    qputenv("ANSWER_APP_DIR", appDir.path().toUtf8());
    PlatMgr mgr;
    qputenv("ANSWER_APP_DIR", previous);
    QVERIFY(!mgr.platformConfigured());
    QVERIFY(PlatMgr::noPlatformText().contains(QStringLiteral("server.ini")));
    QVERIFY(PlatMgr::noPlatformText().contains(QStringLiteral("url/base_url")));
    // The file is named with its folder, the program's own.
    QVERIFY(PlatMgr::noPlatformText().contains(ServerConfig::path()));
    mCloud->platform.clearRequests();

    QSignalSpy login(&mgr, &PlatMgr::login_result);
    mgr.login(QStringLiteral("wangli"), QStringLiteral("123456"));
    QVERIFY(login.count() == 1 || login.wait(kSignalWaitMs));
    QCOMPARE(login.first().at(1).toString(), PlatMgr::noPlatformText());
    QVERIFY(login.first().at(0).toInt() != 0);

    QSignalSpy key(mgr.qrLogin(), &QrLoginApi::create_key_result);
    mgr.qrLogin()->create_key();
    QVERIFY(key.count() == 1 || key.wait(kSignalWaitMs));
    QCOMPARE(key.first().at(1).toString(), PlatMgr::noPlatformText());
    QVERIFY(mCloud->platform.requests().isEmpty());
}

void TestPlatMgrReplies::logoutDropsCookies()
{
    QVERIFY(CloudTest::login(*mMgr));
    const QUrl base(mCloud->platform.baseUrl());
    QCOMPARE(mMgr->cookies_for_url(base).size(), 1);
    QSignalSpy heartbeat(mMgr.get(), &PlatMgr::heartbeat_result);
    mMgr->heartbeat();
    QVERIFY(heartbeat.wait(kSignalWaitMs));
    QCOMPARE(heartbeat.last().at(0).toInt(), 0);
    const QString session = mCloud->platform.last(FakePlatform::Platform, QStringLiteral("/session.htm"))
                                .cookies.value(QStringLiteral("JSESSIONID"));
    QVERIFY(!session.isEmpty());
    QVERIFY(mCloud->platform.sessionOpen(session));

    mMgr->logout();
    QVERIFY(mMgr->cookies_for_url(base).isEmpty());
    // The logout itself still goes out with the old session, which the platform then ends.
    QTRY_COMPARE(mCloud->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1);
    QCOMPARE(mCloud->platform.last(FakePlatform::Platform, QStringLiteral("/logout.htm"))
                 .cookies.value(QStringLiteral("JSESSIONID")),
             session);
    // Its own session, not every session: a client of an earlier test that ended its session
    // after a -2 sends its logout just before the test deletes the client, and on a loaded machine
    // that request is dropped with the client before it lands, leaving that session open.
    QTRY_VERIFY(!mCloud->platform.sessionOpen(session));

    QSignalSpy teacherId(mMgr.get(), &PlatMgr::get_teacher_id_result);
    mMgr->get_teacher_id();
    QVERIFY(teacherId.wait(kSignalWaitMs));
    QVERIFY(
        mCloud->platform.last(FakePlatform::Platform, QStringLiteral("/staff/info.htm")).cookies.isEmpty());
    // The old manager goes once its last reply is done.
    QTRY_COMPARE(mMgr->findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly).size(),
                 1);
}

void TestPlatMgrReplies::valuesArePercentEncoded()
{
    QSignalSpy spy(mMgr->timetable(), &LessonApi::get_class_timetable_result);
    const QString classId = QStringLiteral("1&x=2+3 %中");
    mMgr->timetable()->get_class_timetable(classId, QStringLiteral("2024-03-05"));
    QVERIFY(spy.wait(kSignalWaitMs));
    // The fake checked the signature over the body as sent.
    QCOMPARE(spy.first().at(0).toInt(), 0);
    const FakePlatform::Request r =
        mCloud->platform.last(FakePlatform::CmdClient, QStringLiteral("/timetable/class.htm"));
    QCOMPARE(r.form.value(QStringLiteral("classGroupId")), classId);
    QCOMPARE(r.form.value(QStringLiteral("date")), QStringLiteral("2024-03-05"));
    QCOMPARE(r.form.keys(),
             QStringList({QStringLiteral("classGroupId"), QStringLiteral("date"), QStringLiteral("sign")}));

    QSignalSpy qr(mMgr->qrLogin(), &QrLoginApi::get_qrcode_result);
    mMgr->qrLogin()->get_qrcode(QStringLiteral("a&b=c#d"));
    QVERIFY(qr.wait(kSignalWaitMs));
    QCOMPARE(mCloud->platform.last(FakePlatform::Cmd, QStringLiteral("/getqrcode.htm"))
                 .query.value(QStringLiteral("key")),
             QStringLiteral("a&b=c#d"));
}

void TestPlatMgrReplies::redirects()
{
    // One hop is followed.
    mCloud->platform.setRedirect(
        FakePlatform::Platform, QStringLiteral("/staff/info.htm"),
        mCloud->platform.url(FakePlatform::CmdClient, QStringLiteral("/staff/moved.htm")));
    mCloud->platform.route(
        FakePlatform::CmdClient, QStringLiteral("/staff/moved.htm"), [](const FakePlatform::Request &) {
            return FakePlatform::Reply::code(
                0, QString(), {{QStringLiteral("datas"), QJsonObject{{QStringLiteral("sid"), 77}}}});
        });
    QCOMPARE(run(QStringLiteral("teacher id")), QList<QVariant>({0, QString()}));
    QCOMPARE(mMgr->teacherSid(), 77);

    // A redirect loop ends as a failed request once five redirects have been followed. (Qt's
    // HTTP thread may have sent a few more requests by then, so only the bound is checked.)
    mCloud->platform.clearRequests();
    mCloud->platform.setRedirect(
        FakePlatform::Platform, QStringLiteral("/staff/info.htm"),
        mCloud->platform.url(FakePlatform::Platform, QStringLiteral("/staff/info.htm")));
    QCOMPARE(run(QStringLiteral("teacher id")), QList<QVariant>({1, QStringLiteral("网络连接失败")}));
    QTest::qWait(100);
    const int sent = mCloud->platform.count(FakePlatform::Platform, QStringLiteral("/staff/info.htm"));
    QVERIFY2(sent >= 6 && sent <= 12, qPrintable(QString::number(sent)));
}

QTEST_MAIN(TestPlatMgrReplies)
#include "tst_platmgrreplies.moc"
