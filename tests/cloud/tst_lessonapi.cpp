// The timetable request and the lesson accessors at chosen times of day.
#include "cloudtest.h"

#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/timetable.h"
#include "foundation/walltimer.h"
#include "testwaits.h"

#include <QCryptographicHash>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

class TestPlatMgrTimetable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void signedRequest_data();
    void signedRequest();
    void lessonsAtTimes_data();
    void lessonsAtTimes();
    void noLessonsToday();
    void failureLeavesNoLessons_data();
    void failureLeavesNoLessons();
    void lessonsFollowTheDay_data();
    void lessonsFollowTheDay();

private:
    QList<QVariant> fetch(const QString &classId = QStringLiteral("101"));
    WallTimer *classOutTimer() const
    {
        return mMgr->timetable()->findChild<WallTimer *>(QStringLiteral("classOutTimer"));
    }

    std::unique_ptr<CloudTest> mCloud;
    std::unique_ptr<PlatMgr> mMgr;
    // Monday.
    QDateTime mNow{QDate(2024, 3, 4), QTime(8, 20)};
};

void TestPlatMgrTimetable::initTestCase()
{
    mCloud = std::make_unique<CloudTest>();
}

void TestPlatMgrTimetable::init()
{
    mCloud->platform.clearFaults();
    mCloud->platform.clearRequests();
    mNow = QDateTime(QDate(2024, 3, 4), QTime(8, 20));
    mMgr = CloudTest::newClient(&mNow);
}

void TestPlatMgrTimetable::cleanup()
{
    mMgr.reset();
    QTest::qWait(50);
}

QList<QVariant> TestPlatMgrTimetable::fetch(const QString &classId)
{
    QSignalSpy spy(mMgr->timetable(), &LessonApi::get_class_timetable_result);
    mMgr->timetable()->get_class_timetable(classId, mNow.date().toString(QStringLiteral("yyyy-MM-dd")));
    return spy.wait(kSignalWaitMs) ? spy.first() : QList<QVariant>();
}

void TestPlatMgrTimetable::signedRequest_data()
{
    QTest::addColumn<QString>("configuredKey");
    QTest::addColumn<QByteArray>("usedKey");
    QTest::newRow("default") << QString() << Timetable::defaultSignKey();
    QTest::newRow("school's key") << QStringLiteral("A1b2C3d4E5f6G7h8") << QByteArray("A1b2C3d4E5f6G7h8");
    QTest::newRow("too short: default") << QStringLiteral("short") << Timetable::defaultSignKey();
    QTest::newRow("not alphanumeric: default")
        << QStringLiteral("A1b2C3d4E5f6G7h!") << Timetable::defaultSignKey();
}

void TestPlatMgrTimetable::signedRequest()
{
    QFETCH(QString, configuredKey);
    QFETCH(QByteArray, usedKey);
    mCloud->env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("timetable/sign_key"), configuredKey);

    const QList<QVariant> result = fetch();
    mCloud->env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("timetable/sign_key"), QString());
    // The fake platform checks the signature with the same setting.
    QCOMPARE(result, QList<QVariant>({0, QString()}));

    const FakePlatform::Request r =
        mCloud->platform.last(FakePlatform::CmdClient, QStringLiteral("/timetable/class.htm"));
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    const QByteArray head("classGroupId=101&date=2024-03-04&");
    QCOMPARE(r.body,
             head + "sign=" + QCryptographicHash::hash(head + usedKey, QCryptographicHash::Md5).toHex());
}

