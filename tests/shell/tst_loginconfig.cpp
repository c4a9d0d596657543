// The login window in class-configuration mode against the fake platform: the teacher's schools
// and a school's classes, the confirm that stores the school, reports the class and asks for its
// data, and the warnings that leave everything as it was.
#include "shell/pcclass.h"
#include "logintest.h"

#include "foundation/classcontext.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "shell/classdataload.h"
#include "shell/loginwindow.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const char kAccount[] = "zhanghua";
const char kPassword[] = "s3cret";
const QString kGroupList = QStringLiteral("/group/list.htm");

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

// The sample teacher's login object with the given schools.
QJsonObject teacherWithSchools(const QStringList &ids, const QStringList &names)
{
    QJsonObject o = LoginTest::teacherObject(3101, 0, 2101);
    o.insert(QStringLiteral("userName"), QLatin1String(kAccount));
    o.insert(QStringLiteral("childrenSchoolIds"), QJsonArray::fromStringList(ids));
    o.insert(QStringLiteral("childrenSchoolNames"), QJsonArray::fromStringList(names));
    return o;
}

const QStringList kYizhong{QStringLiteral("一中")};
const QStringList kTwoSchools{QStringLiteral("一中"), QStringLiteral("示范小学北校区")};

} // namespace

class TestLoginConfig : public QObject, private LoginRig
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sessionReusedConfirm();
    void failedRosterChangesNothing();
    void loginThenChoose_data();
    void loginThenChoose();
    void nothingToOffer_data();
    void nothingToOffer();
    void storedClassAtStartUp_data();
    void storedClassAtStartUp();

private:
    void logInDirectly();
    QList<FakePlatform::Request> groupListRequests() const
    {
        return mTest->platform.requests(FakePlatform::Platform, kGroupList);
    }
};

void TestLoginConfig::initTestCase()
{
    startRig();
}

void TestLoginConfig::init()
{
    clearRig();
}

void TestLoginConfig::cleanup()
{
    mTest->platform.setAutoScanAfter(0);
    // The sample teacher as the fixture has them (a test lends the account other schools).
    mTest->platform.addAccount(QString::fromLatin1(FakePlatform::kTeacher),
                               QString::fromLatin1(FakePlatform::kPassword),
                               FakePlatform::fixtureObject(QStringLiteral("teacher_wangli.json")));
    mTest->reset();
}

// The caller's session, made before the window opens.
void TestLoginConfig::logInDirectly()
{
    QSignalSpy login(PlatMgr::instance(), &PlatMgr::login_result);
    PlatMgr::instance()->login(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword));
    QVERIFY(login.wait(20000));
    QCOMPARE(login.first().at(0).toInt(), 0);
    QTest::qWait(100);
    mTest->platform.clearRequests();
    mTest->sent->clear();
}

