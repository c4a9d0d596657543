// The login form's own rules, against the fake platform: what a login sends and when it sends
// nothing, the use-time panel, the remembered accounts, the tabs, one window at a time, and the
// window the cloud client opens when the session is gone.
#include "shell/pcclass.h"
#include "logintest.h"

#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"

#include "foundation/datadir.h"
#include "foundation/scale.h"
#include "sampleschool.h"
#include "shell/loginwindow.h"
#include "shell/shellinstall.h"
#include "testwaits.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

// The tests count requests on this path to prove that a login went out or did not.
const QString kAuthen = QStringLiteral("/authen.htm");

// Searches the application's top-level widgets because the window opened for an ended session is
// never handed to the test. A hidden login window is passed over, and null means none is on show,
// so the call can serve as the condition of a retrying check.
LoginWindow *visibleLoginWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<LoginWindow *>(w); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Replaces whatever the two fields held. setText() emits textChanged but not textEdited, so the
// form sees the text change without any typing.
void fill(const QWidget *window, const QString &account, const QString &password)
{
    part<QLineEdit>(window, "editUserName")->setText(account);
    part<QLineEdit>(window, "editPassword")->setText(password);
}

} // namespace

// LoginRig lends the fake platform (mTest), the log (mLog) and the message boxes (mBoxes). Windows
// here mostly live on the stack and therefore have WA_DeleteOnClose turned off, as closing would
// otherwise delete an object that was not made with new. Tests that check that a window goes away
// create it on the heap and watch it through a QPointer.
class TestLoginWindow : public QObject, private LoginRig
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void emptyFieldsSendNothing_data();
    void emptyFieldsSendNothing();
    void agentRefusals_data();
    void agentRefusals();
    void groupConfig_data();
    void groupConfig();
    void classOutTimeWhenBuilt_data();
    void classOutTimeWhenBuilt();
    void useTimeChoice_data();
    void useTimeChoice();
    void useTimeSteps_data();
    void useTimeSteps();
    void returnWhileBusy();
    void keyboardAlone();
    void rememberedAccounts_data();
    void rememberedAccounts();
    void pickRememberedAccount();
    void openingLayout_data();
    void openingLayout();
    void fillDefaultAccount_data();
    void fillDefaultAccount();
    void secondWindowClosesFirst();
    void sessionInvalidOpensLoginWindow();

private:
    void loadTimetable();
    QString lastClassOutLine() const;
};

void TestLoginWindow::initTestCase()
{
    startRig();
}

void TestLoginWindow::init()
{
    // Runs before each data row as well as each test, so no row may count on settings, accounts or
    // a class left by the one before.
    clearRig();
}

void TestLoginWindow::cleanup()
{
    mTest->reset();
}

// The sample class's timetable: at 10:00 the third lesson (wangli's) runs until 10:30.
void TestLoginWindow::loadTimetable()
{
    // The spy exists before the request, so the answer cannot slip by between the two. A check
    // that fails in this helper marks the test as failed but returns only from the helper.
    QSignalSpy loaded(PlatMgr::instance()->timetable(), &LessonApi::get_class_timetable_result);
    PlatMgr::instance()->timetable()->get_class_timetable(QStringLiteral("101"), QStringLiteral("2024-03-05"));
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().at(0).toInt(), 0);
    // From 10:00 to 10:30 is 30 * 60 = 1800 seconds. classOutTimeWhenBuilt and useTimeChoice
    // expect the same number in the log, so a change to the sample timetable has to reach them
    // too.
    QCOMPARE(PlatMgr::instance()->timetable()->secs_to_lesson_end(), 1800);
}

// Goes through the whole log and lets each match replace the one before, which leaves the latest
// class-out time. Without a match the result is an empty string, and that is what the class
// configuration row of classOutTimeWhenBuilt expects. Clear the log first when only one step is to
// be judged.
QString TestLoginWindow::lastClassOutLine() const
{
    QString last;
    for (const QString &line : mLog->lines()) {
        if (line.startsWith(QLatin1String("setClassOutTime: ")))
            last = line;
    }
    return last;
}

// ---- What a login sends -------------------------------------------------------------------------