void TestPlatMgrTimetable::lessonsAtTimes_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("lesson");
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<int>("secsToEnd");
    QTest::addColumn<bool>("inLesson");
    // The sample school's day: 08:00-08:40 语文 wangli, 08:50-09:30 数学 zhaoqiang, ...,
    // 16:30-17:10 音乐 zhaoqiang. The use time (3000 s) answers when the day is over.
    QTest::newRow("07:00") << QTime(7, 0) << -1 << QString() << QStringLiteral("wangli") << 6000 << false;
    QTest::newRow("08:00") << QTime(8, 0) << 1 << QStringLiteral("语文") << QStringLiteral("wangli") << 2400
                           << true;
    QTest::newRow("08:40") << QTime(8, 40) << 1 << QStringLiteral("语文") << QStringLiteral("wangli") << 3000
                           << false;
    QTest::newRow("08:45") << QTime(8, 45) << 1 << QStringLiteral("语文") << QStringLiteral("zhaoqiang")
                           << 2700 << false;
    QTest::newRow("09:00") << QTime(9, 0) << 2 << QStringLiteral("数学") << QStringLiteral("zhaoqiang")
                           << 1800 << true;
    QTest::newRow("12:00") << QTime(12, 0) << 4 << QStringLiteral("科学") << QStringLiteral("wangli") << 9600
                           << false;
    QTest::newRow("17:10") << QTime(17, 10) << 8 << QStringLiteral("音乐") << QStringLiteral("zhaoqiang")
                           << 3000 << false;
    QTest::newRow("20:00") << QTime(20, 0) << 8 << QStringLiteral("音乐") << QStringLiteral("zhaoqiang")
                           << 3000 << false;
}

void TestPlatMgrTimetable::lessonsAtTimes()
{
    QFETCH(QTime, time);
    QFETCH(int, lesson);
    QFETCH(QString, course);
    QFETCH(QString, teacher);
    QFETCH(int, secsToEnd);
    QFETCH(bool, inLesson);
    mNow.setTime(time);
    QCOMPARE(fetch(), QList<QVariant>({0, QString()}));
    QCOMPARE(mMgr->timetable()->lessons().size(), 8);
    QCOMPARE(mMgr->timetable()->inLesson(), inLesson);
    QCOMPARE(mMgr->timetable()->current_lesson(), lesson);
    QCOMPARE(mMgr->timetable()->current_course(), course);
    QCOMPARE(mMgr->timetable()->current_lesson_teacher(), teacher);
    QCOMPARE(mMgr->timetable()->secs_to_lesson_end(), secsToEnd);
    QVERIFY(classOutTimer()->isActive());
    QCOMPARE(classOutTimer()->interval(), 60000);
}

void TestPlatMgrTimetable::noLessonsToday()
{
    mCloud->platform.setBody(FakePlatform::CmdClient, QStringLiteral("/timetable/class.htm"),
                             R"({"code":0,"datas":{"timetables":[
        {"week":2,"courses":[{"id":1,"lesson":1,"course":"语文","userName":"wangli","classTime":"08:00-08:40"}]}]}})");
    QCOMPARE(fetch(), QList<QVariant>({0, QString()}));
    QVERIFY(mMgr->timetable()->lessons().isEmpty());
    QCOMPARE(mMgr->timetable()->current_lesson(), -1);
    QCOMPARE(mMgr->timetable()->current_lesson_teacher(), QString());
    QCOMPARE(mMgr->timetable()->secs_to_lesson_end(), 3000);
    QVERIFY(classOutTimer()->isActive());
}

void TestPlatMgrTimetable::failureLeavesNoLessons_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::newRow("time-out") << -1 << QByteArray() << 2;
    QTest::newRow("not JSON") << 0 << QByteArray("<html/>") << 1;
    QTest::newRow("failure code") << 0 << QByteArray(R"({"code":1005,"msg":"签名错误"})") << 1005;
}

void TestPlatMgrTimetable::failureLeavesNoLessons()
{
    QFETCH(int, delay);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QCOMPARE(fetch(), QList<QVariant>({0, QString()}));
    QCOMPARE(mMgr->timetable()->lessons().size(), 8);

    mCloud->platform.setDelay(FakePlatform::CmdClient, QStringLiteral("/timetable/class.htm"), delay);
    if (delay < 0)
        mMgr->setReplyTimeout(300ms);
    if (!body.isNull())
        mCloud->platform.setBody(FakePlatform::CmdClient, QStringLiteral("/timetable/class.htm"), body);
    QSignalSpy spy(mMgr->timetable(), &LessonApi::get_class_timetable_result);
    mMgr->timetable()->get_class_timetable(QStringLiteral("101"), QStringLiteral("2024-03-04"));
    // While the request is pending there are no lessons and no class-out checks.
    QVERIFY(mMgr->timetable()->lessons().isEmpty());
    QVERIFY(!classOutTimer()->isActive());
    QCOMPARE(mMgr->timetable()->current_lesson(), -1);
    QVERIFY(spy.wait(kSignalWaitMs));
    QCOMPARE(spy.first().at(0).toInt(), code);
    QVERIFY(mMgr->timetable()->lessons().isEmpty());
    QVERIFY(!classOutTimer()->isActive());
    QCOMPARE(mMgr->timetable()->current_course(), QString());
    QCOMPARE(mMgr->timetable()->secs_to_lesson_end(), 3000);
}

