// The login window after the platform's answer, against the fake platform: the school of the
// session, the requests that load the class's data in the order they are sent, the task mask, and
// the close that comes only once every request has answered; failures, refusals and late answers.
#include "shell/pcclass.h"
#include "badgeword.h"

#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "logintest.h"

#include "foundation/aes.h"
#include "foundation/menualiasmap.h"
#include "foundation/studentdata.h"
#include "shell/loginwindow.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// One account serves the whole suite. refusedLogin leaves it unregistered, and the tests that
// expect success add it to the fake platform first.
const char kAccount[] = "liuyang";
// Also the text that loadings() searches the log for, so it should stay a string that no ordinary
// log line contains.
const char kPassword[] = "s3cret";
// What an agent types as the user name. The login sent to the platform is this joined to the class
// id in use: with class 57 it is A_57.
const char kAgent[] = "A";

// What one loading looked like from outside: every answer of the platform that the window
// listens to (recorded before the window handles it, with whether the window was still open),
// then the window's announcements.
struct LoadingRecord
{
    // Answers, the close and the agent flag share one list, so that their order relative to one
    // another can be compared.
    QStringList events;
    // -1 means no login answer has been seen yet. A real mask is never negative, so 0 still counts
    // as a recorded value.
    int initialMask = -1;
    // Starts true and is only ever cleared, so a single answer that finds the window hidden is
    // enough to fail the check.
    bool openAtEveryAnswer = true;
};

// Follows a loading; connect it before the window exists, so that it sees each answer first.
class LoadingWatcher : public QObject
{
public:
    // Qt calls directly connected slots in the order they were connected. Connecting in the
    // constructor, before the window is built, therefore puts these handlers ahead of the window's
    // own. The record must outlive the watcher, since only its address is kept.
    explicit LoadingWatcher(LoadingRecord *record) : mRecord(record)
    {
        PlatMgr *p = PlatMgr::instance();
        // The same functor serves signals with different arguments, because Qt lets a slot take
        // fewer arguments than the signal sends. Answers that arrive before follow() or after the
        // window is destroyed are dropped.
        const auto answer = [this] {
            if (!mWindow)
                return;
            mRecord->events.append(QStringLiteral("answer"));
            if (!mWindow->isVisible())
                mRecord->openAtEveryAnswer = false;
        };
        connect(p->classes(), &ClassDataApi::get_group_list_result, this, answer);
        connect(p->classes(), &ClassDataApi::get_student_list_result, this, answer);
        connect(p->badges(), &BadgeApi::get_badge_list_result, this, answer);
        connect(p->badges(), &BadgeApi::badge_image_download_result, this, answer);
        connect(p->classes(), &ClassDataApi::get_team_result, this, answer);
        connect(p, &PlatMgr::get_teacher_id_result, this, answer);
        connect(p->timetable(), &LessonApi::get_class_timetable_result, this, answer);
        connect(p->badges(), &BadgeApi::get_used_badge_result, this, answer);
        connect(p->classes(), &ClassDataApi::get_team_compete_result, this, answer);
        connect(p->badges(), &BadgeApi::get_badge_count_result, this, answer);
        connect(p->classes(), &ClassDataApi::r4412_query_result, this, answer);
        connect(p->classes(), &ClassDataApi::get_team_seat_result, this, answer);
        connect(p->classes(), &ClassDataApi::get_school_config_result, this, answer);
        connect(p->pets(), &PetApi::get_pet_config_result, this, answer);
        // Recorded even when no window is followed, since the flag is announced after the window
        // has closed and may already be gone.
        connect(p, &PlatMgr::agent_login, this,
                [this](bool agent) { mRecord->events.append(QStringLiteral("agent_login:%1").arg(agent)); });
    }

    // Call this once the window exists and before the login button is pressed. An earlier call has
    // no window to connect to, and a later one could miss the first mask.
    void follow(LoginWindow *window)
    {
        mWindow = window;
        connect(window, &LoginWindow::logged_in, this, [this] {
            // The text carries the window's state at the moment of the signal, so announcing the
            // login before closing would show up as a different event, not merely as a different
            // order.
            mRecord->events.append(mWindow && !mWindow->isVisible() ? QStringLiteral("logged_in, closed")
                                                                    : QStringLiteral("logged_in, open"));
        });
        // After the window's own slot: the mask as the login answer left it.
        connect(PlatMgr::instance(), &PlatMgr::login_result, this, [this] {
            // Only the first login answer is taken. A second one would overwrite the starting mask
            // with that of a later attempt.
            if (mWindow && mRecord->initialMask < 0)
                mRecord->initialMask = mWindow->taskMask();
        });
    }

private:
    LoadingRecord *mRecord;
    // Turns null by itself when the window is destroyed, which happens during a successful login
    // while the watcher is still connected.
    QPointer<LoginWindow> mWindow;
};

// Shortens a run of answers to one entry, because their number differs from row to row.
// Announcements are kept even when repeated: answer, answer, logged_in, logged_in becomes answer,
// logged_in, logged_in, so a double announcement still fails the comparison.
QStringList withoutRepeats(const QStringList &events)
{
    QStringList out;
    for (const QString &e : events) {
        if (out.isEmpty() || out.last() != e || e != QLatin1String("answer"))
            out.append(e);
    }
    return out;
}

} // namespace

