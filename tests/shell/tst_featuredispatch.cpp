// The panel's feature dispatch against the fake platform and a fake station on loopback, with
// recording openers in place of the feature windows: the pre-check and what it shows, features
// that wait for the station or a login and then open by themselves, agents, the courseware
// toggle, the tools menu, the roll call, settings and quit.
#include "shell/pcclass.h"
#include "panelrig.h"

#include "cloud/coursewareapi.h"
#include "cloud/platmgr.h"

#include "fakestation.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "platform/bluetoothstack.h"
#include "scriptedbluetoothstack.h"
#include "shell/authorizerselectdialog.h"
#include "shell/featureregistry.h"
#include "shell/loginwindow.h"
#include "shell/panelfeatures.h"
#include "shell/panelstartup.h"
#include "shell/rightedgeplacement.h"
#include "shell/tfloatwindow.h"
#include "shell/tmainwindow.h"
#include "shell/tsettingwindow.h"
#include "shell/tstatuswindow.h"
#include "shell/updater.h"
#include "shell/updatercommandline.h"
#include "station/r2208comunicator.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The address initTestCase() starts the fake station on. connectStation() dials it, and init()
// puts it back as the configured station before each test, since some tests configure another
// address or none.
const char kStationAddr[] = "00:11:22:33:44:77";

// What the panel asked of the feature openers, in order: "attendance", "quick",
// "paper-create", "paper-list", "bank", "compete", "roster", "tools", "rollcall".
struct OpenerRecord
{
    // Openers append here in the order they run, so comparing the whole list checks both what
    // opened and that nothing else did.
    QStringList calls;
    // Stays -1 until showPaperList() runs, which no real position below the panel's top would
    // give.
    int paperListY = -1;
    // The recorded windows delete themselves on close, so guarded pointers are needed: one that
    // has gone reads as null here instead of dangling.
    QList<QPointer<QWidget>> windows;
    // The object the paper test's create() handed to the panel. The panel's widget is its parent,
    // so this turns null when the panel drops it or is destroyed.
    QPointer<QObject> processor;
};

// Stands in for the command line the panel quits through, so a quit raises a counter instead of
// ending the test program, and startDetached() launches nothing. It keeps a bare pointer to the
// caller's counter, so the counter must outlive the panel that owns this object; the tests declare
// it before the panel for that reason.
class CountingQuit : public UpdaterCommandLine
{
public:
    explicit CountingQuit(int *quits) : mQuits(quits) {}
    bool startDetached(const QString &, const QStringList &) override { return false; }
    void quit() override { ++*mQuits; }

private:
    int *mQuits;
};

// Answers the authoriser choice from the event loop of its exec(): OK on the second teacher, or
// Cancel; keeps the titles it saw.
class AuthorizerAnswerer : public QObject
{
public:
    // The choice dialog blocks its caller inside exec(), but exec() runs an event loop, so this 20
    // ms timer still fires there and look() can press a button. The object must therefore exist
    // before the call that raises the dialog.
    explicit AuthorizerAnswerer(bool accept) : mAccept(accept)
    {
        connect(&mTimer, &QTimer::timeout, this, &AuthorizerAnswerer::look);
        mTimer.start(20);
    }
    QStringList titles;

private:
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<AuthorizerSelectDialog *>(w);
            // A dialog is answered once, even if the timer fires again before it has closed.
            // Because mSeen holds guarded pointers, a deleted dialog's entry becomes null and a
            // new dialog at the same address is not mistaken for it.
            if (!dialog || !dialog->isVisible() || mSeen.contains(dialog))
                continue;
            mSeen.append(dialog);
            titles.append(dialog->windowTitle());
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            if (mAccept) {
                // Row 1 is the second teacher listed. For the candidates 1001, -1003 and 1002 the
                // expected choice is 1002, which holds only if 1003, who may not award badges, was
                // left out of the list; otherwise row 1 would be 1003.
                dialog->findChild<QListWidget *>(QStringLiteral("listWidget"))->setCurrentRow(1);
                buttons->button(QDialogButtonBox::Ok)->click();
            } else {
                buttons->button(QDialogButtonBox::Cancel)->click();
            }
        }
    }
    bool mAccept;
    QTimer mTimer;
    QList<QPointer<AuthorizerSelectDialog>> mSeen;
};

// Builds one student, whose list of card addresses stays empty without a card. The number is
// padded to at least four digits and never cut, so sid 101001 gives C0DE101001, while sid 7 would
// give C0DE0007.
Student cardStudent(int sid, bool withCard)
{
    Student s;
    s.sid = sid;
    s.empName = QStringLiteral("学生%1").arg(sid);
    if (withCard)
        s.macs << QStringLiteral("C0DE%1").arg(sid, 4, 10, QLatin1Char('0'));
    return s;
}

// Finds the login windows by walking the program's top-level widgets, since the panel is not asked
// for them. Hidden ones are skipped, so the size of the result tells how many the user would see.
QList<LoginWindow *> loginWindows()
{
    QList<LoginWindow *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *login = qobject_cast<LoginWindow *>(w); login && login->isVisible())
            out << login;
    }
    return out;
}

// Returns the first visible settings window, or null when there is none. agentOnlyBadges() relies
// on the null to prove that settings were refused.
TSettingWindow *settingWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TSettingWindow *>(w); window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

// Each test, and each data row of one, runs between init() and cleanup(). init() resets the shared
// station, settings and student data and registers the recorders, the test builds its own panel on
// the stack, and the recorders write into mOpened for the test to compare. QObject has to stay the
// first base class, because moc requires it.
class TestFeatureDispatch : public QObject, public PanelRig
{
    Q_OBJECT
    OpenerRecord mOpened;