QTEST_GUILESS_MAIN(TestPlatMgrTimetable)
// The lessons held are today's: a program left running overnight, or started on a dead battery's
// date and put right by NTP, asks them again once the day changes; a step within the day asks
// nothing; an ask that fails (the platform down at midnight) is tried again.
void TestPlatMgrTimetable::lessonsFollowTheDay_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<bool>("outage");
    QTest::addColumn<QString>("teacher");
    const QDateTime tuesdayMorning(QDate(2024, 3, 5), QTime(7, 30));
    QTest::newRow("overnight") << QDateTime(QDate(2024, 3, 4), QTime(18, 0)) << tuesdayMorning << false
                               << "zhaomin";
    QTest::newRow("dead battery put right")
        << QDateTime(QDate(2000, 1, 1), QTime(8, 0)) << tuesdayMorning << false << "zhaomin";
    QTest::newRow("platform down at midnight")
        << QDateTime(QDate(2024, 3, 4), QTime(23, 59)) << tuesdayMorning << true << "zhaomin";
    QTest::newRow("step within the day")
        << QDateTime(QDate(2024, 3, 4), QTime(7, 30)) << QDateTime(QDate(2024, 3, 4), QTime(9, 30)) << false
        << "wangli";
}

void TestPlatMgrTimetable::lessonsFollowTheDay()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(bool, outage);
    QFETCH(QString, teacher);
    const QString path = QStringLiteral("/timetable/class.htm");
    const QByteArray week = R"({"code":0,"datas":{"timetables":[
        {"week":1,"courses":[{"id":1,"lesson":1,"course":"语文","userName":"wangli","classTime":"08:00-08:40"}]},
        {"week":2,"courses":[{"id":2,"lesson":1,"course":"数学","userName":"zhaomin","classTime":"08:00-08:40"}]},
        {"week":6,"courses":[{"id":3,"lesson":1,"course":"美术","userName":"sunjie","classTime":"08:00-08:40"}]}]}})";
    mCloud->platform.setBody(FakePlatform::CmdClient, path, week);
    mNow = from;
    QCOMPARE(fetch(), QList<QVariant>({0, QString()}));
    LessonApi *lessons = mMgr->timetable();
    QSignalSpy answered(lessons, &LessonApi::get_class_timetable_result);
    if (outage)
        mCloud->platform.setBody(FakePlatform::CmdClient, path, "<html>502</html>");
    lessons->setDayCheckInterval(20);
    mNow = to;
    if (from.date() == to.date()) {
        // Several checks go by.
        QTest::qWait(200);
        QCOMPARE(mCloud->platform.count(FakePlatform::CmdClient, path), 1);
    } else {
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(mCloud->platform.requests(FakePlatform::CmdClient, path).last().value(QStringLiteral("date")),
                 to.date().toString(QStringLiteral("yyyy-MM-dd")));
        if (outage) {
            QCOMPARE(answered.first().at(0).toInt(), 1);
            QVERIFY(lessons->lessons().isEmpty());
            mCloud->platform.setBody(FakePlatform::CmdClient, path, week);
            QTRY_COMPARE(answered.count(), 2);
            QCOMPARE(mCloud->platform.count(FakePlatform::CmdClient, path), 3);
        }
    }
    QCOMPARE(lessons->current_lesson_teacher(), teacher);
}

#include "tst_lessonapi.moc"