// QObject has to stay the first base, as moc requires with multiple inheritance. Qt Test runs the
// private slots as tests, takes the rows of a test from the slot with the same name plus _data,
// and calls init() and cleanup() around every row.
class TestLoginLoading : public QObject, private LoginRig
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loadings_data();
    void loadings();
    void agentWithoutAuthority();
    void schools_data();
    void schools();
    void failingAnswers_data();
    void failingAnswers();
    void failingBadgePictures();
    void timetableErrorStillCounts();
    void refusedLogin();
    void lateAnswersOfAFailedAttempt();
    void lateAnswerBeforeTheNewAttemptAsks();
    void lateSessionInvalidOfAFailedAttempt();

private:
    LoginWindow *openWindow();
    // Fills the form and presses the login button.
    static void logIn(LoginWindow *window, const QString &account, const QString &password, bool agent);
    QString lastMaskLine() const;
};

void TestLoginLoading::initTestCase()
{
    startRig();
}

void TestLoginLoading::init()
{
    clearRig();
    // Set to true so that loadings() can tell that a login turned it off. Had it started false,
    // that check would pass without any R4412 answer.
    StudentData::instance()->r4412School = true;
}

void TestLoginLoading::cleanup()
{
    mTest->reset();
}

// The window has no parent and is destroyed after a successful login, so callers hold the result
// in a QPointer and test it before use.
LoginWindow *TestLoginLoading::openWindow()
{
    auto *window = new LoginWindow(FeatureServices::ofProgram(), false, false, nullptr);
    window->show();
    return window;
}

// Both kinds of login use the same two fields and the same final button; only the first click
// differs. The widgets are found by object name, so these strings must match the names the window
// sets. The call returns at once, and the tests then wait for the platform's answers.
void TestLoginLoading::logIn(LoginWindow *window, const QString &account, const QString &password, bool agent)
{
    QTest::mouseClick(window->findChild<QPushButton *>(agent ? QStringLiteral("btnAgentLogin")
                                                             : QStringLiteral("btnAccountLogin")),
                      Qt::LeftButton);
    window->findChild<QLineEdit *>(QStringLiteral("editUserName"))->setText(account);
    window->findChild<QLineEdit *>(QStringLiteral("editPassword"))->setText(password);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnLogin")), Qt::LeftButton);
}

// The window logs its mask repeatedly while it loads; the last line shows what it had when it
// decided to close. The result is empty if no such line was logged.
QString TestLoginLoading::lastMaskLine() const
{
    QString last;
    for (const QString &line : mLog->lines()) {
        if (line.startsWith(QLatin1String("checkTaskMask: ")))
            last = line;
    }
    return last;
}

// ---- Successful loadings ------------------------------------------------------------------------