    // The connection is made asynchronously, so this polls the state while qWait() keeps events
    // running. It gives up after 15 seconds and returns false, so callers must check the result.
    bool connectStation()
    {
        link()->connectDevice(QString::fromLatin1(kStationAddr));
        QElapsedTimer clock;
        clock.start();
        while (link()->connectState() != 2 && clock.elapsed() < 15000)
            QTest::qWait(20);
        return link()->connectState() == 2;
    }
    // Logs in through PlatMgr directly, without a login window. The spy is set up before login()
    // so that the result cannot be missed. A timeout of 20 seconds and a result code other than 0
    // both count as failure.
    bool logIn(const QString &user = QString::fromLatin1(FakePlatform::kTeacher))
    {
        QSignalSpy result(PlatMgr::instance(), &PlatMgr::login_result);
        PlatMgr::instance()->login(user, QString::fromLatin1(FakePlatform::kPassword));
        return result.wait(20000) && result.last().at(0).toInt() == 0;
    }
    // An agent account acting for the given teachers, each allowed to award badges or not.
    void addAgent(const QString &name, const QList<QPair<int, bool>> &authorizers)
    {
        QJsonObject o = LoginTest::agentObject(3001, true);
        QJsonArray list;
        // The permission is carried by userAgentBusinessIds: a list holding 1 lets the agent award
        // that teacher's badges, one holding 2 does not. {1001, true} becomes user t1001 with the
        // ids [1].
        for (const auto &a : authorizers) {
            list.append(QJsonObject{
                {QStringLiteral("userName"), QStringLiteral("t%1").arg(a.first)},
                {QStringLiteral("userId"), a.first},
                {QStringLiteral("realName"), QStringLiteral("老师%1").arg(a.first)},
                {QStringLiteral("userAgentBusinessIds"), a.second ? QJsonArray{1} : QJsonArray{2}}});
        }
        // insert() replaces any value already under this key, so the account acts for exactly the
        // teachers passed in, whatever agentObject() put there.
        o.insert(QStringLiteral("authorizers"), list);
        mTest->platform.addAccount(name, QString::fromLatin1(FakePlatform::kPassword), o);
    }
    // With `agentMode` the panel knows of the agent login too, as the login window tells it.
    bool logInAgent(const QList<QPair<int, bool>> &authorizers, bool agentMode = true)
    {
        addAgent(QStringLiteral("agent_x"), authorizers);
        if (!logIn(QStringLiteral("agent_x")))
            return false;
        // Set only after the login has succeeded. preCheck() passes false, so its agent row has to
        // be refused on the strength of the logged-in account alone.
        if (agentMode)
            PlatMgr::instance()->set_agent_login(true);
        return true;
    }
    // Fills in the current class and its students, with cards going to the first `withCards` of
    // them: setClass(3, 1) gives 101001 a card and leaves 101002 and 101003 without. The class id
    // is always set, so a test that wants no class chosen has to clear it after this call.
    void setClass(int students, int withCards)
    {
        ClassContext::instance()->classId = QStringLiteral("101");
        ClassContext::instance()->className = QStringLiteral("三年级一班");
        QList<Student> list;
        for (int i = 0; i < students; ++i)
            list << cardStudent(101001 + i, i < withCards);
        StudentData::instance()->setStudents(list);
    }
    // Builds a plain window of a known size, records its name and leaves it hidden. Showing and
    // placing it is the panel's part, which is what the position checks measure, so the sizes
    // given here come back in those expected positions.
    QWidget *recordWindow(const QString &name, QSize size)
    {
        mOpened.calls << name;
        auto *window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        // Closing destroys the window while hiding keeps it. The tools test depends on the
        // difference, since its menu must survive being toggled off.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(name);
        window->resize(size);
        mOpened.windows << window;
        return window;
    }
    // Registers recording entries and implementations in place of the feature folders', with
    // the checks those register.
    void installOpeners()
    {
        // Starts from an empty record, so calls and windows of the previous test cannot count in
        // this one.
        mOpened = OpenerRecord();
        FeatureRegistry *registry = FeatureRegistry::instance();
        // Attendance, quick question and group competition share these checks. Exclusive features
        // are the ones that raise close_old_win when they open, which several tests count.
        const FeatureChecks withCards = FeatureChecks().station().loggedIn().cards().exclusive();
        registry->add(entry(FeatureId::kAttendance, withCards, FeatureEntry::Placement::RightHigh,
                            [this](FeaturePanel &panel) -> QWidget * {
                                QWidget *w = recordWindow(QStringLiteral("attendance"), QSize(600, 500));
                                // Hands the panel the way to close this window. Without it the
                                // window would stay open beside the next exclusive feature.
                                panel.whenAnotherFeatureOpens(w, [w] { w->close(); });
                                return w;
                            }));
        // Returns no window, as a feature that manages its own display would. The call is still
        // recorded, and the panel must accept the null.
        registry->add(entry(FeatureId::kQuickQuestion, withCards, FeatureEntry::Placement::SelfHidingPanel,
                            [this](FeaturePanel &) -> QWidget * {
                                mOpened.calls << QStringLiteral("quick");
                                return nullptr;
                            }));
        // Unlike the shared checks this asks for no station, so the question bank opens with the
        // link down. It is reached only while the old exam version is off in the settings; with it
        // on, the same feature id goes to the paper test.
        registry->add(entry(FeatureId::kClassTest, FeatureChecks().loggedIn().cards().exclusive(),
                            FeatureEntry::Placement::SelfHidingPanel, [this](FeaturePanel &) -> QWidget * {
                                mOpened.calls << QStringLiteral("bank");
                                return nullptr;
                            }));
        registry->add(entry(
            FeatureId::kGroupCompete, withCards, FeatureEntry::Placement::RightHigh,
            [this](FeaturePanel &) { return recordWindow(QStringLiteral("compete"), QSize(700, 400)); }));
        // Needs students but no cards, and a configured class can stand in for a login.
        registry->add(entry(FeatureId::kRollCall,
                            FeatureChecks().loggedInOrConfiguredClass().students().exclusive(),
                            FeatureEntry::Placement::BottomRight, [this](FeaturePanel &panel) {
                                QWidget *w = recordWindow(QStringLiteral("rollcall"), QSize(520, 420));
                                panel.whenAnotherFeatureOpens(w, [w] { w->close(); });
                                return w;
                            }));
        // The registry takes ownership of these four, and each keeps a bare pointer back to this
        // test to reach mOpened.
        registry->provide<PaperClassTest>(std::make_unique<RecordingPaperTest>(this));
        registry->provide<PanelRoster>(std::make_unique<RecordingRoster>(this));
        registry->provide<ToolsMenu>(std::make_unique<RecordingTools>(this));
        registry->provide<CoursewareBrowser>(std::make_unique<RecordingCourseware>(this));
    }
    // The features without their openers: each one still has its name and checks.
    void clearOpeners()
    {
        FeatureRegistry *registry = FeatureRegistry::instance();
        // Empties the registry first, so the two entries added below are the only ones left and
        // the tools menu has neither an entry nor an implementation. openerMissing() relies on
        // that.
        registry->clear();
        const FeatureChecks withCards = FeatureChecks().station().loggedIn().cards().exclusive();
        // Leaves `open` unset, which is what makes a feature count as missing its opener. The name
        // matters here because it appears in the log line openerMissing() looks for.
        const auto named = [](int id, const char *name, FeatureChecks checks) {
            FeatureEntry feature;
            feature.id = id;
            feature.name = QString::fromLatin1(name);
            feature.checks = checks;
            return feature;
        };
        registry->add(named(FeatureId::kAttendance, "attendance", withCards));
        registry->add(named(FeatureId::kQuickQuestion, "quick question", withCards));
    }