void TestLoginWindow::emptyFieldsSendNothing_data()
{
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("focus");

    QTest::newRow("password tab, no account") << false << ""
                                              << "123456"
                                              << "editUserName";
    // An account of blanks counts as no account: the focus must go to the account field, as in the
    // row above.
    QTest::newRow("password tab, blanks for an account") << false << "   "
                                                         << "123456"
                                                         << "editUserName";
    QTest::newRow("password tab, no password") << false << "wangli"
                                               << ""
                                               << "editPassword";
    QTest::newRow("agent tab, no account") << true << ""
                                           << "123456"
                                           << "editUserName";
}

void TestLoginWindow::emptyFieldsSendNothing()
{
    QFETCH(bool, agent);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, focus);

    // With a class set, the agent row gets as far as the empty-field check. Without one it could
    // meet the "no class" refusal that agentRefusals covers, which opens a box.
    PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
    LoginWindow window(FeatureServices::ofProgram());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    click(&window, agent ? "btnAgentLogin" : "btnAccountLogin");
    fill(&window, account, password);
    // The focus starts in the other field, so finding it in the expected one proves that the login
    // click moved it. For "editUserName", for example, it starts in editPassword.
    part<QLineEdit>(&window, focus == QLatin1String("editUserName") ? "editPassword" : "editUserName")
        ->setFocus();
    click(&window, "btnLogin");

    // The window's own focusWidget() is asked, not the application's: it names the focused child
    // even while the window is not active.
    QCOMPARE(window.focusWidget()->objectName(), focus);
    QVERIFY(part(&window, "btnLogin")->isEnabled());
    // A request sent with some delay would still reach the fake platform in this time and be
    // counted.
    QTest::qWait(200);
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, kAuthen), 0);
    // An empty field is answered by the focus alone, with no message box.
    QCOMPARE(mBoxes->count(), 0);
}

// Each row stands for one reason to turn an agent away, and each has its own box title: a missing
// class in login mode, and class configuration even when a class is set.
void TestLoginWindow::agentRefusals_data()
{
    QTest::addColumn<bool>("configMode");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("no class configured") << false << ""
                                         << "提示"
                                         << "当前未设置班级，请先设置班级";
    QTest::newRow("class configuration") << true << "101"
                                         << "警告"
                                         << "代理人无权配置班级";
}

void TestLoginWindow::agentRefusals()
{
    QFETCH(bool, configMode);
    QFETCH(QString, classId);
    QFETCH(QString, title);
    QFETCH(QString, text);

    // The row with an empty id leaves the class unset, which is the very state it tests.
    if (!classId.isEmpty())
        PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), classId, PcClass::AtThePc);
    LoginWindow window(FeatureServices::ofProgram(), configMode, false, nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    // The agent tab is not offered in class configuration; its slot still refuses.
    QCOMPARE(part(&window, "btnAgentLogin")->isVisible(), !configMode);
    window.on_btnAgentLogin_clicked();
    fill(&window, QStringLiteral("A"), QStringLiteral("123456"));
    click(&window, "btnLogin");

    QVERIFY(mBoxes->waitForBoxes(1));
    QCOMPARE(mBoxes->last().title, title);
    QCOMPARE(mBoxes->last().message, text);
    QTest::qWait(200);
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, kAuthen), 0);
    // A refused agent must leave no trace in the cloud client: the name "A" typed above is not
    // kept as the agent account.
    QCOMPARE(PlatMgr::instance()->agentAccount(), QString());
    QVERIFY(part(&window, "btnLogin")->isEnabled());
}

void TestLoginWindow::groupConfig_data()
{
    QTest::addColumn<bool>("configMode");
    QTest::newRow("login") << false;
    QTest::newRow("class configuration") << true;
}