void TestLoginLoading::loadings_data()
{
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("classId");
    // -1 stands for no stored school; the test then leaves the settings alone.
    QTest::addColumn<int>("storedSchool");
    QTest::addColumn<int>("schools");
    // 0 makes the platform's login answer lack a staff id, which costs one more request,
    // /staff/info.htm, in the password rows.
    QTest::addColumn<int>("staffSid");
    // Compared in order, so a change in the order in which the window sends its requests has to be
    // made here too.
    QTest::addColumn<QStringList>("burst");
    // Must be written in alphabetical order, because the test sorts the requests it compares with
    // this list.
    QTest::addColumn<QStringList>("followUps");
    // The bits set right after the login answer, for tasks that need no request in this case. A
    // clear bit is a task still waited for.
    QTest::addColumn<int>("initialMask");

    const QString group = QStringLiteral("/group/list.htm");
    const QString pets = QStringLiteral("/school/pet/config.htm");
    const QString badges = QStringLiteral("/badge/list.htm");
    const QString teams = QStringLiteral("/class/student/team.htm");
    const QString timetable = QStringLiteral("/timetable/class.htm");
    const QString counts = QStringLiteral("/student/badgecount.htm");
    const QString r4412 = QStringLiteral("/schoolinform/groups4412.htm");
    const QString config = QStringLiteral("/school/config.htm");
    const QString staff = QStringLiteral("/staff/info.htm");
    const QString used = QStringLiteral("/user/data.htm?key=badge9");
    const QString students = QStringLiteral("/student/list.htm");
    const QString points = QStringLiteral("/class/student/team/bonuspointlist.htm");
    // What a login with a class sends, up to the point where the rows start to differ. The class
    // id appears in the seat chart's key: class 101 asks for seat_101_0.
    const auto classBurst = [&](const QString &id) {
        return QStringList{
            group,     pets,   badges, teams, QStringLiteral("/user/data.htm?key=seat_%1_0").arg(id),
            timetable, counts, r4412,  config};
    };

    // The staff id came with the login, so its bit 0x20 is set from the start and no
    // /staff/info.htm is sent.
    QTest::newRow("password, own class, school stored, staff id known")
        << false << "101" << 9 << 1 << 2001 << classBurst("101") + QStringList{used}
        << QStringList{points, students} << 0x20;
    // With the staff id unknown, nothing is done beforehand and the mask starts at 0. The staff
    // request goes out just before the one for the used badges.
    QTest::newRow("password, own class, no school stored, one school, staff id unknown")
        << false << "101" << -1 << 1 << 0 << classBurst("101") + QStringList{staff, used}
        << QStringList{points, students} << 0;
    // The choice of school comes before the loading, so the requests are the same as with a stored
    // school.
    QTest::newRow("password, own class, no school stored, two schools")
        << false << "101" << -1 << 2 << 2001 << classBurst("101") + QStringList{used}
        << QStringList{points, students} << 0x20;
    // A class missing from the teacher's group list gets the full burst but no student list
    // afterwards; the points are still asked for.
    QTest::newRow("password, class not the teacher's")
        << false << "57" << 9 << 1 << 2001 << classBurst("57") + QStringList{used} << QStringList{points}
        << 0x20;
    // Without a class, only the group list (0x1, with 0x2 for the students), the used badges
    // (0x80) and the pets (0x2000) are open. All fourteen bits are 0x3fff, and 0x3fff less 0x2083
    // is 0x1f7c.
    QTest::newRow("password, no class, school stored, staff id known")
        << false << "" << 9 << 1 << 2001 << QStringList{group, pets, used} << QStringList() << 0x1f7c;
    // The same as the row before, less 0x20 for the staff id that must now be fetched: 0x1f7c -
    // 0x20 = 0x1f5c.
    QTest::newRow("password, no class, no school stored, staff id unknown")
        << false << "" << -1 << 1 << 0 << QStringList{group, pets, staff, used} << QStringList() << 0x1f5c;
    // An agent loads the badge list and pictures (0x4, 0x8), the used badges (0x80), the counts
    // (0x200) and the pets (0x2000). Together these are 0x228c, and 0x3fff less 0x228c leaves
    // 0x1d73.
    QTest::newRow("agent, school stored")
        << true << "57" << 9 << 1 << 0
        << QStringList{QStringLiteral("/school/pet/config.htm"), badges, used, counts} << QStringList()
        << 0x1d73;
    // Without a school the used badges are not asked for, so their bit is set beforehand: 0x1d73 +
    // 0x80 = 0x1df3.
    QTest::newRow("agent, no school stored")
        << true << "57" << -1 << 1 << 0
        << QStringList{QStringLiteral("/school/pet/config.htm"), badges, counts} << QStringList() << 0x1df3;
}

