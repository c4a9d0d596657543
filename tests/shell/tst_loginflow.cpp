// The login's flow without a window, against the fake platform through a services bundle of its
// own (a cloud client, settings, class and roster of the test's, none of the program's): a
// teacher's login and its class load, the refusals and the logout that follows them, a request
// failing in the middle of the load, the QR login polled to its confirmation, and an agent's login.
#include "shell/pcclass.h"
#include "logintest.h"
#include "ownservices.h"

#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "shell/loginflow.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>

Q_DECLARE_METATYPE(LoginFlow::Refusal)

namespace {

const char kAccount[] = "liuyang";
const char kPassword[] = "s3cret";

// What the flow told, and the session's ends, in the order they came.
class Told : public QObject
{
public:
    Told(LoginFlow &flow, PlatMgr &platform)
    {
        const auto note = [this](const QString &event) { return [this, event] { events << event; }; };
        connect(&flow, &LoginFlow::qr_fetching, this, note(QStringLiteral("qr fetching")));
        connect(&flow, &LoginFlow::qr_shown, this, [this](const QPixmap &picture) {
            events << (picture.isNull() ? QStringLiteral("qr shown, no picture")
                                        : QStringLiteral("qr shown"));
        });
        connect(&flow, &LoginFlow::qr_stopped, this, note(QStringLiteral("qr stopped")));
        connect(&flow, &LoginFlow::qr_confirmed, this, note(QStringLiteral("qr confirmed")));
        connect(&flow, &LoginFlow::login_refused, this, [this](const QString &msg, bool configured) {
            events << QStringLiteral("login refused: %1 %2").arg(msg).arg(int(configured));
        });
        connect(&flow, &LoginFlow::login_accepted, this, note(QStringLiteral("login accepted")));
        connect(&flow, &LoginFlow::refused, this,
                [this](LoginFlow::Refusal why) { events << QStringLiteral("refused %1").arg(int(why)); });
        connect(&flow, &LoginFlow::failed, this, [this](const QString &title, const QString &text) {
            events << QStringLiteral("failed: %1 %2").arg(title, text);
        });
        connect(&flow, &LoginFlow::loaded, this, note(QStringLiteral("loaded")));
        connect(&platform, &PlatMgr::logout_platform, this, note(QStringLiteral("logout")));
        connect(&platform, &PlatMgr::agent_login, this,
                [this](bool agent) { events << QStringLiteral("agent login %1").arg(int(agent)); });
    }

    QStringList events;
};

} // namespace