// A password login writes the account into group_config.ini under its trimmed name, while a login
// for class configuration writes no such file. Both modes then have to be accepted by the platform
// and recorded as password logins.
void TestLoginWindow::groupConfig()
{
    QFETCH(bool, configMode);

    LoginWindow window(FeatureServices::ofProgram(), configMode, false, nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QSignalSpy answered(PlatMgr::instance(), &PlatMgr::login_result);
    // The blanks around the name are deliberate: the section in the file must be "wangli", and the
    // platform must accept the account.
    fill(&window, QStringLiteral("  wangli "), QString::fromLatin1(FakePlatform::kPassword));
    click(&window, "btnLogin");

    const QString path = DataDir::instance()->path + QStringLiteral("/group_config.ini");
    // Looked at before the platform's answer is waited for: the file belongs to pressing the
    // button, not to a successful login.
    QCOMPARE(QFile::exists(path), !configMode);
    if (!configMode) {
        QSettings ini(path, QSettings::IniFormat);
        QCOMPARE(ini.childGroups(), QStringList{QStringLiteral("wangli")});
        QCOMPARE(ini.value(QStringLiteral("wangli/group_type")).toString(), QStringLiteral("0"));
    }
    // The account goes out trimmed, the last login type is the password's.
    QVERIFY(answered.wait(20000));
    QCOMPARE(answered.first().at(0).toInt(), 0);
    QCOMPARE(Settings::instance()->lastLoginType(), 0);
    // The login row creates the file and the class configuration row after it expects none, so it
    // must not stay behind.
    QFile::remove(path);
}

void TestLoginWindow::classOutTimeWhenBuilt_data()
{
    QTest::addColumn<bool>("configMode");
    QTest::addColumn<QString>("line");
    QTest::newRow("login") << false << "setClassOutTime: 1800";
    QTest::newRow("class configuration") << true << "";
}

// Building the window is enough to set the class-out time from the timetable, so it is never shown
// here. In class configuration the constructor must leave the time alone.
void TestLoginWindow::classOutTimeWhenBuilt()
{
    QFETCH(bool, configMode);
    QFETCH(QString, line);

    loadTimetable();
    // Cleared after the timetable has loaded, so that a line found below can only come from
    // building the window.
    mLog->clear();
    LoginWindow window(FeatureServices::ofProgram(), configMode, false, nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(lastClassOutLine(), line);
}

void TestLoginWindow::useTimeChoice_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("select");
    QTest::addColumn<bool>("steps");
    QTest::addColumn<QString>("line");

    QTest::newRow("by the timetable") << "radioClassTime" << 0 << false << "setClassOutTime: 1800";
    // The test stores 70 minutes, and 70 * 60 = 4200 seconds. This is also the one choice for
    // which the plus and minus buttons are enabled; the timetable row takes the 1800 seconds left
    // of the lesson, and -1 stands for no limit.
    QTest::newRow("own minutes") << "radioMyGroup" << 1 << true << "setClassOutTime: 4200";
    QTest::newRow("no limit") << "radioLongTime" << 2 << false << "setClassOutTime: -1";
}

// The choice is stored when made and decides the class-out time of the next login, even one that
// stops at an empty field.
void TestLoginWindow::useTimeChoice()
{
    QFETCH(QString, radio);
    QFETCH(int, select);
    QFETCH(bool, steps);
    QFETCH(QString, line);

    loadTimetable();
    // Stored before the window is built, because the label is compared with 70 minutes before
    // anything is clicked.
    Settings::instance()->setLoginTimeUseMy(70);
    // Start from another choice, so that the click really changes it.
    Settings::instance()->setLoginTimeUseSelect(select == 2 ? 1 : 2);
    LoginWindow window(FeatureServices::ofProgram());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QCOMPARE(part(&window, "labelMinutes")->property("text").toString(), QStringLiteral("70分钟"));
    click(&window, radio.toLatin1().constData());
    QCOMPARE(Settings::instance()->loginTimeUseSelect(), select);
    QCOMPARE(part(&window, "buttonSubUseTime")->isEnabled(), steps);
    QCOMPARE(part(&window, "buttonAddUseTime")->isEnabled(), steps);

    // Building the window has already logged a class-out time of its own. Clearing the log leaves
    // just the line that the login click writes.
    mLog->clear();
    // The empty password stops the login before anything is sent, yet the class-out time must have
    // been set by then.
    fill(&window, QStringLiteral("wangli"), QString());
    click(&window, "btnLogin");
    QCOMPARE(lastClassOutLine(), line);
    QTest::qWait(100);
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, kAuthen), 0);
}