void TestLoginLoading::loadings()
{
    QFETCH(bool, agent);
    QFETCH(QString, classId);
    QFETCH(int, storedSchool);
    QFETCH(int, schools);
    QFETCH(int, staffSid);
    QFETCH(QStringList, burst);
    QFETCH(QStringList, followUps);
    QFETCH(int, initialMask);

    Settings *settings = Settings::instance();
    // The class is stored before the window is opened, as on a PC where it was chosen earlier. 101
    // is one of the teacher's own classes in the fake data and 57 is not.
    if (!classId.isEmpty())
        PcClass(*settings).set(
            classId == QLatin1String("101") ? QStringLiteral("三年级一班") : QStringLiteral("外班"), classId, PcClass::AtThePc);
    if (storedSchool > 0) {
        settings->setSchoolId(storedSchool);
        settings->setSchoolName(QStringLiteral("示范小学"));
    }
    // The platform knows an agent by the joined name, so the account has to be registered as A_57
    // although only A is typed.
    const QString loginName =
        agent ? QStringLiteral("%1_%2").arg(QLatin1String(kAgent), classId) : QString::fromLatin1(kAccount);
    mTest->platform.addAccount(loginName, QString::fromLatin1(kPassword),
                               agent ? LoginTest::agentObject(3002, true)
                                     : LoginTest::teacherObject(3001, schools, staffSid));
    // Has to exist before the login, because the row with two schools opens a dialog during it. In
    // the other rows it finds nothing to answer.
    SchoolDialogAnswerer schoolChoice(SchoolDialogAnswerer::PressOk, 0);

    LoadingRecord record;
    // Declared after the record and before the window: the watcher is then destroyed before the
    // record it writes to, and its slots run before the window's.
    LoadingWatcher watcher(&record);
    QPointer<LoginWindow> window = openWindow();
    watcher.follow(window);
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    logIn(window, QString::fromLatin1(agent ? kAgent : kAccount), QString::fromLatin1(kPassword), agent);

    // wait() succeeds only on a signal that arrives while it is waiting, which holds here because
    // the login needs answers from the platform.
    QVERIFY(successed.wait(20000));
    QCOMPARE(mBoxes->count(), 0);
    QCOMPARE(record.initialMask, initialMask);
    // Every answer came while the window was open; it closed on the last one and then announced
    // the login, the agent flag last.
    QVERIFY(record.openAtEveryAnswer);
    // The window is destroyed some time after it closes. The pause that follows gives an extra
    // announcement time to appear in the record before it is compared.
    QTRY_VERIFY(!window);
    QTest::qWait(300);
    const QStringList events = withoutRepeats(record.events);
    QCOMPARE(events, QStringList({QStringLiteral("answer"), QStringLiteral("logged_in, closed"),
                                  QStringLiteral("agent_login:%1").arg(agent)}));
    // One digit for each of the fourteen tasks. The window may close only when all of them are 1.
    QCOMPARE(lastMaskLine(), QStringLiteral("checkTaskMask: 11111111111111"));

    // The requests: the login, then the loading's own in the order sent, then those that answers
    // asked for.
    const QStringList sent = mTest->sentPaths();
    // Checked first, so that a missing or extra request prints the whole list. The first row
    // expects 1 login + 10 in the burst + 2 follow-ups = 13.
    QVERIFY2(sent.size() == 1 + burst.size() + followUps.size(), qPrintable(sent.join(QLatin1Char(' '))));
    QCOMPARE(sent.first(), QStringLiteral("/authen.htm"));
    QCOMPARE(sent.mid(1, burst.size()), burst);
    // The follow-ups wait for different answers, so their order depends on which of those comes
    // first. Sorting removes that chance from the comparison.
    QStringList later = sent.mid(1 + burst.size());
    later.sort();
    QCOMPARE(later, followUps);

    const FakePlatform::Request login =
        mTest->platform.last(FakePlatform::Platform, QStringLiteral("/authen.htm"));
    // The credentials travel encrypted in one field, so they are decrypted here to see which user
    // name was really sent.
    const QJsonObject credentials =
        QJsonDocument::fromJson(aesDecrypt(login.value(QStringLiteral("userex"))).toUtf8()).object();
    QCOMPARE(credentials.value(QLatin1String("userName")).toString(), loginName);
    // The account kept for the session is the name as typed, A, and not the A_57 that was sent.
    QCOMPARE(PlatMgr::instance()->agentAccount(), agent ? QString::fromLatin1(kAgent) : QString());

    // The class in use, and the school of the session.
    QCOMPARE(ClassContext::instance()->classId, classId);
    QCOMPARE(ClassContext::instance()->groupType(), 0);
    // 9 is both the stored school of these rows and the first school in the platform's answer,
    // which the answerer picks when there are two.
    if (!agent)
        QCOMPARE(settings->schoolId(), 9);
    if (!classId.isEmpty() && !agent) {
        // The points are asked for by day and lesson, and the lesson is read from the timetable's
        // answer. That is why this request cannot be part of the burst.
        const FakePlatform::Request points = mTest->platform.last(
            FakePlatform::Platform, QStringLiteral("/class/student/team/bonuspointlist.htm"));
        QCOMPARE(points.value(QStringLiteral("day")), QStringLiteral("2024-03-05"));
        QCOMPARE(points.value(QStringLiteral("lesson")), QStringLiteral("3"));
        QCOMPARE(mTest->platform.last(FakePlatform::CmdClient, QStringLiteral("/timetable/class.htm"))
                     .value(QStringLiteral("date")),
                 QStringLiteral("2024-03-05"));
        // The sample school takes no part in the R4412 query.
        QCOMPARE(StudentData::instance()->r4412School, false);
    }

    // A password login is remembered; an agent's is not.
    QList<UsedAccount> remembered;
    settings->loadUsedAccounts(remembered);
    QCOMPARE(remembered.isEmpty(), agent);
    if (!agent) {
        QCOMPARE(remembered.first().name, QString::fromLatin1(kAccount));
        // The dialog is expected only when no school is stored and the teacher has at least two;
        // with one school there is nothing to choose.
        QCOMPARE(schoolChoice.titles.size(), storedSchool > 0 ? 0 : schools >= 2 ? 1 : 0);
    }
    // No secret reaches the log.
    for (const QString &line : mLog->lines())
        QVERIFY2(!line.contains(QLatin1String(kPassword)), qPrintable(line));
}

// An agent whose account lacks the right to award badges passes the platform's login but is turned
// away before any loading starts.
void TestLoginLoading::agentWithoutAuthority()
{
    QTemporaryDir dir;
    // Replaces the word for a badge with one of the test's own, so the message below proves that
    // the window uses the configured word and not a fixed one. The directory must last until the
    // end of the test, since it holds the alias file.
    QVERIFY(useBadgeWord(dir.filePath(QStringLiteral("alias.txt")), QStringLiteral("星星章")));

    PcClass(*Settings::instance()).set(QStringLiteral("外班"), QStringLiteral("57"), PcClass::AtThePc);
    mTest->platform.addAccount(QStringLiteral("A_57"), QString::fromLatin1(kPassword),
                               LoginTest::agentObject(3002, false));
    QPointer<LoginWindow> window = openWindow();
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    logIn(window, QString::fromLatin1(kAgent), QString::fromLatin1(kPassword), true);

    QVERIFY(mBoxes->waitForBoxes(1, 20000));
    QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
    QCOMPARE(mBoxes->last().message, QStringLiteral("您未被授权颁发星星章"));
    // The logout is sent without holding up the message box, so it is waited for and not checked
    // at once.
    QTRY_COMPARE(mTest->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1);
    QVERIFY(!PlatMgr::instance()->loggedIn());
    // Exactly these two: not one loading request may go out for an agent who was refused.
    QCOMPARE(mTest->sentPaths(), QStringList({QStringLiteral("/authen.htm"), QStringLiteral("/logout.htm")}));
    QVERIFY(window && window->isVisible());
    QVERIFY(window->findChild<QPushButton *>(QStringLiteral("btnLogin"))->isEnabled());
    QCOMPARE(successed.count(), 0);
}