// Opened with the caller's session: one school, chosen and asked for its classes without a click;
// the prompt entry stores nothing; a class stores the school, is reported, loads and closes.
void TestLoginConfig::sessionReusedConfirm()
{
    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                               teacherWithSchools({QStringLiteral("11")}, kYizhong));
    logInDirectly();

    QPointer<LoginWindow> window = new LoginWindow(FeatureServices::ofProgram(), true, true, nullptr);
    window->show();
    bool titled = false;
    for (QLabel *label : part(window, "title_bar")->findChildren<QLabel *>())
        titled = titled || (label->isVisible() && label->text() == QStringLiteral("请选择校区和班级"));
    QVERIFY(titled);
    auto *schools = part<QComboBox>(window, "schoolBox");
    auto *classes = part<QComboBox>(window, "classBox");
    QCOMPARE(items(schools), kYizhong);
    QCOMPARE(schools->currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        items(classes),
        QStringList({QStringLiteral("请选择班级"), QStringLiteral("三年一班"), QStringLiteral("三年二班")}),
        20000);
    QCOMPARE(groupListRequests().size(), 1);
    QCOMPARE(groupListRequests().first().value(QStringLiteral("parent")), QStringLiteral("11"));
    QVERIFY(part(window, "btnConfirm")->isVisible());
    QVERIFY(part(window, "btnConfirm")->isEnabled());

    QList<QStringList> reported;
    QObject watch;
    connect(window.data(), &LoginWindow::config_class, &watch, [&](const QString &name, const QString &id) {
        // School and class are stored before anyone is told of the class.
        reported.append({name, id, QString::number(Settings::instance()->schoolId()),
                         Settings::instance()->schoolName(), Settings::instance()->groupId()});
    });

    click(window, "btnConfirm");
    QVERIFY(mBoxes->waitForBoxes(1));
    QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
    QCOMPARE(mBoxes->last().message, QStringLiteral("请先选择班级"));
    QVERIFY(reported.isEmpty());
    QCOMPARE(Settings::instance()->schoolId(), -1);
    QVERIFY(window && window->isVisible());

    classes->setCurrentIndex(2);
    mTest->sent->clear();
    click(window, "btnConfirm");
    // Nothing is stored before the class's roster is in.
    QVERIFY(reported.isEmpty());
    QCOMPARE(Settings::instance()->schoolId(), -1);
    QTRY_COMPARE_WITH_TIMEOUT(
        reported,
        QList<QStringList>({{QStringLiteral("三年二班"), QStringLiteral("57"), QStringLiteral("11"),
                             QStringLiteral("一中"), QStringLiteral("57")}}),
        20000);
    QTRY_VERIFY(!window);
    QCOMPARE(Settings::instance()->schoolId(), 11);
    QCOMPARE(Settings::instance()->schoolName(), QStringLiteral("一中"));
    // The class is the PC's from now on, in install_info.conf too.
    QCOMPARE(Settings::instance()->groupId(), QStringLiteral("57"));
    QCOMPARE(Settings::instance()->className(), QStringLiteral("三年二班"));
    QCOMPARE(QSettings(Settings::instance()->installInfoFile(), QSettings::IniFormat)
                 .value(QStringLiteral("install/groupId"))
                 .toString(),
             QStringLiteral("57"));
    QCOMPARE(ClassContext::instance()->classId, QStringLiteral("57"));
    QCOMPARE(ClassContext::instance()->className, QStringLiteral("三年二班"));
    QCOMPARE(ClassContext::instance()->groupType(), 0);

    const QStringList expected{QStringLiteral("/student/list.htm"),
                               QStringLiteral("/badge/list.htm"),
                               QStringLiteral("/class/student/team.htm"),
                               QStringLiteral("/user/data.htm?key=seat_57_0"),
                               QStringLiteral("/timetable/class.htm"),
                               QStringLiteral("/student/badgecount.htm"),
                               QStringLiteral("/schoolinform/groups4412.htm"),
                               QStringLiteral("/school/config.htm"),
                               QStringLiteral("/staff/info.htm"),
                               QStringLiteral("/user/data.htm?key=badge11"),
                               QStringLiteral("/school/pet/config.htm")};
    QTRY_COMPARE(mTest->sentPaths().size(), expected.size());
    QCOMPARE(mTest->sentPaths(), expected);
    // The fake platform sees them a moment later.
    QTRY_COMPARE(mTest->platform.last(FakePlatform::Platform, QStringLiteral("/school/pet/config.htm"))
                     .value(QStringLiteral("groupId")),
                 QStringLiteral("11"));
    QTRY_COMPARE(mTest->platform.last(FakePlatform::Platform, QStringLiteral("/student/badgecount.htm"))
                     .value(QStringLiteral("groupId")),
                 QStringLiteral("57"));
    // Nobody waits for the answers: nothing more goes out after them.
    QTest::qWait(500);
    QCOMPARE(mTest->sentPaths(), expected);
    QCOMPARE(mBoxes->count(), 1);
}