// Plus adds 10 minutes below 100 and 30 from 100 on, up to 500 at most: 90 gives 100, 100 gives
// 130, and 480 gives 500 instead of 510. Minus takes off 10 even above 100 and stops at 30. The
// two are thus no mirror images: plus leads from 100 to 130, but minus leads from 130 to 120.
void TestLoginWindow::useTimeSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<int>("minutes");

    QTest::newRow("minus at 30") << 30 << false << 30;
    QTest::newRow("minus at 40") << 40 << false << 30;
    QTest::newRow("minus at 130") << 130 << false << 120;
    QTest::newRow("plus at 90") << 90 << true << 100;
    QTest::newRow("plus at 100") << 100 << true << 130;
    QTest::newRow("plus at 480 stops at 500") << 480 << true << 500;
    QTest::newRow("plus at 490") << 490 << true << 500;
    QTest::newRow("plus at 500") << 500 << true << 500;
}

void TestLoginWindow::useTimeSteps()
{
    QFETCH(int, start);
    QFETCH(bool, plus);
    QFETCH(int, minutes);

    // Own minutes must be the stored choice before the window is built; under the other choices
    // the step buttons are disabled and the click would change nothing.
    Settings::instance()->setLoginTimeUseSelect(1);
    Settings::instance()->setLoginTimeUseMy(start);
    LoginWindow window(FeatureServices::ofProgram());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QCOMPARE(part<QRadioButton>(&window, "radioMyGroup")->isChecked(), true);
    click(&window, plus ? "buttonAddUseTime" : "buttonSubUseTime");
    QCOMPARE(part<QLabel>(&window, "labelMinutes")->text(), QStringLiteral("%1分钟").arg(minutes));
    // The new value is stored with the click itself, without a login.
    QCOMPARE(Settings::instance()->loginTimeUseMy(), minutes);
}

void TestLoginWindow::returnWhileBusy()
{
    // Holds back the platform's answer for 1.5 seconds, so that the further key presses fall into
    // the time when the login is still under way.
    mTest->platform.setDelay(FakePlatform::Platform, kAuthen, 1500);
    LoginWindow window(FeatureServices::ofProgram());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, kWindowWaitMs));
    QSignalSpy answered(PlatMgr::instance(), &PlatMgr::login_result);
    fill(&window, QStringLiteral("nobody"), QStringLiteral("123456"));

    QTest::keyClick(part(&window, "editPassword"), Qt::Key_Return);
    QVERIFY(!part(&window, "btnLogin")->isEnabled());
    QVERIFY(part(&window, "progressBar")->isVisible());
    QTest::keyClick(part(&window, "editPassword"), Qt::Key_Return);
    // Key_Return is the main key and Key_Enter the one on the keypad; neither may start a second
    // login while the first is waiting.
    QTest::keyClick(part(&window, "editPassword"), Qt::Key_Enter);
    QVERIFY(answered.wait(20000));
    // Leaves time for a second request or answer to turn up before both are counted.
    QTest::qWait(200);
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, kAuthen), 1);
    QCOMPARE(answered.count(), 1);
    // Refused: the form is back and Return logs in again.
    QVERIFY(mBoxes->waitForBoxes(1));
    QVERIFY(part(&window, "btnLogin")->isEnabled());
    QVERIFY(!part(&window, "progressBar")->isVisible());
}