// ---- Schools ------------------------------------------------------------------------------------

void TestLoginLoading::schools_data()
{
    QTest::addColumn<int>("schools");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("storedId");
    QTest::addColumn<QString>("storedName");

    QTest::newRow("none") << 0 << int(SchoolDialogAnswerer::PressOk) << 0 << "学校列表为空" << -1 << "";
    QTest::newRow("one, stored without asking")
        << 1 << int(SchoolDialogAnswerer::PressOk) << 0 << "" << 9 << "示范小学";
    QTest::newRow("two, Escape keeps the first")
        << 2 << int(SchoolDialogAnswerer::PressEscape) << 0 << "" << 9 << "示范小学";
    QTest::newRow("two, the second picked")
        << 2 << int(SchoolDialogAnswerer::PressOk) << 1 << "" << 10 << "示范小学北校区";
}

// No class is in use here, which keeps the loading short; the group list and the pets still carry
// the school's id.
void TestLoginLoading::schools()
{
    QFETCH(int, schools);
    QFETCH(int, action);
    QFETCH(int, pick);
    QFETCH(QString, box);
    QFETCH(int, storedId);
    QFETCH(QString, storedName);

    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                               LoginTest::teacherObject(3001, schools, 2001));
    SchoolDialogAnswerer schoolChoice(SchoolDialogAnswerer::Action(action), pick);
    QPointer<LoginWindow> window = openWindow();
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    logIn(window, QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), false);

    if (box.isEmpty()) {
        QVERIFY(successed.wait(20000));
        QCOMPARE(mBoxes->count(), 0);
        const FakePlatform::Request groups =
            mTest->platform.last(FakePlatform::Platform, QStringLiteral("/group/list.htm"));
        // Both requests must carry the chosen id, 10 in the last row, which shows that the choice
        // takes effect before the loading starts.
        QCOMPARE(groups.value(QStringLiteral("parent")).toInt(), storedId);
        QCOMPARE(mTest->platform.last(FakePlatform::Platform, QStringLiteral("/school/pet/config.htm"))
                     .value(QStringLiteral("groupId")),
                 QString::number(storedId));
    } else {
        // Without a school there is nothing to load for, so the session just opened is ended again
        // and the form is given back.
        QVERIFY(mBoxes->waitForBoxes(1, 20000));
        QCOMPARE(mBoxes->last().title, QStringLiteral("错误"));
        QCOMPARE(mBoxes->last().message, box);
        QTRY_COMPARE(mTest->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1);
        QVERIFY(!PlatMgr::instance()->loggedIn());
        QVERIFY(window && window->isVisible());
        QVERIFY(window->findChild<QPushButton *>(QStringLiteral("btnLogin"))->isEnabled());
    }
    // Checked for failures as well: a login without schools must leave the settings as they were.
    QCOMPARE(Settings::instance()->schoolId(), storedId);
    QCOMPARE(Settings::instance()->schoolName(), storedName);
    if (schools >= 2) {
        QCOMPARE(schoolChoice.titles, QStringList{QStringLiteral("请选择所在校区")});
        // The names have to be in the order of the platform's answer, because the row's pick is an
        // index into this list.
        QCOMPARE(schoolChoice.names.first(),
                 QStringList({QStringLiteral("示范小学"), QStringLiteral("示范小学北校区")}));
    } else {
        QVERIFY(schoolChoice.titles.isEmpty());
    }
}

// ---- Failures -----------------------------------------------------------------------------------

void TestLoginLoading::failingAnswers_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("emptyReply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("missing");

    const int platform = FakePlatform::Platform;
    // The student list is asked for only after the group list, so its bit 0x2 stays clear along
    // with 0x1.
    QTest::newRow("group list") << platform << "/group/list.htm" << false << "警告"
                                << "获取数据失败:出错了" << (0x1 | 0x2);
    QTest::newRow("student list") << platform << "/student/list.htm" << false << "错误"
                                  << "学生列表更新失败: 出错了" << 0x2;
    // The pictures are downloaded from the badge list, so a failed list leaves 0x4 and 0x8 both
    // clear.
    QTest::newRow("badge list") << platform << "/badge/list.htm" << false << "错误"
                                << "更新数据失败:出错了" << (0x4 | 0x8);
    QTest::newRow("teams") << platform << "/class/student/team.htm" << false << "登录"
                           << "获取小组数据失败:出错了" << 0x10;
    QTest::newRow("teacher id") << platform << "/staff/info.htm" << false << "登录"
                                << "获取教师信息失败:出错了" << 0x20;
    // The seat chart and the used badges share the user-data route; only the seat chart fails
    // the loading.
    QTest::newRow("seat chart") << platform << "/user/data.htm" << false << "登录"
                                << "获取座次表数据失败:出错了" << 0x800;
    // An empty reply has no error text of its own, so the message ends in the general one for a
    // failed connection.
    QTest::newRow("seat chart, no reply") << platform << "/user/data.htm" << true << "登录"
                                          << "获取座次表数据失败:网络连接失败" << 0x800;
}