    // Builds an entry around an opener that wants just the panel. The registry calls openers with
    // a whole FeatureContext, so the function is moved into a small adapter that passes on
    // context.panel; the entry then owns it and it can outlive this call.
    static FeatureEntry entry(int id, FeatureChecks checks, FeatureEntry::Placement placement,
                              std::function<QWidget *(FeaturePanel &)> open)
    {
        FeatureEntry feature;
        feature.id = id;
        feature.checks = checks;
        feature.placement = placement;
        feature.open = [open = std::move(open)](const FeatureContext &context) {
            return open(context.panel);
        };
        return feature;
    }

    struct RecordingPaperTest : PaperClassTest
    {
        explicit RecordingPaperTest(TestFeatureDispatch *test) : test(test) {}
        // Records a creation separately from a showing, so a test can tell that the processor is
        // made once and reused. Its parent is the panel's widget, so it cannot outlive the panel.
        QObject *create(FeaturePanel &panel, const FeatureServices &) override
        {
            test->mOpened.calls << QStringLiteral("paper-create");
            test->mOpened.processor = new QObject(panel.widget());
            return test->mOpened.processor;
        }
        void showPaperList(int y) override
        {
            test->mOpened.calls << QStringLiteral("paper-list");
            test->mOpened.paperListY = y;
        }
        TestFeatureDispatch *test;
    };
    // Keeps one window across calls and records "roster" only when it has to build it. Once that
    // window is closed it deletes itself, `kept` turns null and the next open() builds another.
    struct RecordingRoster : PanelRoster
    {
        explicit RecordingRoster(TestFeatureDispatch *test) : test(test) {}
        QWidget *open(const FeatureServices &, QWidget *) override
        {
            if (!kept)
                kept = test->recordWindow(QStringLiteral("roster"), QSize(800, 600));
            return kept;
        }
        void updatePhoto(const QString &) override {}
        bool visible() const override { return false; }
        // The window goes away later, from the event loop, but is forgotten at once, so an open()
        // straight after this builds a new one rather than returning the one about to be deleted.
        void drop() override
        {
            if (kept)
                kept->deleteLater();
            kept = nullptr;
        }
        TestFeatureDispatch *test;
        QPointer<QWidget> kept;
    };
    struct RecordingTools : ToolsMenu
    {
        explicit RecordingTools(TestFeatureDispatch *test) : test(test) {}
        // Records each build of the menu and keeps nothing: reuse is up to the panel, so the
        // number of calls shows how often the panel built it.
        QWidget *create(FeaturePanel &, const FeatureServices &) override
        {
            return test->recordWindow(QStringLiteral("tools"), QSize(200, 300));
        }
        TestFeatureDispatch *test;
    };
    struct RecordingCourseware : CoursewareBrowser
    {
        explicit RecordingCourseware(TestFeatureDispatch *test) : test(test) {}
        QWidget *create(FeaturePanel &panel, const FeatureServices &) override
        {
            test->mOpened.calls << QStringLiteral("courseware");
            // Belongs to the panel's widget and is not added to mOpened.windows, so the panel and
            // not cleanup() disposes of it. Its width of 300 comes back in the position the
            // courseware test expects.
            auto *browser = new QWidget(panel.widget(), Qt::Tool | Qt::FramelessWindowHint);
            browser->resize(300, 400);
            return browser;
        }
        TestFeatureDispatch *test;
    };

private Q_SLOTS:
    void initTestCase()
    {
        // Forces the registration of a compiled-in resource collection, which the linker may
        // otherwise drop when it comes from a static library.
        Q_INIT_RESOURCE(answer);
        // Has to come first, because the settings written next need the address of the fake
        // platform it owns.
        mTest = std::make_unique<LoginTest>();
        // The panel's update check goes to the fake platform.
        mTest->env.setAppIni(QStringLiteral("version.ini"), QStringLiteral("upgrade/url"),
                             mTest->platform.url(FakePlatform::Platform, QStringLiteral("/appversion.htm")));
        startStation(kStationAddr);
    }