// The window by keyboard alone: Tab reaches the QR and agent tabs, Return on a focused tab opens
// it (and does not log in), every button shows a focus mark, Escape leaves the window.
void TestLoginWindow::keyboardAlone()
{
    // On the heap and with its close behaviour untouched, because the last step expects Escape to
    // close and delete the window.
    QPointer<LoginWindow> window = new LoginWindow(FeatureServices::ofProgram());
    window->show();
    window->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, and the loops
    // below use its result unchecked.
    QVERIFY(QTest::qWaitForWindowActive(window, kWindowWaitMs));
    QStringList reached;
    for (int i = 0; i < 20; ++i) {
        // The focused widget is asked for anew at each press, as Tab has moved the focus on. The
        // names are gathered first and checked later, so the order of the tabs does not matter.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    for (const char *tab : {"btnAccountLogin", "btnQRCodeLogin", "btnAgentLogin", "btnLogin"})
        QVERIFY2(reached.contains(QLatin1String(tab)), qPrintable(reached.join(QLatin1Char(' '))));
    // A button with a style sheet of its own needs a :focus rule in it, since such a sheet can
    // replace the focus mark that the style would draw. A button without one keeps the style's
    // mark and passes.
    for (QPushButton *button : window->findChildren<QPushButton *>())
        QVERIFY2(button->styleSheet().contains(QLatin1String(":focus")) || button->styleSheet().isEmpty(),
                 qPrintable(button->objectName()));

    // This loop has no limit of its own. It relies on the check above, which ends the test early
    // if Tab never reached the agent tab.
    while (QApplication::focusWidget()->objectName() != QLatin1String("btnAgentLogin"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(part(window, "btnAgentLogin")->property("checked").toBool());
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, kAuthen), 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Retried because a window that deletes itself on closing does so only once control is back in
    // the event loop.
    QTRY_VERIFY2(!window, "Escape closes the login window");
}

// ---- Remembered accounts ------------------------------------------------------------------------

void TestLoginWindow::rememberedAccounts_data()
{
    QTest::addColumn<QStringList>("logins");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("one account twice")
        << QStringList{"wangli", "zhaoqiang", "wangli"} << QStringList{"wangli", "zhaoqiang"};
    QStringList eleven;
    QStringList lastTen;
    for (int i = 0; i < 11; ++i)
        eleven << QStringLiteral("t%1").arg(i);
    for (int i = 10; i > 0; --i)
        lastTen << QStringLiteral("t%1").arg(i);
    QTest::newRow("eleven keep ten") << eleven << lastTen;
    QTest::newRow("names compared exactly")
        << QStringList{"wangli", "Wangli"} << QStringList{"Wangli", "wangli"};
}

void TestLoginWindow::rememberedAccounts()
{
    QFETCH(QStringList, logins);
    QFETCH(QStringList, kept);

    LoginWindow window(FeatureServices::ofProgram());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // Each login gets a password numbered by its place, so the test can tell which one was kept.
    // In the first row wangli comes with pw0 and later with pw2, and pw2 must be the one stored.
    for (int i = 0; i < logins.size(); ++i)
        window.rememberAccount(logins.at(i), QStringLiteral("pw%1").arg(i));

    QList<UsedAccount> stored;
    Settings::instance()->loadUsedAccounts(stored);
    QStringList names;
    for (const UsedAccount &a : qAsConst(stored))
        names << a.name;
    QCOMPARE(names, kept);
    // The latest password of the front entry, kept only encrypted on disk.
    QCOMPARE(stored.first().password, QStringLiteral("pw%1").arg(logins.size() - 1));
    QFile file(Settings::instance()->usedAccountFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // No account name in the rows contains "pw", so finding it in the raw file would point to a
    // password in plain text. Names in new rows should avoid it as well.
    QVERIFY(!file.readAll().contains("pw"));
}

void TestLoginWindow::pickRememberedAccount()
{
    // Saved before the window is built, which offers the account button only when there is
    // something to pick.
    Settings::instance()->saveUsedAccounts({{QStringLiteral("wangli"), QStringLiteral("123456")},
                                            {QStringLiteral("zhaoqiang"), QStringLiteral("654321")}});
    LoginWindow window(FeatureServices::ofProgram());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QVERIFY(part(&window, "btnUsedAccount")->isVisible());
    fill(&window, QStringLiteral("wangli"), QStringLiteral("typed"));

    click(&window, "btnUsedAccount");
    QMenu *menu = window.findChild<QMenu *>();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QStringList names;
    for (QAction *a : menu->actions())
        names << a->text();
    QCOMPARE(names, QStringList({QStringLiteral("wangli"), QStringLiteral("zhaoqiang")}));
    // The list is as wide as the button and the name field together, so it lines up with the whole
    // input row.
    QCOMPARE(menu->width(),
             part(&window, "btnUsedAccount")->width() + part(&window, "editUserName")->width());

    // The name already in the field: the typed password stays.
    menu->actions().at(0)->trigger();
    QCOMPARE(part<QLineEdit>(&window, "editPassword")->text(), QStringLiteral("typed"));
    // Another: its name, and an empty password to type (a remembered one never comes back).
    menu->actions().at(1)->trigger();
    QCOMPARE(part<QLineEdit>(&window, "editUserName")->text(), QStringLiteral("zhaoqiang"));
    QCOMPARE(part<QLineEdit>(&window, "editPassword")->text(), QString());
    QCOMPARE(window.focusWidget(), part(&window, "editPassword"));
}

// ---- Tabs and layout ----------------------------------------------------------------------------

void TestLoginWindow::openingLayout_data()
{
    QTest::addColumn<bool>("configMode");
    QTest::addColumn<bool>("reuseSession");
    QTest::addColumn<int>("lastLoginType");
    QTest::addColumn<int>("remembered");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    QTest::newRow("login, nothing remembered")
        << false << false << 0 << 0 << QStringList{"accountFrame", "checkedAccountLogin", "btnAgentLogin"}
        << QStringList{"btnUsedAccount", "qrcodeFrame", "checkedQRCodeLogin",
                       "schoolBox",      "classBox",    "btnConfirm"};
    QTest::newRow("login, accounts remembered")
        << false << false << 0 << 2 << QStringList{"accountFrame", "btnUsedAccount"}
        << QStringList{"qrcodeFrame"};
    QTest::newRow("login, last time by QR code")
        << false << false << 1 << 2 << QStringList{"qrcodeFrame", "checkedQRCodeLogin"}
        << QStringList{"accountFrame", "checkedAccountLogin"};
    QTest::newRow("login, session reused")
        << false << true << 1 << 2 << QStringList{"accountFrame"} << QStringList{"qrcodeFrame", "schoolBox"};
    QTest::newRow("class configuration")
        << true << false << 0 << 0 << QStringList{"accountFrame", "schoolBox", "classBox", "btnConfirm"}
        << QStringList{"btnAgentLogin", "checkedAgentLogin", "qrcodeFrame"};
    QTest::newRow("class configuration, session reused")
        << true << true << 0 << 0 << QStringList{"schoolBox", "classBox", "btnConfirm"}
        << QStringList{"btnAccountLogin", "btnQRCodeLogin", "btnAgentLogin",
                       "accountFrame",    "qrcodeFrame",    "btnLogin"};
}

void TestLoginWindow::openingLayout()
{
    QFETCH(bool, configMode);
    QFETCH(bool, reuseSession);
    QFETCH(int, lastLoginType);
    QFETCH(int, remembered);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    Settings::instance()->setLastLoginType(lastLoginType);
    QList<UsedAccount> accounts;
    for (int i = 0; i < remembered; ++i)
        accounts.append({QStringLiteral("t%1").arg(i), QStringLiteral("pw")});
    Settings::instance()->saveUsedAccounts(accounts);

    LoginWindow window(FeatureServices::ofProgram(), configMode, reuseSession, nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    for (const QString &name : shown)
        QVERIFY2(part(&window, name.toLatin1().constData())->isVisible(), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(!part(&window, name.toLatin1().constData())->isVisible(), qPrintable(name));
    // The window is the form plus its shadow margin; login mode leaves out the class rows, class
    // configuration the use-time panel.
    const int formHeight = !configMode ? 578 - 110 : reuseSession ? 578 - 300 : 578 - 60;
    QCOMPARE(window.size(), QSize(scaledInt(440) + 20, scaledInt(formHeight) + 20));
    // What is shown stands apart, top to bottom, inside the window: no gap larger than the
    // tabs' (from the fields to the login button), no two parts touching (the login button and
    // the school box did), on either tab.
    if (configMode && !reuseSession) {
        // Maps each part into the window's coordinates. The parts may have different parents, and
        // their own positions could not be compared with each other.
        const auto place = [&](const char *name) {
            QWidget *w = part(&window, name);
            return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
        };
        const QRect fields = place("editPassword");
        const QRect login = place("btnLogin");
        const QRect school = place("schoolBox");
        const QRect classes = place("classBox");
        const QRect confirm = place("btnConfirm");
        QVERIFY2(login.top() - fields.bottom() <= scaledInt(80), "gap above the login button");
        QVERIFY2(school.top() - login.bottom() >= scaledInt(15), "login button on the school box");
        QVERIFY(classes.top() > school.bottom() && confirm.top() > classes.bottom());
        QVERIFY(confirm.bottom() < window.height() - 10);
        // Changes to the QR tab in the same window. The school box is still measured by the place
        // it had on the password tab.
        window.on_btnQRCodeLogin_clicked();
        const QRect qrText = place("label_3");
        QVERIFY2(qrText.bottom() < school.top(), "QR hint on the school box");
        QVERIFY2(place("labelQRCode").top() > place("checkedQRCodeLogin").bottom(), "QR code on the tabs");
    }
    // A window opened in the ordinary way does not stay on top; sessionInvalidOpensLoginWindow
    // checks the opposite for an ended session.
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
}

// With a class set, the teacher of the current lesson goes before the remembered accounts: wangli
// is filled in although t0 and t1 are remembered. Without a class the first remembered account is
// used, and with none the field stays empty.
void TestLoginWindow::fillDefaultAccount_data()
{
    QTest::addColumn<QString>("classId");
    QTest::addColumn<int>("remembered");
    QTest::addColumn<QString>("account");

    QTest::newRow("no class, accounts remembered") << "" << 2 << "t0";
    QTest::newRow("no class, nothing remembered") << "" << 0 << "";
    QTest::newRow("class: the teacher of the lesson under way") << "101" << 2 << "wangli";
}

void TestLoginWindow::fillDefaultAccount()
{
    QFETCH(QString, classId);
    QFETCH(int, remembered);
    QFETCH(QString, account);

    // Loaded for the rows without a class too, so that the class alone decides whether the
    // timetable's teacher is used.
    loadTimetable();
    if (!classId.isEmpty())
        PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), classId, PcClass::AtThePc);
    QList<UsedAccount> accounts;
    for (int i = 0; i < remembered; ++i)
        accounts.append({QStringLiteral("t%1").arg(i), QStringLiteral("pw")});
    Settings::instance()->saveUsedAccounts(accounts);

    LoginWindow window(FeatureServices::ofProgram());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.fillDefaultAccount();
    QCOMPARE(part<QLineEdit>(&window, "editUserName")->text(), account);
    // The remembered accounts carry the password "pw", but only the name is filled in.
    QCOMPARE(part<QLineEdit>(&window, "editPassword")->text(), QString());
}

void TestLoginWindow::secondWindowClosesFirst()
{
    QPointer<LoginWindow> first = new LoginWindow(FeatureServices::ofProgram());
    first->show();
    // The second window is in class configuration mode, which shows that the rule of one window
    // holds across the modes.
    QPointer<LoginWindow> second = new LoginWindow(FeatureServices::ofProgram(), true, false, nullptr);
    second->show();
    // The pointer becomes null only when the first window has been deleted, not merely hidden, and
    // that may take a turn of the event loop.
    QTRY_VERIFY(!first);
    QVERIFY(second && second->isVisible());
    // Nothing else closes this window, so the test deletes it and none is left open for the tests
    // that follow.
    delete second;
}

// The cloud client's window for a session that the platform ended: the plain login form, kept on
// top, with the account prefilled.
void TestLoginWindow::sessionInvalidOpensLoginWindow()
{
    // The test builds no window of its own, so the shell has to be installed before the session
    // ends for one to be opened.
    installShell(FeatureServices::ofProgram());
    Settings::instance()->saveUsedAccounts({{QStringLiteral("wangli"), QStringLiteral("123456")}});
    PlatMgr *mgr = PlatMgr::instance();
    QVERIFY(logInSampleTeacher(mgr, 20000));
    // Set only after the login has succeeded, so that the session is lost by a later request and
    // not during the login.
    mTest->platform.setSessionInvalid(FakePlatform::Platform, QStringLiteral("/group/list.htm"));
    mgr->classes()->get_group_list(9);

    QTRY_VERIFY_WITH_TIMEOUT(visibleLoginWindow(), 20000);
    LoginWindow *window = visibleLoginWindow();
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(part<QLineEdit>(window, "editUserName")->text(), QStringLiteral("wangli"));
    QVERIFY(part(window, "accountFrame")->isVisible());
    QVERIFY(!part(window, "schoolBox")->isVisible());
    // The client must have dropped the session as well, not merely shown the form over one it
    // still holds to be valid.
    QVERIFY(!mgr->loggedIn());
}

QTEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