void TestLoginLoading::failingAnswers()
{
    QFETCH(int, base);
    QFETCH(QString, path);
    QFETCH(bool, emptyReply);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, missing);

    PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
    // The staff id is 0 so that /staff/info.htm is requested at all; with a known id the teacher
    // id row would have nothing to fail.
    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                               LoginTest::teacherObject(3001, 1, 0));
    if (emptyReply)
        mTest->platform.setBody(FakePlatform::Base(base), path, QByteArray());
    else
        mTest->platform.setCode(FakePlatform::Base(base), path, 1010, QStringLiteral("出错了"));

    QPointer<LoginWindow> window = openWindow();
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    logIn(window, QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), false);

    QVERIFY(mBoxes->waitForBoxes(1, 20000));
    QCOMPARE(mBoxes->last().title, title);
    QCOMPARE(mBoxes->last().message, text);
    // The login is refused and its session ended on the platform; the failed tasks' bits stay
    // clear and the window stays open, its form back for another attempt.
    QTRY_COMPARE_WITH_TIMEOUT(mTest->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1,
                              20000);
    QVERIFY(!PlatMgr::instance()->loggedIn());
    // Only the listed bits are looked at. How many others are set depends on which answers came
    // before the refusal.
    QCOMPARE(window->taskMask() & missing, 0);
    QTest::qWait(200);
    // The pause lets a second failure arrive. In the seat chart rows the used badges fail too, and
    // they must not open another box.
    QCOMPARE(mBoxes->count(), 1);
    QCOMPARE(successed.count(), 0);
    QVERIFY(window && window->isVisible());
    for (const char *name : {"btnLogin", "btnAccountLogin", "editUserName", "editPassword"})
        QVERIFY2(window->findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
}

// The picture downloads of the cloud client report success whatever became of the files, so a
// failure is given as the client would send one, while the window waits for the pictures.
void TestLoginLoading::failingBadgePictures()
{
    // Pictures already on disk would not be downloaded again, and then the delays below would hold
    // nothing back.
    QDir(mTest->env.dataFile(QStringLiteral("badge"))).removeRecursively();
    for (const char *picture : {"praise_listen.png", "praise_speak.png", "praise_help.png",
                                "improve_talk.png", "improve_homework.png"})
        mTest->platform.setDelay(FakePlatform::Platform,
                                 QStringLiteral("/upload/badge/") + QLatin1String(picture), 4000);
    // The order of events is: every other task finishes, the test sends a failure by hand, and
    // about 4 seconds after the request the real downloads end with success.
    PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                               LoginTest::teacherObject(3001, 1, 2001));
    QPointer<LoginWindow> window = openWindow();
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    logIn(window, QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), false);

    // Everything else is in first: the refused login ends its session, and answers after that count
    // for nothing.
    QTRY_COMPARE_WITH_TIMEOUT(window->taskMask(), LoginWindow::kAllTasks & ~0x8, 20000);
    // Created before the signal is sent by hand, so that one counts as the first and the real end
    // of the downloads as the second.
    QSignalSpy picturesDone(PlatMgr::instance()->badges(), &BadgeApi::badge_image_download_result);
    Q_EMIT PlatMgr::instance()->badges()->badge_image_download_result(false);
    QVERIFY(mBoxes->waitForBoxes(1));
    QCOMPARE(mBoxes->last().title, QStringLiteral("错误"));
    QCOMPARE(mBoxes->last().message, QStringLiteral("下载数据时发生错误"));
    // The real end of the downloads comes later and is not taken for this attempt's.
    QTRY_COMPARE_WITH_TIMEOUT(picturesDone.count(), 2, 20000);
    QCOMPARE(picturesDone.last().at(0).toBool(), true);
    QTest::qWait(200);
    // The late success must not set the picture bit, or the refused login would be complete and
    // the window would close.
    QCOMPARE(window->taskMask(), LoginWindow::kAllTasks & ~0x8);
    QCOMPARE(successed.count(), 0);
    QVERIFY(window->isVisible());
    QVERIFY(window->findChild<QPushButton *>(QStringLiteral("btnLogin"))->isEnabled());
}