// A class whose roster fails is not taken: school, class and roster stay as they were, the
// teacher is told which class is still taught, and the window stays for another try.
void TestLoginConfig::failedRosterChangesNothing()
{
    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                               teacherWithSchools({QStringLiteral("11")}, kYizhong));
    logInDirectly();
    ClassContext::instance()->classId = QStringLiteral("101");
    ClassContext::instance()->className = QStringLiteral("三年级一班");
    StudentData::instance()->setStudents({});

    QPointer<LoginWindow> window = new LoginWindow(FeatureServices::ofProgram(), true, true, nullptr);
    window->show();
    auto *classes = part<QComboBox>(window, "classBox");
    QTRY_COMPARE_WITH_TIMEOUT(classes->count(), 3, 20000);
    QSignalSpy reported(window.data(), &LoginWindow::config_class);
    mTest->platform.setCode(FakePlatform::Platform, QStringLiteral("/student/list.htm"), 1010,
                            QStringLiteral("server error"));
    classes->setCurrentIndex(2);
    click(window, "btnConfirm");
    QVERIFY(mBoxes->waitForBoxes(1, 20000));
    QCOMPARE(mBoxes->last().title, QStringLiteral("错误"));
    QCOMPARE(mBoxes->last().message,
             QStringLiteral("学生列表更新失败: server error\n仍在上课的班级: 三年级一班"));
    QTest::qWait(200);
    QVERIFY(window && window->isVisible());
    QVERIFY(part(window, "btnConfirm")->isEnabled());
    QCOMPARE(reported.count(), 0);
    QCOMPARE(Settings::instance()->schoolId(), -1);
    QCOMPARE(ClassContext::instance()->classId, QStringLiteral("101"));
    QCOMPARE(ClassContext::instance()->className, QStringLiteral("三年级一班"));
    // Nothing of the class beyond its roster was asked for.
    for (const char *path : {"/badge/list.htm", "/class/student/team.htm", "/school/config.htm"})
        QVERIFY2(mTest->platform.requests(FakePlatform::Platform, QLatin1String(path)).isEmpty(), path);

    mTest->platform.clearFaults();
    click(window, "btnConfirm");
    QTRY_COMPARE_WITH_TIMEOUT(reported.count(), 1, 20000);
    QTRY_VERIFY(!window);
    QCOMPARE(ClassContext::instance()->classId, QStringLiteral("57"));
    QCOMPARE(Settings::instance()->schoolId(), 11);
}

void TestLoginConfig::loginThenChoose_data()
{
    QTest::addColumn<bool>("qrCode");
    QTest::newRow("password") << false;
    QTest::newRow("QR code") << true;
}