    void init()
    {
        mTest->reset();
        // The scale and the screen size are fixed, so the expected positions do not depend on the
        // machine running the tests.
        setScaleRates(96, 1920);
        settings()->setScreenSize(1920, 1080);
        settings()->setFloatPosY(-1);
        // Sends feature 4 to the question bank. pendingLogin() turns this on to get the paper test
        // instead.
        settings()->setUseOldVersionExam(false);
        link()->setDeviceType(QStringLiteral("bluetooth"));
        // One radio is present by default. An empty list stands for a computer without a Bluetooth
        // adapter.
        mStack->setRadios({0});
        mStack->setSocketFailure(false);
        setStationAddress(QString::fromLatin1(kStationAddr));
        StudentData::instance()->setStudents({});
        // The tools test sets this, and it lives in a singleton, so it would otherwise carry over
        // into the next test.
        StudentData::instance()->r4412School = false;
        // An hour is longer than any test here takes, so neither delay runs out by itself: a panel
        // that hides or a station that connects does so because of what the test did.
        TMainWindow::setHideDelay(1h);
        TMainWindow::setConnectDelay(1h);
        installOpeners();
    }

    // Runs after a failed check too, so nothing here may depend on how far the test got. The
    // test's panel is a local variable and is already gone by now.
    void cleanup()
    {
        disconnectStation();
        clearOpeners();
        // Windows that closed during the test are null by now, and deleting null does nothing.
        // qAsConst() keeps the loop from detaching the list.
        for (const QPointer<QWidget> &w : qAsConst(mOpened.windows))
            delete w.data();
        mStation->clearRecords();
    }

    void cleanupTestCase() { endSession(); }

    // The pre-check in its order: station, login, agent, class, students, cards. Each case gives
    // the box it shows (if any), whether the login window or the connect dialog opens, and which
    // opener ran.
    void preCheck_data()
    {
        // The rows below stream their values in the order of these columns, and preCheck() fetches
        // them by name, so a new column needs a value in every row. The feature ids are 1
        // attendance, 3 quick question, 4 question bank, 5 group competition and 6 badges.
        QTest::addColumn<QString>("transport");
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("login"); // "", "teacher", "agent"
        QTest::addColumn<bool>("classChosen");
        QTest::addColumn<int>("students");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("feature");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loginWindow");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("opened");

        const QString bt = QStringLiteral("bluetooth");
        const QString tip = QStringLiteral("提示");
        const QString err = QStringLiteral("错误");
        // Stands for "nothing" in four columns: nobody logged in, no title, no text and no opener
        // run.
        const QString none;
        const QString noStudents = QStringLiteral("当前班级下无学生，请先在平台上添加学生");
        const QString noCards = QStringLiteral("当前班级学生未配卡");
        // The station test comes first: no login window even though nobody is logged in.
        QTest::newRow("bluetooth without address")
            << bt << false << true << false << none << false << 0 << 0 << 3 << tip
            << QStringLiteral("当前未配置数据基站，请先在设置里配置数据基站") << false << false << none;
        // The address is set here, so the check gets past it to the radio. Nobody is logged in
        // either, yet the box is about the radio, which puts that test ahead of the login.
        QTest::newRow("no radio") << bt << true << false << false << none << false << 0 << 0 << 3 << err
                                  << QStringLiteral("本机无蓝牙设备或蓝牙适配器") << false << false << none;
        // Login, class and cards are all in order, so the station is the one thing to wait for: no
        // box, just the connect dialog.
        QTest::newRow("station down") << bt << true << true << false << QStringLiteral("teacher") << true << 3
                                      << 3 << 1 << none << none << false << true << none;
        // The wired transports have no address or radio to test: they connect; one whose own
        // address is missing says so and cannot start, and the connection has failed.
        QTest::newRow("wired, no address")
            << QStringLiteral("NET") << false << false << false << none << false << 0 << 0 << 5 << err
            << QStringLiteral("数据基站连接失败") << false << false << none;
        QTest::newRow("logged out") << bt << true << true << true << none << false << 0 << 0 << 1 << none
                                    << none << true << false << none;
        // A class with students and cards is there, so being an agent is the only possible reason
        // for the refusal.
        QTest::newRow("agent") << bt << true << true << true << QStringLiteral("agent") << true << 3 << 3 << 3
                               << tip << QStringLiteral("代理人只能颁发小红花") << false << false << none;
        QTest::newRow("no class") << bt << true << true << true << QStringLiteral("teacher") << false << 3
                                  << 3 << 1 << tip << QStringLiteral("请选择班级") << false << false << none;
        // There are no cards either, but the text is about the students, which shows that they are
        // tested before the cards.
        QTest::newRow("no students") << bt << true << true << true << QStringLiteral("teacher") << true << 0
                                     << 0 << 3 << err << noStudents << false << false << none;
        // The features that need cards, the question bank among them although it needs no station.
        for (int feature : {1, 3, 4, 5}) {
            QTest::addRow("no cards, feature %d", feature)
                << bt << true << true << true << QStringLiteral("teacher") << true << 3 << 0 << feature << err
                << noCards << false << false << none;
        }
        QTest::newRow("one card suffices")
            << bt << true << true << true << QStringLiteral("teacher") << true << 3 << 1 << 1 << none << none
            << false << false << QStringLiteral("attendance");
        QTest::newRow("quick question")
            << bt << true << true << true << QStringLiteral("teacher") << true << 3 << 3 << 3 << none << none
            << false << false << QStringLiteral("quick");
        QTest::newRow("group competition")
            << bt << true << true << true << QStringLiteral("teacher") << true << 2 << 1 << 5 << none << none
            << false << false << QStringLiteral("compete");
        // The question-bank test needs cards but no station.
        QTest::newRow("question bank, station down")
            << bt << false << false << false << QStringLiteral("teacher") << true << 3 << 1 << 4 << none
            << none << false << false << QStringLiteral("bank");
        QTest::newRow("question bank, no cards")
            << bt << false << false << false << QStringLiteral("teacher") << true << 3 << 0 << 4 << err
            << noCards << false << false << none;
        // Badges need students, but neither cards nor a station.
        QTest::newRow("badges, logged out") << bt << false << false << false << none << false << 0 << 0 << 6
                                            << none << none << true << false << none;
        QTest::newRow("badges, no class")
            << bt << false << false << false << QStringLiteral("teacher") << false << 2 << 0 << 6 << tip
            << QStringLiteral("请选择班级") << false << false << none;
        QTest::newRow("badges, no students")
            << bt << false << false << false << QStringLiteral("teacher") << true << 0 << 0 << 6 << err
            << noStudents << false << false << none;
        QTest::newRow("badges, no cards, no station")
            << bt << false << false << false << QStringLiteral("teacher") << true << 2 << 0 << 6 << none
            << none << false << false << QStringLiteral("roster");
        // The same kind of account that is refused above for feature 3 gets through here. It acts
        // for one teacher, so no choice dialog comes up.
        QTest::newRow("badges, agent")
            << bt << false << false << false << QStringLiteral("agent") << true << 2 << 0 << 6 << none << none
            << false << false << QStringLiteral("roster");
    }
    void preCheck()
    {
        QFETCH(QString, transport);
        QFETCH(bool, address);
        QFETCH(bool, radio);
        QFETCH(bool, connected);
        QFETCH(QString, login);
        QFETCH(bool, classChosen);
        QFETCH(int, students);
        QFETCH(int, cards);
        QFETCH(int, feature);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, loginWindow);
        QFETCH(bool, dialog);
        QFETCH(QString, opened);