// A failed timetable is the exception among the class's requests: its task is counted as done, no
// box appears and the login goes through.
void TestLoginLoading::timetableErrorStillCounts()
{
    PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                               LoginTest::teacherObject(3001, 1, 2001));
    mTest->platform.setCode(FakePlatform::CmdClient, QStringLiteral("/timetable/class.htm"), 1005,
                            QStringLiteral("签名错误"));
    QPointer<LoginWindow> window = openWindow();
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    logIn(window, QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), false);

    QVERIFY(successed.wait(20000));
    QCOMPARE(mBoxes->count(), 0);
    // Without a timetable no lesson is under way: the team points of lesson -1.
    const FakePlatform::Request points = mTest->platform.last(
        FakePlatform::Platform, QStringLiteral("/class/student/team/bonuspointlist.htm"));
    QCOMPARE(points.value(QStringLiteral("lesson")), QStringLiteral("-1"));
    QVERIFY(mLog->contains(QStringLiteral("get_team_compete_scores")));
}

void TestLoginLoading::refusedLogin()
{
    // No account is added in this test, so the platform refuses the name and password.
    QPointer<LoginWindow> window = openWindow();
    logIn(window, QString::fromLatin1(kAccount), QStringLiteral("wrong"), false);

    QVERIFY(mBoxes->waitForBoxes(1, 20000));
    QCOMPARE(mBoxes->last().title, QStringLiteral("登录结果"));
    QCOMPARE(mBoxes->last().message, QStringLiteral("登录失败:用户名或密码错误"));
    QVERIFY(window && window->isVisible());
    QVERIFY(window->findChild<QPushButton *>(QStringLiteral("btnLogin"))->isEnabled());
    QVERIFY(window->findChild<QLineEdit *>(QStringLiteral("editUserName"))->isEnabled());
    QTest::qWait(200);
    // A refused login opens no session, so neither loading requests nor a logout may follow. The
    // pause before this gives a stray one time to be sent.
    QCOMPARE(mTest->sentPaths(), QStringList{QStringLiteral("/authen.htm")});
    QList<UsedAccount> remembered;
    Settings::instance()->loadUsedAccounts(remembered);
    QVERIFY(remembered.isEmpty());
}

// A failed attempt's requests still answer after the teacher tried again: they must neither
// complete nor fail the new attempt, which closes only on its own answers.
void TestLoginLoading::lateAnswersOfAFailedAttempt()
{
    PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                               LoginTest::teacherObject(3001, 1, 2001));
    mTest->platform.setCode(FakePlatform::Platform, QStringLiteral("/user/data.htm"), 1010,
                            QStringLiteral("出错了"));
    const QString counts = QStringLiteral("/student/badgecount.htm");
    mTest->platform.setDelay(FakePlatform::Platform, counts, 3000);

    QPointer<LoginWindow> window = openWindow();
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    QSignalSpy countAnswers(PlatMgr::instance()->badges(), &BadgeApi::get_badge_count_result);
    logIn(window, QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), false);
    QVERIFY(mBoxes->waitForBoxes(1, 20000));
    QCOMPARE(mBoxes->last().message, QStringLiteral("获取座次表数据失败:出错了"));
    // Confirms the setup: the box came before the delayed count, so that answer is still out when
    // the second attempt starts.
    QCOMPARE(countAnswers.count(), 0);

    // Again, with the seat chart mended and the new count slower than the old one.
    mTest->platform.clearFaults();
    mTest->platform.setDelay(FakePlatform::Platform, counts, 7000);
    // The form still holds the name and password, so pressing the button is enough for another
    // attempt.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnLogin")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(mTest->platform.count(FakePlatform::Platform, counts), 2, 20000);
    // The old session went first.
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1);

    // Everything of the new attempt is in but its count, and the old count has come.
    QTRY_COMPARE_WITH_TIMEOUT(window->taskMask(), LoginWindow::kAllTasks & ~0x200, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(countAnswers.count(), 1, 20000);
    QTest::qWait(300);
    QVERIFY2(window && window->isVisible(), "closed on the failed attempt's answer");
    QCOMPARE(successed.count(), 0);
    QCOMPARE(window->taskMask(), LoginWindow::kAllTasks & ~0x200);

    // The window is known to be open still, so this waits for the signal that the new attempt's
    // own count brings.
    QVERIFY(successed.wait(20000));
    QCOMPARE(countAnswers.count(), 2);
    // The one box is the first attempt's; the second must have added none.
    QCOMPARE(mBoxes->count(), 1);
}