class TestLoginFlow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
    QTemporaryDir mSettingsDir;
    // Made anew for each test: a fresh session, and settings, class and roster of its own.
    std::unique_ptr<OwnServices> mOwn;
    std::unique_ptr<SentRequests> mSent;

    FeatureServices services() const { return mOwn->bundle(); }
    PlatMgr &mgr() const { return mOwn->platform(); }
    Settings &settings() const { return mOwn->settings(); }

    QStringList sent() const { return LoginTest::pathsOf(mSent->urls()); }

    // The program's own services took no part.
    static void programUntouched()
    {
        QVERIFY(!PlatMgr::instance()->loggedIn());
        QVERIFY(ClassContext::instance()->classId.isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<LoginFlow::Refusal>();
        mEnv = std::make_unique<TestEnv>(0);
        mPlatform = std::make_unique<FakePlatform>();
        QVERIFY(mPlatform->listen());
        // No server.ini: the program's own client has no platform, only the flow's does.
        ShellClock::setSource([] { return LoginTest::now().date(); });
        QVERIFY(mSettingsDir.isValid());
    }

    void init()
    {
        mPlatform->clearFaults();
        mPlatform->setAutoScanAfter(0);
        // The client of the fake platform sends the class and school of these settings and class.
        mOwn = std::make_unique<OwnServices>(mSettingsDir.path(), mPlatform->baseUrl());
        PcClass(settings()).clear();
        settings().setSchoolId(-1);
        settings().setSchoolName(QString());
        settings().setLastLoginType(0);
        mgr().setReplyTimeout(std::chrono::seconds(20));
        mgr().setClock([] { return LoginTest::now(); });
        mSent = std::make_unique<SentRequests>(&mgr());
    }

    void cleanup()
    {
        if (mgr().loggedIn())
            mgr().logout();
        mSent.reset();
        mOwn.reset();
        mPlatform->clearRequests();
    }

    // A teacher's login loads the configured class: the login, the load's requests in their order,
    // the roster and the team points once their answers asked for them, and the end once every
    // request has answered, the agent flag last.
    void teacherLoad_data()
    {
        QTest::addColumn<int>("storedSchool");
        QTest::addColumn<int>("schools");
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("school");
        QTest::addColumn<bool>("teachersClass");

        QTest::newRow("school stored") << 9 << 1 << -1 << 9 << true;
        // The other campus does not list the class: the roster kept for it stays.
        QTest::newRow("no school stored, the second of two picked") << -1 << 2 << 1 << 10 << false;
    }

    void teacherLoad()
    {
        QFETCH(int, storedSchool);
        QFETCH(int, schools);
        QFETCH(int, pick);
        QFETCH(int, school);
        QFETCH(bool, teachersClass);

        PcClass(settings()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
        settings().setSchoolId(storedSchool);
        mPlatform->addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                              LoginTest::teacherObject(3001, schools, 2001));
        LoginFlow flow(services(), false);
        Told told(flow, mgr());
        QStringList offered;
        connect(&flow, &LoginFlow::school_wanted, &flow, [&](const QStringList &names) {
            offered = names;
            flow.takeSchool(pick);
        });
        QSignalSpy loaded(&flow, &LoginFlow::loaded);

        flow.beginAttempt();
        flow.logInTeacher(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword));
        QVERIFY(loaded.wait(20000));
        QTRY_COMPARE(told.events.size(), 3);

        QCOMPARE(told.events, QStringList({QStringLiteral("login accepted"), QStringLiteral("loaded"),
                                           QStringLiteral("agent login 0")}));
        QCOMPARE(flow.taskMask(), LoginFlow::kAllTasks);
        QCOMPARE(offered.size(), pick < 0 ? 0 : 2);
        QCOMPARE(settings().schoolId(), school);
        QCOMPARE(mOwn->classContext().classId, QStringLiteral("101"));
        QCOMPARE(mOwn->classContext().className, QStringLiteral("三年级一班"));
        QCOMPARE(mOwn->roster().students.isEmpty(), !teachersClass);
        QCOMPARE(settings().lastLoginType(), 0);
        QVERIFY(mgr().loggedIn());

        const QStringList burst{QStringLiteral("/authen.htm"),
                                QStringLiteral("/group/list.htm"),
                                QStringLiteral("/school/pet/config.htm"),
                                QStringLiteral("/badge/list.htm"),
                                QStringLiteral("/class/student/team.htm"),
                                QStringLiteral("/user/data.htm?key=seat_101_0"),
                                QStringLiteral("/timetable/class.htm"),
                                QStringLiteral("/student/badgecount.htm"),
                                QStringLiteral("/schoolinform/groups4412.htm"),
                                QStringLiteral("/school/config.htm"),
                                QStringLiteral("/user/data.htm?key=badge%1").arg(school)};
        const QStringList paths = sent();
        QCOMPARE(paths.mid(0, burst.size()), burst);
        QStringList later = paths.mid(burst.size());
        later.sort();
        QStringList followUps{QStringLiteral("/class/student/team/bonuspointlist.htm")};
        if (teachersClass)
            followUps << QStringLiteral("/student/list.htm");
        QCOMPARE(later, followUps);
        QCOMPARE(mPlatform->last(FakePlatform::Platform, QStringLiteral("/group/list.htm"))
                     .value(QStringLiteral("parent"))
                     .toInt(),
                 school);
        programUntouched();
    }

    // A login the platform refuses ends there; one this side refuses (a teacher without a school,
    // an agent without the authority to award) is told first and then its session is ended.
    void refusals_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("agent");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("paths");

        const QString login = QStringLiteral("/authen.htm");
        const QString logout = QStringLiteral("/logout.htm");
        QTest::newRow("wrong password")
            << "liuyang"
            << "wrong" << false << QStringList{QStringLiteral("login refused: 用户名或密码错误 1")}
            << QStringList{login};
        QTest::newRow("no school")
            << "zhaomin" << kPassword << false
            << QStringList{QStringLiteral("login accepted"),
                           QStringLiteral("refused %1").arg(int(LoginFlow::Refusal::NoSchools)),
                           QStringLiteral("logout")}
            << QStringList{login, logout};
        QTest::newRow("agent without authority")
            << "A" << kPassword << true
            << QStringList{QStringLiteral("login accepted"),
                           QStringLiteral("refused %1").arg(int(LoginFlow::Refusal::AgentNotAuthorised)),
                           QStringLiteral("logout")}
            << QStringList{login, logout};
    }

    void refusals()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(bool, agent);
        QFETCH(QStringList, events);
        QFETCH(QStringList, paths);

        PcClass(settings()).set(QStringLiteral("外班"), QStringLiteral("57"), PcClass::AtThePc);
        mPlatform->addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                              LoginTest::teacherObject(3001, 1, 2001));
        mPlatform->addAccount(QStringLiteral("zhaomin"), QString::fromLatin1(kPassword),
                              LoginTest::teacherObject(3003, 0, 2003));
        mPlatform->addAccount(QStringLiteral("A_57"), QString::fromLatin1(kPassword),
                              LoginTest::agentObject(3002, false));
        LoginFlow flow(services(), false);
        Told told(flow, mgr());
        QSignalSpy loaded(&flow, &LoginFlow::loaded);

        flow.setAgentLogin(agent);
        flow.beginAttempt();
        if (agent)
            flow.logInAgent(account, password);
        else
            flow.logInTeacher(account, password);
        QTRY_COMPARE_WITH_TIMEOUT(told.events.size(), events.size(), 20000);
        QCOMPARE(told.events, events);
        QTRY_COMPARE_WITH_TIMEOUT(sent(), paths, 20000);
        QVERIFY(!mgr().loggedIn());
        QCOMPARE(loaded.size(), 0);
        programUntouched();
    }

    // A request of the load fails: the login is refused, its session ended before the window is
    // told, and the failed task's bit stays clear.
    void failureMidLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("bit");

        QTest::newRow("teams (the load's answer)") << "/class/student/team.htm"
                                                   << "failed: 登录 获取小组数据失败:出错了" << 0x10;
        QTest::newRow("teacher (the flow's answer)") << "/staff/info.htm"
                                                     << "failed: 登录 获取教师信息失败:出错了" << 0x20;
    }

    void failureMidLoad()
    {
        QFETCH(QString, path);
        QFETCH(QString, failure);
        QFETCH(int, bit);

        PcClass(settings()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
        settings().setSchoolId(9);
        // Staff id unknown: the teacher is asked for as well.
        mPlatform->addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                              LoginTest::teacherObject(3001, 1, 0));
        mPlatform->setCode(FakePlatform::Platform, path, 1010, QStringLiteral("出错了"));
        LoginFlow flow(services(), false);
        Told told(flow, mgr());
        QSignalSpy failed(&flow, &LoginFlow::failed);
        QSignalSpy loaded(&flow, &LoginFlow::loaded);

        flow.beginAttempt();
        flow.logInTeacher(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword));
        QVERIFY(failed.wait(20000));
        QCOMPARE(told.events,
                 QStringList({QStringLiteral("login accepted"), QStringLiteral("logout"), failure}));
        QVERIFY(!mgr().loggedIn());
        QTRY_COMPARE_WITH_TIMEOUT(mPlatform->count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1,
                                  20000);
        QCOMPARE(flow.taskMask() & bit, 0);
        QCOMPARE(loaded.size(), 0);
        programUntouched();
    }

    // The QR login: a key, its picture, polls until the phone app confirmed it, then the login's
    // answer and the class load as of a password login.
    void qrLoginPolledToSuccess()
    {
        PcClass(settings()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
        settings().setSchoolId(9);
        mPlatform->setAutoScanAfter(3);
        LoginFlow::setQrPollInterval(100);
        LoginFlow flow(services(), false);
        LoginFlow::setQrPollInterval(1000);
        Told told(flow, mgr());
        QSignalSpy loaded(&flow, &LoginFlow::loaded);

        flow.offerQrCode();
        QCOMPARE(told.events, QStringList{QStringLiteral("qr fetching")});
        QVERIFY(loaded.wait(30000));
        QTRY_COMPARE(told.events.size(), 6);
        QCOMPARE(told.events, QStringList({QStringLiteral("qr fetching"), QStringLiteral("qr shown"),
                                           QStringLiteral("qr confirmed"), QStringLiteral("login accepted"),
                                           QStringLiteral("loaded"), QStringLiteral("agent login 0")}));
        const QStringList paths = sent();
        QCOMPARE(paths.mid(0, 5),
                 QStringList({QStringLiteral("/createkey.htm"), QStringLiteral("/getqrcode.htm"),
                              QStringLiteral("/scankey.htm"), QStringLiteral("/scankey.htm"),
                              QStringLiteral("/scankey.htm")}));
        QCOMPARE(paths.at(5), QStringLiteral("/group/list.htm"));
        QCOMPARE(flow.taskMask(), LoginFlow::kAllTasks);
        QCOMPARE(settings().lastLoginType(), 1);
        QVERIFY(mgr().loggedIn());
        programUntouched();
    }

    // The code's picture comes from the platform: it is decoded by the one reader of pictures
    // from outside, at no more than the size a code is shown at, whatever size it claims.
    void qrPictureIsReadWithinBounds()
    {
        QImage large(3000, 3000, QImage::Format_RGB32);
        large.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && large.save(&buffer, "PNG"));
        mPlatform->route(FakePlatform::Cmd, QStringLiteral("/getqrcode.htm"), [png](const FakePlatform::Request &) {
            FakePlatform::Reply reply;
            reply.contentType = "image/png";
            reply.body = png;
            return reply;
        });
        LoginFlow flow(services(), false);
        QSize shown;
        connect(&flow, &LoginFlow::qr_shown, this, [&shown](const QPixmap &picture) { shown = picture.size(); });
        flow.offerQrCode();
        QTRY_VERIFY_WITH_TIMEOUT(shown.isValid(), 20000);
        QVERIFY2(shown.width() <= 512 && shown.height() <= 512, qPrintable(QStringLiteral("%1x%2")
                                                                               .arg(shown.width())
                                                                               .arg(shown.height())));
        programUntouched();
    }

    // An agent acts for the configured class: the class's pet rules, badges, used badges and
    // badge counts, under the agent's own account.
    void agentLogin()
    {
        PcClass(settings()).set(QStringLiteral("外班"), QStringLiteral("57"), PcClass::AtThePc);
        settings().setSchoolId(9);
        mPlatform->addAccount(QStringLiteral("A_57"), QString::fromLatin1(kPassword),
                              LoginTest::agentObject(3002, true));
        LoginFlow flow(services(), false);
        Told told(flow, mgr());
        QSignalSpy loaded(&flow, &LoginFlow::loaded);

        flow.setAgentLogin(true);
        flow.beginAttempt();
        QVERIFY(flow.classConfigured());
        flow.logInAgent(QStringLiteral("A"), QString::fromLatin1(kPassword));
        QVERIFY(loaded.wait(20000));
        QTRY_COMPARE(told.events.size(), 3);
        QCOMPARE(told.events, QStringList({QStringLiteral("login accepted"), QStringLiteral("loaded"),
                                           QStringLiteral("agent login 1")}));
        QCOMPARE(sent(),
                 QStringList({QStringLiteral("/authen.htm"), QStringLiteral("/school/pet/config.htm"),
                              QStringLiteral("/badge/list.htm"), QStringLiteral("/user/data.htm?key=badge9"),
                              QStringLiteral("/student/badgecount.htm")}));
        QCOMPARE(mPlatform->last(FakePlatform::Platform, QStringLiteral("/school/pet/config.htm"))
                     .value(QStringLiteral("groupId")),
                 QStringLiteral("57"));
        QCOMPARE(mgr().agentAccount(), QStringLiteral("A"));
        QCOMPARE(flow.taskMask(), LoginFlow::kAllTasks);
        QCOMPARE(mOwn->classContext().classId, QStringLiteral("57"));
        programUntouched();
    }
};

QTEST_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