        link()->setDeviceType(transport);
        // Connects while the address and radio from init() are still in place; the row's own
        // values are applied afterwards.
        if (connected)
            QVERIFY(connectStation());
        setStationAddress(address ? QString::fromLatin1(kStationAddr) : QString());
        mStack->setRadios(radio ? QList<int>{0} : QList<int>{});
        if (login == QLatin1String("teacher"))
            QVERIFY(logIn());
        else if (login == QLatin1String("agent"))
            QVERIFY(logInAgent({{1001, true}}, false));
        setClass(students, cards);
        // setClass() has just filled in a class id, so a row without a class takes it away again.
        // The students stay, which leaves the class as the only thing missing.
        if (!classChosen)
            ClassContext::instance()->classId.clear();

        TMainWindow panel(FeatureServices::ofProgram());
        // Has to exist before openFeature(), so that the boxes raised inside that call are seen
        // and counted.
        MessageBoxWatcher boxes;
        QSignalSpy selectClass(&panel, &TMainWindow::please_select_class);
        panel.openFeature(feature);

        // The wired row raises two boxes: first the transport's own about its empty address, then
        // the general connection failure. The row's title and text describe the second, which is
        // why they are compared with last() below.
        if (title.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
        } else if (transport == QLatin1String("NET")) {
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(boxes.boxes().first().message,
                     QStringLiteral("数据基站地址为空，请在设置中配置数据基站"));
        } else {
            QCOMPARE(boxes.count(), 1);
        }
        if (!title.isEmpty()) {
            QCOMPARE(boxes.last().title, title);
            QCOMPARE(boxes.last().message, text);
            QCOMPARE(boxes.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        // The signal accompanies the "choose a class" box and no other outcome, so it must come
        // once in those rows and never in the rest.
        QCOMPARE(selectClass.size(), text == QStringLiteral("请选择班级") ? 1 : 0);
        QCOMPARE(loginWindows().size(), loginWindow ? 1 : 0);
        // The dialog may not have been created at all, so the pointer is tested before its
        // visibility.
        QCOMPARE(panel.connectDialog() && panel.connectDialog()->isVisible(), dialog);
        if (dialog)
            QCOMPARE(panel.connectDialog()->text(), QStringLiteral("正在连接数据基站"));
        // Whatever waits for a connection or a login must remember which feature to open
        // afterwards. In the wired row the feature is still remembered although the connection has
        // failed.
        if (dialog || loginWindow || transport == QLatin1String("NET"))
            QCOMPARE(panel.pendingFeatureId(), feature);
        QCOMPARE(mOpened.calls, opened.isEmpty() ? QStringList() : QStringList{opened});
    }

    // A feature that waits for the station opens once it connects, or the failure is shown and
    // nothing opens.
    void pendingStation_data()
    {
        QTest::addColumn<QString>("fault"); // "", "refused" (no such station), "socket" (no link at all)
        QTest::newRow("connects") << QString();
        QTest::newRow("refused") << QStringLiteral("refused");
        QTest::newRow("link cannot start") << QStringLiteral("socket");
    }
    void pendingStation()
    {
        QFETCH(QString, fault);
        const bool fails = !fault.isEmpty();
        mStack->setSocketFailure(fault == QLatin1String("socket"));
        // No fake station answers at this address, so the link starts and then fails. With the
        // socket fault it cannot even start.
        if (fault == QLatin1String("refused"))
            setStationAddress(QStringLiteral("00:11:22:33:44:99"));
        // Login, class and cards are settled beforehand, so once the station connects nothing else
        // can hold the feature back.
        QVERIFY(logIn());
        setClass(3, 3);
        TMainWindow panel(FeatureServices::ofProgram());
        MessageBoxWatcher boxes;
        QSignalSpy closeOld(&panel, &TMainWindow::close_old_win);
        panel.openFeature(3);
        // With the socket fault the attempt may already have failed inside openFeature(), so
        // whether the dialog is still up is not checked in that case.
        if (fault != QLatin1String("socket")) {
            QVERIFY(panel.connectDialog()->isVisible());
            QVERIFY(panel.connectDialog()->isModal());
        }
        QVERIFY(mOpened.calls.isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(!panel.connectDialog()->isVisible(), 15000);
        if (fails) {
            QVERIFY(boxes.waitForBoxes(1));
            QCOMPARE(boxes.last().title, QStringLiteral("错误"));
            QCOMPARE(boxes.last().message, QStringLiteral("数据基站连接失败"));
            // Gives a feature that wrongly opened late the time to do so; without the wait the
            // empty list would prove little.
            QTest::qWait(300);
            QVERIFY(mOpened.calls.isEmpty());
            QCOMPARE(closeOld.size(), 0);
        } else {
            QTRY_COMPARE(mOpened.calls, QStringList{QStringLiteral("quick")});
            // Quick question is exclusive, so its opening closes the previous feature exactly
            // once. In the failure branch nothing opened and so nothing was told to close.
            QCOMPARE(closeOld.size(), 1);
            QCOMPARE(boxes.count(), 0);
            // The panel makes way for the question.
            QTRY_VERIFY(!panel.isVisible());
        }
    }

    // Logged out, a feature opens the login window and opens itself after the login; the paper
    // test's processor of the previous login is dropped on the way. The paper test is created
    // once, placed at the fourth tile and closes nothing.
    void pendingLogin()
    {
        QVERIFY(connectStation());
        // Feature 4 now leads to the paper test rather than the question bank.
        settings()->setUseOldVersionExam(true);
        QVERIFY(logIn());
        setClass(3, 2);
        TMainWindow panel(FeatureServices::ofProgram());
        QSignalSpy closeOld(&panel, &TMainWindow::close_old_win);
        // Opening it twice must give one creation and two showings.
        panel.openFeature(4);
        panel.openFeature(4);
        QCOMPARE(mOpened.calls, (QStringList{"paper-create", "paper-list", "paper-list"}));
        // Three tiles of s(80) lie above the fourth, and s(40) more reaches its middle. Where s()
        // leaves values unchanged, that is 280 below the panel's top.
        QCOMPARE(mOpened.paperListY, panel.panelTop() + 3 * s(80) + s(40));
        QCOMPARE(panel.examProcessor(), mOpened.processor.data());
        QCOMPARE(closeOld.size(), 0);
        QVERIFY(panel.isVisible());

        PlatMgr::instance()->logout();
        mOpened.calls.clear();
        // The station is still connected, so the missing login is all that holds attendance back.
        panel.openFeature(1);
        QCOMPARE(loginWindows().size(), 1);
        LoginWindow *window = loginWindows().first();
        QVERIFY(mOpened.calls.isEmpty());
        QVERIFY(logIn());
        // Must be done before the signal below, because the waiting feature opens during the emit
        // and attendance needs a class with at least one card.
        setClass(3, 2);
        // The login went through PlatMgr and not through this window, so the test sends the
        // window's signal itself. The handler runs inside the emit, which is why the next
        // comparison needs no waiting.
        Q_EMIT window->logged_in();
        QCOMPARE(mOpened.calls, QStringList{QStringLiteral("attendance")});
        QCOMPARE(closeOld.size(), 1);
        QWidget *attendance = mOpened.windows.last();
        QVERIFY(attendance->isVisible());
        // The window's right edge touches the handle column, hence the subtraction of its width of
        // 600, and its top lies s(820) above the bottom of the screen.
        QCOMPARE(attendance->pos(),
                 QPoint(screenW() - RightEdgePlacement::handleColumnWidth() - 600, screenH() - s(820)));
        // The panel forgets the processor at once, but the object itself may be deleted a little
        // later from the event loop, so the second check waits.
        QVERIFY(!panel.examProcessor());
        QTRY_VERIFY(!mOpened.processor);
        QTRY_VERIFY(!panel.isVisible());
    }

    // An agent may only award badges: every other feature, settings and quit included, is
    // refused with the school's badge word.
    void agentOnlyBadges_data()
    {
        QTest::addColumn<int>("feature");
        // Feature 6, the badges, is the one id from 1 to 10 left out.
        for (int id : {1, 2, 3, 4, 5, 7, 8, 9, 10})
            QTest::addRow("feature %d", id) << id;
    }
    void agentOnlyBadges()
    {
        QFETCH(int, feature);
        QVERIFY(connectStation());
        int quits = 0;
        // The panel exists before the agent logs in, so this also checks that it picks up agent
        // mode while running.
        TMainWindow panel(FeatureServices::ofProgram());
        panel.setRestartCommandLine(std::make_unique<CountingQuit>(&quits));
        QVERIFY(logInAgent({{1001, true}}));
        setClass(3, 3);
        // Station, class, cards and a configured class are all provided, so no other check can be
        // the cause of the refusal, not even for the roll call.
        PcClass(*settings()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
        QVERIFY(panel.agentMode());
        MessageBoxWatcher boxes;
        panel.openFeature(feature);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, QStringLiteral("代理人只能颁发小红花"));
        QVERIFY(mOpened.calls.isEmpty());
        QVERIFY(!settingWindow());
        QCOMPARE(quits, 0);
    }

    // The agent's choice of whose badges to award comes before the roster: two or more
    // candidates ask, one is taken as it is, Cancel opens nothing.
    void authorisers_data()
    {
        QTest::addColumn<QList<int>>("candidates"); // user ids; negative: may not award badges
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("opens");
        QTest::newRow("two, OK") << QList<int>{1001, -1003, 1002} << true << true << QStringLiteral("1002")
                                 << true;
        QTest::newRow("two, Cancel") << QList<int>{1001, 1002} << false << true << QString() << false;
        QTest::newRow("one") << QList<int>{-1003, 1001} << true << false << QStringLiteral("1001") << true;
        // With no teacher to act for, nothing is asked and no choice is sent, but the roster still
        // opens.
        QTest::newRow("none") << QList<int>{-1003} << true << false << QString() << true;
    }
    void authorisers()
    {
        QFETCH(QList<int>, candidates);
        QFETCH(bool, accept);
        QFETCH(bool, dialog);
        QFETCH(QString, chosen);
        QFETCH(bool, opens);
        QList<QPair<int, bool>> list;
        // Unpacks the sign: 1001 becomes {1001, true}, and -1003 becomes {1003, false}.
        for (int id : candidates)
            list.append({qAbs(id), id > 0});
        QVERIFY(logInAgent(list));
        setClass(2, 0);
        TMainWindow panel(FeatureServices::ofProgram());
        // Forgets the requests made by the login, so what is counted below comes from the choice
        // alone.
        mTest->platform.clearRequests();
        AuthorizerAnswerer answerer(accept);
        // Returns only after a choice dialog has been answered from within its event loop, so the
        // titles can be compared straight away.
        panel.onStartIssueFromMenu();
        QCOMPARE(answerer.titles, dialog ? QStringList{QStringLiteral("请选择")} : QStringList());
        if (!chosen.isEmpty())
            QTRY_COMPARE(
                mTest->platform.count(FakePlatform::Platform, QStringLiteral("/choose/authorizer.htm")), 1);
        // Leaves time for an unwanted or second request to arrive before they are counted.
        QTest::qWait(200);
        QList<QString> sentIds;
        for (const FakePlatform::Request &r : mTest->platform.requests()) {
            if (r.path == QLatin1String("/choose/authorizer.htm"))
                sentIds << r.value(QStringLiteral("authorizerUserId"));
        }
        QCOMPARE(sentIds.size(), chosen.isEmpty() ? 0 : 1);
        QCOMPARE(mOpened.calls, opens ? QStringList{QStringLiteral("roster")} : QStringList());
        if (opens) {
            // The panel was out: it makes way for the roster.
            QTRY_VERIFY(!panel.isVisible());
        }
    }

    // The courseware tile asks for the tree and shows the browser beside the panel; a second tap
    // closes it; a failed tree says there is no courseware. Other receivers of the tree stay.
    void courseware()
    {
        QVERIFY(logIn());
        setClass(2, 0);
        TMainWindow panel(FeatureServices::ofProgram());
        // Counts both outcomes of a tree request for a receiver that has nothing to do with the
        // panel. If the panel cut everyone's connections instead of its own, this would stop
        // rising.
        int foreign = 0;
        QObject other;
        connect(PlatMgr::instance()->courseware(), &CourseWareApi::finished_parse_courseware, &other,
                [&foreign] { ++foreign; });
        connect(PlatMgr::instance()->courseware(), &CourseWareApi::error_parse_courseware, &other,
                [&foreign] { ++foreign; });

        LogCapture log;
        panel.openFeature(2);
        QVERIFY(log.count(QStringLiteral("已经登陆，下载数据。")) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(panel.coursewareWindow(), 20000);
        QCOMPARE(foreign, 1);
        QVERIFY(panel.coursewareWindow()->isVisible());
        // The browser sits left of the panel, its right edge s(100) from the screen's edge, and
        // starts level with the top of the second tile, one s(80) down. With s() leaving values
        // unchanged on a 1920 wide screen, x is 1920 - 100 - 300 = 1520.
        QCOMPARE(panel.coursewareWindow()->pos(), QPoint(screenW() - s(100) - 300, panel.panelTop() + s(80)));
        QVERIFY(panel.isVisible());

        // Cleared so that the count of 0 below shows that the closing tap did not fetch the tree
        // again.
        mTest->platform.clearRequests();
        panel.openFeature(2);
        QVERIFY(!panel.coursewareWindow());
        QVERIFY(log.count(QStringLiteral("已经打开，关闭窗口。")) > 0);
        QTest::qWait(200);
        QCOMPARE(mTest->platform.count(FakePlatform::Platform, QStringLiteral("/courseware.htm")), 0);

        MessageBoxWatcher boxes;
        // Makes the next tree request fail on the server's side, which leads to the error signal;
        // `foreign` goes from 1 to 2 through that signal.
        mTest->platform.setStatus(FakePlatform::Platform, QStringLiteral("/courseware.htm"), 500);
        panel.openFeature(2);
        QVERIFY(boxes.waitForBoxes(1, 20000));
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, QStringLiteral("未上传课件"));
        QVERIFY(!panel.coursewareWindow());
        QCOMPARE(foreign, 2);
        // One creation in three taps: the second closed the browser and the third failed before
        // building one.
        QCOMPARE(mOpened.calls, QStringList{QStringLiteral("courseware")});

        // Logged out the tile waits for a login.
        PlatMgr::instance()->logout();
        panel.openFeature(2);
        QCOMPARE(loginWindows().size(), 1);
        QCOMPARE(panel.pendingFeatureId(), 2);
    }

    // The tools tile toggles the one tools menu beside the panel; once the school turns out to
    // have the R4412 devices, the menu built without their buttons is built again.
    void tools()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        panel.openFeature(9);
        // A guarded pointer, so the test can tell a menu that was hidden from one that was
        // destroyed.
        QPointer<QWidget> first = panel.toolsWindow();
        QVERIFY(first && first->isVisible());
        // The menu's bottom edge lines up with the middle of the eighth tile: seven tiles of s(80)
        // plus s(40), less its height of 300. Where s() leaves values unchanged, its top is 300
        // below the panel's top.
        QCOMPARE(first->pos(), QPoint(screenW() - 200 - s(100), panel.panelTop() + 7 * s(80) + s(40) - 300));
        panel.openFeature(9);
        QVERIFY(!first->isVisible());
        panel.openFeature(9);
        QVERIFY(first->isVisible());
        QCOMPARE(mOpened.calls.size(), 1);
        QVERIFY(panel.isVisible());

        // The menu is showing at this point, so a plain toggle would hide it. Instead the old one
        // is destroyed within the call and a new one is shown in its place.
        StudentData::instance()->r4412School = true;
        panel.openFeature(9);
        QVERIFY(!first);
        QCOMPARE(mOpened.calls.size(), 2);
        QVERIFY(panel.toolsWindow()->isVisible());
        // The flag is still set, but the current menu was built with it, so this tap just hides
        // the menu and the number of builds stays at 2.
        panel.openFeature(9);
        QVERIFY(!panel.toolsWindow()->isVisible());
        QCOMPARE(mOpened.calls.size(), 2);
    }

    // The roll call needs a class and students; logged out, the configured class and the local
    // roster suffice.
    void rollCall_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("students");
        QTest::addColumn<QString>("text");
        QTest::newRow("offline, configured class") << false << true << false << 3 << QString();
        QTest::newRow("offline, no class")
            << false << false << false << 3 << QStringLiteral("当前未设置班级，请先设置班级或登录选择班级");
        // A configured class does not help once a teacher is logged in: the class then has to be
        // chosen, and the box says so.
        QTest::newRow("logged in, no class chosen")
            << true << true << false << 3 << QStringLiteral("请选择班级");
        QTest::newRow("logged in") << true << false << true << 3 << QString();
        QTest::newRow("no students") << false << true << false << 0
                                     << QStringLiteral("当前班级下无学生，请先在平台上添加学生");
    }
    void rollCall()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, configured);
        QFETCH(bool, chosen);
        QFETCH(int, students);
        QFETCH(QString, text);
        if (loggedIn)
            QVERIFY(logIn());
        // Writes the class to the PC's settings, separately from the current class in
        // ClassContext, so the two can be present or missing independently.
        if (configured)
            PcClass(*settings()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
        // None of the students has a card, so the rows that open also show that the roll call does
        // not ask for cards.
        setClass(students, 0);
        if (!chosen)
            ClassContext::instance()->classId.clear();
        TMainWindow panel(FeatureServices::ofProgram());
        MessageBoxWatcher boxes;
        QSignalSpy closeOld(&panel, &TMainWindow::close_old_win);
        panel.openFeature(10);
        if (!text.isEmpty()) {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().message, text);
            QVERIFY(mOpened.calls.isEmpty());
            QCOMPARE(closeOld.size(), 0);
            return;
        }
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(mOpened.calls, QStringList{QStringLiteral("rollcall")});
        QCOMPARE(closeOld.size(), 1);
        QWidget *window = mOpened.windows.last();
        QVERIFY(window->isVisible());
        // The window sits flush with the bottom of the screen and with the handle column: at a
        // height of 1080 its top is 1080 - 420 = 660.
        QCOMPARE(window->pos(),
                 QPoint(screenW() - RightEdgePlacement::handleColumnWidth() - 520, screenH() - 420));
        QTRY_VERIFY(!panel.isVisible());
        // The next exclusive feature closes it.
        panel.openFeature(7);
        QTRY_VERIFY(!window->isVisible());
        // Feature 7 opened the settings. That window is not in mOpened.windows, so cleanup() would
        // leave it for later tests to find.
        delete settingWindow();
    }

    // Settings opens centred above the bottom without a pre-check, closes the previous feature
    // and stays connected to the panel: its update check starts the panel's updater, a class
    // choice reaches the panel, and the phone's state follows.
    void settingsPanel()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        // Runs the entry's opener directly, past the pre-check, since no class is set up here. The
        // opener registers its closer with the panel, and that closer is what opening the settings
        // must trigger.
        QWidget *old = FeatureRegistry::instance()->find(FeatureId::kRollCall)->open(panel.featureContext());
        // recordWindow() leaves its window hidden, and since the panel did not open this one, the
        // test has to show it.
        old->show();
        panel.disactivate();
        panel.onShowSetting();
        QTRY_VERIFY(!old->isVisible());
        QPointer<TSettingWindow> window = settingWindow();
        QVERIFY(window);
        // Centred across the screen, with s(50) left free below it.
        QCOMPARE(window->pos(),
                 QPoint((screenW() - window->width()) / 2, screenH() - window->height() - s(50)));
        // Unlike attendance or the quick question, settings leave the panel showing.
        QVERIFY(panel.isVisible());

        LogCapture log;
        QSignalSpy failed(panel.updater(), &Updater::check_version_failed);
        Q_EMIT window->check_update();
        // The log line is the evidence that the signal reached the updater; the URL it reads was
        // set up in initTestCase().
        QVERIFY(log.count(QStringLiteral("upgrade url: ")) > 0);

        // 清除班级 there reaches the panel through the PC's class.
        QTest::mouseClick(window->form().btnClearClass, Qt::LeftButton);
        QVERIFY(log.count(QStringLiteral("onChangeClass:  ")) > 0);

        // A new screen size reaches the hub through the panel.
        QSignalSpy sizes(&panel, &TMainWindow::screen_size_changed);
        Q_EMIT window->screen_size_changed();
        QCOMPARE(sizes.size(), 1);

        QSignalSpy qr(&panel, &TMainWindow::show_qrencode);
        Q_EMIT window->show_qrencode();
        QCOMPARE(qr.size(), 1);

        // Sent by the test in place of another feature opening. The guarded pointer turning null
        // shows that the window is destroyed and not merely hidden.
        Q_EMIT panel.close_old_win();
        QTRY_VERIFY(!window);
    }

    // Quit ends the program at once; an unknown id does nothing.
    void quitAndUnknown()
    {
        int quits = 0;
        TMainWindow panel(FeatureServices::ofProgram());
        panel.setRestartCommandLine(std::make_unique<CountingQuit>(&quits));
        MessageBoxWatcher boxes;
        // 11 and 0 lie just outside the ids 1 to 10, one on either side.
        panel.openFeature(11);
        panel.openFeature(0);
        QCOMPARE(quits, 0);
        // Nobody is logged in and no station is connected, yet no box appears, so quitting goes
        // through no pre-check.
        panel.openFeature(8);
        QCOMPARE(quits, 1);
        QCOMPARE(boxes.count(), 0);
    }

    // While a feature's opener is missing, the feature passes its pre-check, says it is not
    // there yet and the panel stays.
    void openerMissing()
    {
        // init() has just registered the recorders, so they have to be taken out again before the
        // panel is built.
        clearOpeners();
        // Everything the checks ask for is provided, so each feature gets as far as looking for
        // its opener.
        QVERIFY(connectStation());
        QVERIFY(logIn());
        setClass(3, 3);
        TMainWindow panel(FeatureServices::ofProgram());
        LogCapture log;
        panel.openFeature(3);
        panel.openFeature(1);
        panel.openFeature(9);
        QVERIFY(log.count(QStringLiteral("quick question not available yet")) > 0);
        QVERIFY(log.count(QStringLiteral("attendance not available yet")) > 0);
        QVERIFY(log.count(QStringLiteral("tools not available yet")) > 0);
        // A panel that was going to make way would have started to within this time, so still
        // being visible afterwards means that it stays.
        QTest::qWait(500);
        QVERIFY(panel.isVisible());
    }
};

// Creates the application object the widgets need and runs the slots above. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFeatureDispatch)
#include "tst_featuredispatch.moc"