// A login in the window offers the teacher's schools; another school refills the classes (no
// second choice meanwhile); a class of any stage is stored with its school.
void TestLoginConfig::loginThenChoose()
{
    QFETCH(bool, qrCode);

    const QStringList ids{QStringLiteral("11"), QStringLiteral("10")};
    const QJsonObject teacher = teacherWithSchools(ids, kTwoSchools);
    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), teacher);
    // The phone confirms for the sample teacher: give that account the same schools.
    mTest->platform.addAccount(QString::fromLatin1(FakePlatform::kTeacher),
                               QString::fromLatin1(FakePlatform::kPassword), teacher);

    QPointer<LoginWindow> window = new LoginWindow(FeatureServices::ofProgram(), true, false, nullptr);
    window->show();
    auto *schools = part<QComboBox>(window, "schoolBox");
    auto *classes = part<QComboBox>(window, "classBox");
    QVERIFY(!part(window, "btnAgentLogin")->isVisible());
    if (qrCode) {
        mTest->platform.setAutoScanAfter(1);
        click(window, "btnQRCodeLogin");
        // Raised clear of the school and class rows.
        QCOMPARE(part(window, "qrcodeFrame")->pos(), QPoint(0, scaledInt(50)));
    } else {
        part<QLineEdit>(window, "editUserName")->setText(QString::fromLatin1(kAccount));
        part<QLineEdit>(window, "editPassword")->setText(QString::fromLatin1(kPassword));
        click(window, "btnLogin");
    }

    QTRY_COMPARE_WITH_TIMEOUT(
        items(classes),
        QStringList({QStringLiteral("请选择班级"), QStringLiteral("三年一班"), QStringLiteral("三年二班")}),
        20000);
    QCOMPARE(items(schools), kTwoSchools);
    QCOMPARE(groupListRequests().size(), 1);
    QVERIFY(schools->isEnabled());
    QCOMPARE(Settings::instance()->lastLoginType(), qrCode ? 1 : 0);

    // The second campus: its classes, of every stage; the boxes wait for them.
    mTest->platform.setDelay(FakePlatform::Platform, kGroupList, 500);
    schools->setCurrentIndex(1);
    QVERIFY(!schools->isEnabled());
    QVERIFY(!part(window, "btnConfirm")->isEnabled());
    QCOMPARE(classes->count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        items(classes),
        QStringList({QStringLiteral("请选择班级"), QStringLiteral("四年级一班"), QStringLiteral("四年级二班"),
                     QStringLiteral("书法兴趣班"), QStringLiteral("合唱团"), QStringLiteral("数学走班")}),
        20000);
    QVERIFY(schools->isEnabled());
    QCOMPARE(groupListRequests().size(), 2);
    QCOMPARE(groupListRequests().last().value(QStringLiteral("parent")), QStringLiteral("10"));

    if (!qrCode) {
        // Logging in again refills the schools and asks for the first one's classes once.
        mTest->platform.clearFaults();
        part<QLineEdit>(window, "editPassword")->setText(QString::fromLatin1(kPassword));
        click(window, "btnLogin");
        QTRY_COMPARE_WITH_TIMEOUT(items(classes).value(1), QStringLiteral("三年一班"), 20000);
        QCOMPARE(schools->currentIndex(), 0);
        QTest::qWait(300);
        QCOMPARE(groupListRequests().size(), 3);
        QCOMPARE(groupListRequests().last().value(QStringLiteral("parent")), QStringLiteral("11"));
        schools->setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(classes->count(), 6, 20000);
    }

    QSignalSpy reported(window.data(), &LoginWindow::config_class);
    classes->setCurrentIndex(4);
    click(window, "btnConfirm");
    QTRY_COMPARE_WITH_TIMEOUT(reported.count(), 1, 20000);
    QCOMPARE(reported.first().at(0).toString(), QStringLiteral("合唱团"));
    QCOMPARE(reported.first().at(1).toString(), QStringLiteral("212"));
    QCOMPARE(Settings::instance()->schoolId(), 10);
    QCOMPARE(Settings::instance()->schoolName(), QStringLiteral("示范小学北校区"));
    QTRY_VERIFY(!window);
    QCOMPARE(mBoxes->count(), 0);
}

void TestLoginConfig::nothingToOffer_data()
{
    QTest::addColumn<bool>("reuseSession");
    QTest::addColumn<QStringList>("schoolIds");
    QTest::addColumn<QStringList>("schoolNames");
    QTest::addColumn<QByteArray>("classList");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QStringList one{QStringLiteral("11")};
    const QStringList two{QStringLiteral("11"), QStringLiteral("10")};
    const QString unequal = QStringLiteral("您可管理的班级数据存在问题");
    const QString noSchool = QStringLiteral("您暂时无可管理的班级，请在平台添加");
    for (bool reuse : {true, false}) {
        const char *how = reuse ? "session reused" : "after a login";
        QTest::addRow("school lists of unequal length, %s", how)
            << reuse << two << kYizhong << QByteArray() << "提示" << unequal;
        QTest::addRow("no school, %s", how)
            << reuse << QStringList() << QStringList() << QByteArray() << "提示" << noSchool;
    }
    QTest::newRow("no class") << true << one << kYizhong << QByteArray("[]") << "提示"
                              << "您可管理的班级列表为空";
    QTest::newRow("class list refused")
        << true << one << kYizhong << FakePlatform::Reply::code(1010, QStringLiteral("出错了")).body << "警告"
        << "获取数据失败:出错了";
}