// A request the loading sends only after another has answered (the student list after the group
// list) may still be out from the failed attempt when the new attempt has not sent its own yet:
// that late answer is not the new attempt's, whatever it says.
void TestLoginLoading::lateAnswerBeforeTheNewAttemptAsks()
{
    PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                               LoginTest::teacherObject(3001, 1, 2001));
    mTest->platform.setCode(FakePlatform::Platform, QStringLiteral("/user/data.htm"), 1010,
                            QStringLiteral("出错了"));
    const QString students = QStringLiteral("/student/list.htm");
    mTest->platform.setCode(FakePlatform::Platform, students, 1010, QStringLiteral("名单出错"));
    mTest->platform.setDelay(FakePlatform::Platform, students, 3000);
    // The seat chart fails only once the student list is asked for: the refused login's logout
    // stops every later request of the attempt.
    mTest->platform.setDelay(FakePlatform::Platform, QStringLiteral("/user/data.htm"), 1000);

    QPointer<LoginWindow> window = openWindow();
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    QSignalSpy studentAnswers(PlatMgr::instance()->classes(), &ClassDataApi::get_student_list_result);
    logIn(window, QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), false);
    QVERIFY(mBoxes->waitForBoxes(1, 20000));
    QCOMPARE(mBoxes->last().message, QStringLiteral("获取座次表数据失败:出错了"));
    // The failed attempt's student list is on its way, its failure held back at the platform.
    QTRY_COMPARE_WITH_TIMEOUT(mTest->platform.count(FakePlatform::Platform, students), 1, 20000);
    QCOMPARE(studentAnswers.count(), 0);

    // Again, with everything mended but the group list slower than that failure: the new
    // attempt asks for its students only once the group list is in.
    mTest->platform.clearFaults();
    mTest->platform.setDelay(FakePlatform::Platform, QStringLiteral("/group/list.htm"), 6000);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnLogin")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(studentAnswers.count(), 1, 20000);
    QCOMPARE(studentAnswers.first().at(0).toInt(), 1010);
    // Still one request at the platform, so the 1010 just received can only belong to the first
    // attempt.
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, students), 1);
    QTest::qWait(300);
    QCOMPARE(mBoxes->count(), 1);
    QVERIFY2(window && window->isVisible(), "closed on the failed attempt's answer");
    // The late failure must open no box, and it must not mark the students as loaded either.
    QCOMPARE(window->taskMask() & 0x2, 0);

    // The new attempt's own student list completes it.
    QTRY_COMPARE_WITH_TIMEOUT(successed.count(), 1, 20000);
    // In total: two requests, two answers and one logout, so the old failure did not end the new
    // session.
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, students), 2);
    QCOMPARE(studentAnswers.count(), 2);
    QCOMPARE(studentAnswers.last().at(0).toInt(), 0);
    QCOMPARE(mBoxes->count(), 1);
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1);
}

// The new attempt's logout ends the failed attempt's session, and a request of that session can
// still come back "session invalid" once the new attempt's own answer of the kind is in: it must
// neither fail the new attempt nor end the new session.
void TestLoginLoading::lateSessionInvalidOfAFailedAttempt()
{
    PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
    mTest->platform.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword),
                               LoginTest::teacherObject(3001, 1, 2001));
    mTest->platform.setCode(FakePlatform::Platform, QStringLiteral("/user/data.htm"), 1010,
                            QStringLiteral("出错了"));
    const QString teams = QStringLiteral("/class/student/team.htm");
    mTest->platform.setSessionInvalid(FakePlatform::Platform, teams);
    mTest->platform.setDelay(FakePlatform::Platform, teams, 4000);

    QPointer<LoginWindow> window = openWindow();
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    QSignalSpy teamAnswers(PlatMgr::instance()->classes(), &ClassDataApi::get_team_result);
    QSignalSpy invalid(PlatMgr::instance(), &PlatMgr::session_invalid);
    logIn(window, QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), false);
    QVERIFY(mBoxes->waitForBoxes(1, 20000));
    QCOMPARE(mBoxes->last().message, QStringLiteral("获取座次表数据失败:出错了"));
    QTRY_COMPARE_WITH_TIMEOUT(mTest->platform.count(FakePlatform::Platform, teams), 1, 20000);
    QCOMPARE(teamAnswers.count(), 0);

    // Again, with everything mended and the count slow enough for both team answers to come
    // while the window still loads.
    mTest->platform.clearFaults();
    // Without this the second attempt could finish and close the window before the old team answer
    // arrives.
    mTest->platform.setDelay(FakePlatform::Platform, QStringLiteral("/student/badgecount.htm"), 8000);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnLogin")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(teamAnswers.count(), 2, 20000);
    // Either answer may come first, so the codes are sorted: -2 from the ended session, then 0
    // from the new one.
    QList<int> codes{teamAnswers.at(0).at(0).toInt(), teamAnswers.at(1).at(0).toInt()};
    std::sort(codes.begin(), codes.end());
    QCOMPARE(codes, QList<int>({-2, 0}));
    QTest::qWait(300);
    QCOMPARE(mBoxes->count(), 1);
    QVERIFY2(window && window->isVisible(), "closed on the failed attempt's answer");
    // The team bit 0x10, set by the new attempt's own answer, must not be taken back by the old
    // one.
    QVERIFY(window->taskMask() & 0x10);
    QCOMPARE(successed.count(), 0);
    // session_invalid speaks for the current session, so an answer from the ended one must not
    // raise it.
    QCOMPARE(invalid.count(), 0);
    QVERIFY(PlatMgr::instance()->loggedIn());

    QTRY_COMPARE_WITH_TIMEOUT(successed.count(), 1, 20000);
    QCOMPARE(mBoxes->count(), 1);
    QCOMPARE(invalid.count(), 0);
    // Only the logout between the two attempts. A second one would mean that the late answer had
    // ended the new session.
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1);
}

// Supplies main() with the application object that the widgets need. The .moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLoginLoading)
#include "tst_loginloading.moc"