// Each refusal shows its warning and stores nothing; a session the caller handed over with no
// school to offer is logged out, a login made in the window is kept and the form comes back.
void TestLoginConfig::nothingToOffer()
{
    QFETCH(bool, reuseSession);
    QFETCH(QStringList, schoolIds);
    QFETCH(QStringList, schoolNames);
    QFETCH(QByteArray, classList);
    QFETCH(QString, title);
    QFETCH(QString, text);

    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                               teacherWithSchools(schoolIds, schoolNames));
    if (!classList.isNull())
        mTest->platform.setBody(FakePlatform::Platform, kGroupList, classList);
    if (reuseSession)
        logInDirectly();

    QPointer<LoginWindow> window = new LoginWindow(FeatureServices::ofProgram(), true, reuseSession, nullptr);
    QSignalSpy reported(window.data(), &LoginWindow::config_class);
    window->show();
    if (!reuseSession) {
        part<QLineEdit>(window, "editUserName")->setText(QString::fromLatin1(kAccount));
        part<QLineEdit>(window, "editPassword")->setText(QString::fromLatin1(kPassword));
        click(window, "btnLogin");
    }
    QVERIFY(mBoxes->waitForBoxes(1, 20000));
    QCOMPARE(mBoxes->last().title, title);
    QCOMPARE(mBoxes->last().message, text);

    const bool noSchoolToOffer = schoolIds.isEmpty() || schoolIds.size() != schoolNames.size();
    const bool loggedOut = reuseSession && noSchoolToOffer;
    QTRY_COMPARE(mTest->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")),
                 loggedOut ? 1 : 0);
    QCOMPARE(PlatMgr::instance()->loggedIn(), !loggedOut);
    QTest::qWait(200);
    QCOMPARE(mBoxes->count(), 1);
    QVERIFY(window && window->isVisible());
    QCOMPARE(reported.count(), 0);
    QCOMPARE(Settings::instance()->schoolId(), -1);
    QCOMPARE(ClassContext::instance()->classId, QString());
    QCOMPARE(part<QComboBox>(window, "classBox")->count(), 0);
    if (noSchoolToOffer)
        QCOMPARE(groupListRequests().size(), 0);
    if (!reuseSession) {
        for (const char *name : {"btnLogin", "editUserName", "btnAccountLogin"})
            QVERIFY2(part(window, name)->isEnabled(), name);
    }
    // Confirming an empty form does nothing.
    click(window, "btnConfirm");
    QTest::qWait(200);
    QCOMPARE(mBoxes->count(), 1);
    QCOMPARE(reported.count(), 0);
    delete window;
}

// The class stored from an earlier run, at start-up before any login: its school is asked only
// when none is stored, and stored once it comes; today's timetable is asked for the class.
void TestLoginConfig::storedClassAtStartUp_data()
{
    QTest::addColumn<QString>("classId");
    QTest::addColumn<int>("schoolId");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("schoolAfter");

    const QString classInfo = QStringLiteral("/classinfo/query.htm");
    const QString timetable = QStringLiteral("/timetable/class.htm");
    QTest::newRow("no class stored") << QString() << 0 << QStringList() << 0;
    QTest::newRow("class without its school")
        << QStringLiteral("101") << 0 << QStringList{classInfo, timetable} << 9;
    QTest::newRow("class and school stored") << QStringLiteral("101") << 12 << QStringList{timetable} << 12;
}

void TestLoginConfig::storedClassAtStartUp()
{
    QFETCH(QString, classId);
    QFETCH(int, schoolId);
    QFETCH(QStringList, expected);
    QFETCH(int, schoolAfter);

    Settings *settings = Settings::instance();
    PcClass pcClass(*settings);
    if (!classId.isEmpty())
        pcClass.set(QStringLiteral("三年级一班"), classId, PcClass::AtThePc);
    settings->setSchoolId(schoolId);
    ClassDataLoad::loadStoredClass(*PlatMgr::instance(), *settings, pcClass);

    QTRY_COMPARE(mTest->sentPaths().size(), expected.size());
    QCOMPARE(mTest->sentPaths(), expected);
    QTRY_COMPARE(settings->schoolId(), schoolAfter);
    settings->setSchoolId(0);
}

QTEST_MAIN(TestLoginConfig)
#include "tst_loginconfig.moc"
