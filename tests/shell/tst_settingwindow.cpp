// The settings panel over a throw-away data directory: the station type and address written to
// r2208.conf and acted on by the station link (a fake station on loopback for the wired link),
// the six options, the class, the screen size, the version label and the data directory.
#include "logintest.h"

#include "fakedevice.h"
#include "fakestation.h"
#include "foundation/datadir.h"
#include "foundation/ilabel.h"
#include "foundation/menualiasmap.h"
#include "foundation/scale.h"
#include "foundation/services.h"
#include "sampleschool.h"
#include "shell/featureregistry.h"
#include "shell/loginwindow.h"
#include "shell/panelfeatures.h"
#include "shell/pcclass.h"
#include "shell/reportdialog.h"
#include "shell/tsettingwindow.h"
#include "station/r2208comunicator.h"
#include "station/r2208setting.h"
#include "station/socketwrapper.h"
#include "station/transportfactory.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Opens a fresh QSettings for each read. Qt shares pending changes between QSettings objects on
// one file within a process, so a value the program has just set is seen here. An absent key gives
// an invalid QVariant, which reads as an empty string, 0 or false once converted.
QVariant iniValue(const QString &file, const QString &key)
{
    return QSettings(file, QSettings::IniFormat).value(key);
}

// Puts a value in place the way an earlier run would have left it. Tests call it before
// openPanel(), so that the panel finds the value while it is being built.
void writeIni(const QString &file, const QString &key, const QVariant &value)
{
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(key, value);
}

// Finds the first top-level widget of the wanted type, or null when there is none. Visibility is
// not checked and Qt promises no order, so a test must close such a window before a later one
// looks for the same type.
template <typename T> T *top()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w))
            return t;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order declared here, each once per row of its _data slot,
// with init() and cleanup() around every row. The link, the settings and the fakes live for the
// whole run, so whatever a test changes in them has to be put back by those two or by the test
// itself.
class TestSettingWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void stationTypeRadios_data();
    void stationTypeRadios();
    void stationShownAtStart_data();
    void stationShownAtStart();
    void wiredStationAsksForItsName();
    void escapeCloses();
    void wizardChoiceKeepsTheType();
    void stationAddress_data();
    void stationAddress();

    void options_data();
    void options();
    void optionTextsUseTheBadgeWord();

    void classLabel_data();
    void classLabel();
    void classButtonReusesOnlyATeachersSession_data();
    void classButtonReusesOnlyATeachersSession();
    void classSetElsewhereIsShown();
    void clearClass();

    void screenSize_data();
    void screenSize();
    void restoreDefaultFillsTheScreen();

    void versionLabel();
    void dataDirectory_data();
    void dataDirectory();

    void seatManagement();
    void hiddenParts();
    void supportCodeFromServerIni();

private:
    // The pointer is good until the panel closes. Tests that expect it to go away watch mPanel
    // instead.
    TSettingWindow *openPanel();
    QString conf() const { return mTest->env.dataFile(QStringLiteral("r2208.conf")); }
    QString settingsIni() const { return mTest->env.dataFile(QStringLiteral("settings.ini")); }
    QStringList builtTypes() const { return mBuilt; }
    // Commands the fake station received that begin with the prefix, in the order it lists them;
    // init() clears its records before each row.
    QList<QByteArray> commandsOf(const QByteArray &prefix) const;

    std::unique_ptr<LoginTest> mTest;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    std::unique_ptr<LogCapture> mLog;
    // Has to be listening before the link builds a wired transport, since the transport factory
    // asks it for its port.
    std::unique_ptr<FakeStation> mStation;
    // Types handed to the transport factory, oldest first. A test clears it just before the step
    // whose builds it wants to count.
    QStringList mBuilt;
    // Weak pointers, because the fakes are created with a parent that owns them. The list is not
    // emptied between tests, so look at the last entry: null there means that transport has been
    // destroyed.
    QList<QPointer<FakeDevice>> mFakes;
    // The panel last made by openPanel(). It turns null when the panel is destroyed, which is how
    // the tests and cleanup() tell that a close went through.
    QPointer<TSettingWindow> mPanel;
};

// Builds the fixture shared by all tests. The station listens before the link is registered, and
// the link is registered before any test asks for R2208Comunicator::instance().
void TestSettingWindow::initTestCase()
{
    // Resources linked in from a static library are not registered by themselves; this call makes
    // sure they are before the first window is built.
    Q_INIT_RESOURCE(answer);
    // Set before any window exists, since hiddenParts() compares the panel's size with
    // scaledSize() under these same rates.
    setScaleRates(96, 1920);
    mTest = std::make_unique<LoginTest>();
    mBoxes = std::make_unique<MessageBoxWatcher>();
    mLog = std::make_unique<LogCapture>();
    mStation = std::make_unique<FakeStation>();
    QVERIFY(mStation->listen());

    // The program's station link with the wired transport aimed at the fake station; the other
    // two transports are recording fakes (no radio or LAN search here).
    Services::instanceOf<R2208Comunicator>([this] {
        // The function runs whenever the link needs a transport, not once, so the port is read at
        // that moment. It captures this, so the test object must outlive every call.
        return new R2208Comunicator([this](const QString &type, QObject *parent) -> BaseDevice * {
            // Recorded before the branch, so that wired and fake transports both show up in
            // builtTypes().
            mBuilt.append(type);
            if (type == QLatin1String("NET")) {
                auto *wired = qobject_cast<SocketWrapper *>(TransportFactory::create(type, parent));
                wired->setStationPort(mStation->port());
                // A short interval, so that a retry still falls within the time the QTRY_ checks
                // wait.
                wired->setReconnectInterval(100);
                return wired;
            }
            auto *fake = new FakeDevice(type, parent);
            mFakes.append(fake);
            return fake;
        });
    });
}

// Brings the shared objects back to a known start: no r2208.conf, a bluetooth link and no reported
// name. The order matters: the link is switched and the wired connection seen to end before the
// records are cleared, so that nothing from the previous test is counted in the next.
void TestSettingWindow::init()
{
    mTest->reset();
    // Without this, keys of the previous row would remain; stationAddress(), for one, expects the
    // address field to start empty.
    QFile::remove(conf());
    R2208Comunicator::instance()->setDeviceType(QStringLiteral("bluetooth"));
    // The fake learns of the disconnect through the event loop, so the drop has to be waited for.
    QTRY_VERIFY(!mStation->isConnected());
    mStation->clearRecords();
    // Cleared after the switch to bluetooth above, which may itself have had a transport built.
    mBuilt.clear();
    // A reported name takes precedence over the saved one in the panel's label, so one left by an
    // earlier test would show up in the next.
    R2208Comunicator::instance()->setStationBtName(QString());
    mBoxes->clear();
    mLog->clear();
}

// Qt Test calls this after a failed check too, so global hooks are withdrawn here and not at the
// end of the tests that set them.
void TestSettingWindow::cleanup()
{
    if (mPanel)
        mPanel->close();
    // Closing does not destroy the panel at once. Waiting keeps an old panel from reacting to the
    // next test's changes to the shared settings and class.
    QTRY_VERIFY(mPanel.isNull());
    // The object seatManagement() registers points to a local variable of that test, and the
    // test's first half needs the registry to be empty.
    FeatureRegistry::instance()->provide<TeamSeatManage>(nullptr);
    // The chooser set by dataDirectory() refers to that test's local variables, so it must not
    // outlive the test.
    TSettingWindow::setFolderChooser(nullptr);
    mTest->reset();
}

// Builds the panel on the program's own services, so that a change made through
// FeatureServices::ofProgram() reaches it. Conf, settings and the link must be prepared
// beforehand. A second call makes mPanel follow the new panel, so close the first one or keep your
// own pointer to it.
TSettingWindow *TestSettingWindow::openPanel()
{
    mPanel = new TSettingWindow(FeatureServices::ofProgram());
    // The panel has to be shown, since several tests check isVisible() on it or its children,
    // which is false while the window is hidden.
    mPanel->show();
    return mPanel;
}

QList<QByteArray> TestSettingWindow::commandsOf(const QByteArray &prefix) const
{
    QList<QByteArray> out;
    for (const QByteArray &c : mStation->commands()) {
        if (c.startsWith(prefix))
            out.append(c);
    }
    return out;
}

// ---- Station ------------------------------------------------------------------------------------

void TestSettingWindow::stationTypeRadios_data()
{
    QTest::addColumn<QString>("startType");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");

    const QString bt = QStringLiteral("bluetooth");
    const QString net = QStringLiteral("NET");
    const QString dyn = QStringLiteral("DYNAMIC_NET");
    // The label when no station is chosen. The wired type expects the other text, as the name is
    // then to come from the station itself.
    const QString choose = QStringLiteral("请选择");
    const QString awaiting = QStringLiteral("正在获取");
    QTest::newRow("bluetooth to wired") << bt << "radioNet" << net << awaiting;
    QTest::newRow("bluetooth to network") << bt << "radioDynamicNet" << dyn << choose;
    // The button is already checked, so the click does not toggle it. The row expects the saved
    // station to be dropped and the link rebuilt all the same.
    QTest::newRow("bluetooth again") << bt << "radioBluetooth" << bt << choose;
    QTest::newRow("wired to bluetooth") << net << "radioBluetooth" << bt << choose;
    QTest::newRow("wired again") << net << "radioNet" << net << awaiting;
    QTest::newRow("network again") << dyn << "radioDynamicNet" << dyn << choose;
    QTest::newRow("network to wired") << dyn << "radioNet" << net << awaiting;
}

// Starts from a saved station of one type, clicks a radio button and follows the result through
// r2208.conf, the widgets and the link. The start type goes both into the file and to the link,
// because the panel and the link are separate holders of it.
void TestSettingWindow::stationTypeRadios()
{
    QFETCH(QString, startType);
    QFETCH(QString, radio);
    QFETCH(QString, type);
    QFETCH(QString, label);

    writeIni(conf(), QStringLiteral("device/type"), startType);
    writeIni(conf(), QStringLiteral("device/name"), QStringLiteral("R2208-OLD"));
    writeIni(conf(), QStringLiteral("device/addr"), QStringLiteral("00:11:22:33:44:55"));
    writeIni(conf(), QStringLiteral("device/net_ip"), QStringLiteral("127.0.0.1"));
    R2208Comunicator::instance()->setDeviceType(startType);
    // A wired start is really connected first, so that the click has a live connection to replace
    // or to drop.
    if (startType == QLatin1String("NET")) {
        R2208Comunicator::instance()->connectDevice(QString());
        QTRY_VERIFY(mStation->isConnected());
    }
    // With a reported name at hand the panel asks nothing of the station at start.
    R2208Comunicator::instance()->setStationBtName(QStringLiteral("R2208-OLD"));
    TSettingWindow *panel = openPanel();
    // Taken after the panel opened and before the click, so that connections + 1 below means
    // exactly one new connection, made by the click.
    const int connections = mStation->connectionCount();
    // Drops builds from the set-up; what is recorded from here on comes from the click.
    mBuilt.clear();

    auto *button = panel->findChild<QRadioButton *>(radio);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);

    const TSettingWindowForm &ui = panel->form();
    QVERIFY(button->isChecked());
    // The three flags add up to 1 when exactly one button is checked; for the wired type that is 0
    // + 1 + 0.
    QCOMPARE(int(ui.radioBluetooth->isChecked()) + int(ui.radioNet->isChecked()) +
                 int(ui.radioDynamicNet->isChecked()),
             1);
    QCOMPARE(iniValue(conf(), QStringLiteral("device/type")).toString(), type);
    // Name and address belonged to the station chosen under the old type, so both must read empty
    // after the click.
    QCOMPARE(iniValue(conf(), QStringLiteral("device/name")).toString(), QString());
    QCOMPARE(iniValue(conf(), QStringLiteral("device/addr")).toString(), QString());
    // The wired address is not the chosen station's: it stays.
    QCOMPARE(iniValue(conf(), QStringLiteral("device/net_ip")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(ui.labelR2208Name->text(), label);
    const bool wired = type == QLatin1String("NET");
    // A wired station is given by its address and the other types by choosing one, so the button
    // and the address field are enabled in turn, never together.
    QCOMPARE(ui.btnSelect2208->isEnabled(), !wired);
    QCOMPARE(ui.lineEditNetIp->isEnabled(), wired);
    // The link was built anew for the type, even when the type stayed.
    QCOMPARE(builtTypes(), QStringList{type});
    QCOMPARE(R2208Comunicator::instance()->deviceType(), type);
    if (wired) {
        // A fresh link to the station.
        QTRY_COMPARE(mStation->connectionCount(), connections + 1);
        QTRY_VERIFY(mStation->isConnected());
    } else {
        // A pointer that is not null shows that the newest fake is still alive and so was not
        // replaced by a further build.
        QVERIFY(!mFakes.isEmpty() && mFakes.last());
        QCOMPARE(mFakes.last()->type(), type);
        // The saved station was just cleared, so the new link has nothing to connect to and must
        // not try.
        QCOMPARE(mFakes.last()->connectCalls(), QStringList());
        // After a wired start this waits for the old connection to end; for the other starts it
        // holds at once.
        QTRY_VERIFY(!mStation->isConnected());
    }
}

void TestSettingWindow::stationShownAtStart_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reportedName");
    QTest::addColumn<QString>("checkedRadio");
    QTest::addColumn<bool>("selectEnabled");
    QTest::addColumn<QString>("label");

    // Written as device/name for every row. A label other than this one shows that the name
    // reported by the station won.
    const QString saved = QStringLiteral("R2208-SAVED");
    QTest::newRow("bluetooth, saved name") << "bluetooth"
                                           << ""
                                           << "radioBluetooth" << true << saved;
    QTest::newRow("bluetooth, reported name") << "bluetooth"
                                              << "BS-9"
                                              << "radioBluetooth" << true << "BS-9";
    QTest::newRow("network, saved name") << "DYNAMIC_NET"
                                         << ""
                                         << "radioDynamicNet" << true << saved;
    QTest::newRow("network, reported name") << "DYNAMIC_NET"
                                            << "BS-9"
                                            << "radioDynamicNet" << true << "BS-9";
    // The type is not one of the three known ones. The bluetooth button is expected to be checked,
    // while the unknown word stays in the file, as the last check of the test shows.
    QTest::newRow("unknown type reads as bluetooth") << "USB"
                                                     << ""
                                                     << "radioBluetooth" << true << saved;
    // There is no wired row without a reported name here, because the panel then turns to the
    // station; wiredStationAsksForItsName() covers that.
    QTest::newRow("wired, reported name") << "NET"
                                          << "BS-9"
                                          << "radioNet" << false << "BS-9";
}

// Checks what the panel shows from stored values alone. The type is written only to the file; the
// link keeps the bluetooth type that init() gave it.
void TestSettingWindow::stationShownAtStart()
{
    QFETCH(QString, type);
    QFETCH(QString, reportedName);
    QFETCH(QString, checkedRadio);
    QFETCH(bool, selectEnabled);
    QFETCH(QString, label);

    writeIni(conf(), QStringLiteral("device/type"), type);
    writeIni(conf(), QStringLiteral("device/name"), QStringLiteral("R2208-SAVED"));
    R2208Comunicator::instance()->setStationBtName(reportedName);
    // Counted before the panel opens, so that a connection made while it is being built would be
    // noticed.
    const int connections = mStation->connectionCount();
    TSettingWindow *panel = openPanel();
    QVERIFY(panel->findChild<QRadioButton *>(checkedRadio)->isChecked());
    QCOMPARE(panel->form().btnSelect2208->isEnabled(), selectEnabled);
    QCOMPARE(panel->form().labelR2208Name->text(), label);
    // With a name at hand nothing is asked of the station, and building writes nothing.
    QTest::qWait(100);
    QCOMPARE(mStation->connectionCount(), connections);
    QCOMPARE(iniValue(conf(), QStringLiteral("device/type")).toString(), type);
}

// Escape leaves the settings, as their close button does.
void TestSettingWindow::escapeCloses()
{
    // Held weakly, because the key press ends with the panel being destroyed and the last check
    // needs to see that.
    QPointer<TSettingWindow> panel = openPanel();
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel, kWindowWaitMs));
    // Sent to the widget that has the focus, as a real key press would be, so Escape must work
    // from inside a child widget too. The panel itself gets it when nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel.data(), Qt::Key_Escape);
    QTRY_VERIFY2(!panel, "Escape closes the settings");
}

// Opens the panel twice over one wired link: first with no connection, where it must make one,
// then with the connection up, where it must use it to ask for the name.
void TestSettingWindow::wiredStationAsksForItsName()
{
    writeIni(conf(), QStringLiteral("device/type"), QStringLiteral("NET"));
    writeIni(conf(), QStringLiteral("device/net_ip"), QStringLiteral("127.0.0.1"));
    R2208Comunicator *link = R2208Comunicator::instance();
    link->setDeviceType(QStringLiteral("NET"));

    // Not connected: the panel connects.
    const int connections = mStation->connectionCount();
    TSettingWindow *panel = openPanel();
    QCOMPARE(panel->form().labelR2208Name->text(), QStringLiteral("正在获取"));
    QTRY_VERIFY(mStation->isConnected());
    // The fake can see the connection before the link has reached this state. The second panel has
    // to open with the link ready, so the link's own side is waited for as well.
    QTRY_COMPARE(link->connectState(), 2);
    // The first panel only connected; a request sent already here would spoil the count of one
    // below.
    QCOMPARE(commandsOf("action:terminal_info_req").size(), 0);
    panel->close();
    // The first panel must be gone before the second opens, or both could react to the same
    // answer.
    QTRY_VERIFY(mPanel.isNull());

    // Connected: the panel asks for the terminal information and shows the name it carries.
    panel = openPanel();
    QCOMPARE(panel->form().labelR2208Name->text(), QStringLiteral("正在获取"));
    QTRY_COMPARE(commandsOf("action:terminal_info_req").size(), 1);
    // The fake answers as the station would. Of the data id=T1&bt_name=BS-1, the label takes the
    // value of bt_name.
    QVERIFY(mStation->send(
        FakeStation::report(QStringLiteral("action:terminal_info_ack;data:id=T1&bt_name=BS-1"))));
    QTRY_COMPARE(panel->form().labelR2208Name->text(), QStringLiteral("BS-1"));
    // The single added connection is the first panel's, so the second one asked over it without
    // connecting again.
    QCOMPARE(mStation->connectionCount(), connections + 1);

    // Information without a name empties the label.
    panel->onTerminalInfo(QStringLiteral("id=T1"));
    QCOMPARE(panel->form().labelR2208Name->text(), QString());
}

// Chooses a station through the wizard and checks that its name and address are saved while the
// type in the file stays as it was.
void TestSettingWindow::wizardChoiceKeepsTheType()
{
    writeIni(conf(), QStringLiteral("device/type"), QStringLiteral("DYNAMIC_NET"));
    R2208Comunicator::instance()->setDeviceType(QStringLiteral("DYNAMIC_NET"));
    TSettingWindow *panel = openPanel();

    QTest::mouseClick(panel->form().btnSelect2208, Qt::LeftButton);
    QPointer<R2208Setting> wizard = top<R2208Setting>();
    QVERIFY(wizard);
    QVERIFY(!wizard->parentWidget());
    // Raised by the test in place of a real choice in the wizard, so no search for devices is
    // needed; the panel's handler is what is under test.
    Q_EMIT wizard->device_setted(QStringLiteral("R2208-7"), QStringLiteral("AA:BB:CC:DD:EE:FF"));
    wizard->close();
    // Waiting until it is gone keeps it from being found by a later top<R2208Setting>().
    QTRY_VERIFY(wizard.isNull());

    QCOMPARE(panel->form().labelR2208Name->text(), QStringLiteral("R2208-7"));
    QCOMPARE(iniValue(conf(), QStringLiteral("device/name")).toString(), QStringLiteral("R2208-7"));
    QCOMPARE(iniValue(conf(), QStringLiteral("device/addr")).toString(), QStringLiteral("AA:BB:CC:DD:EE:FF"));
    QCOMPARE(iniValue(conf(), QStringLiteral("device/type")).toString(), QStringLiteral("DYNAMIC_NET"));
}

void TestSettingWindow::stationAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("refused");

    QTest::newRow("address") << "127.0.0.1"
                             << "127.0.0.1" << false;
    QTest::newRow("trimmed") << "  127.0.0.1 "
                             << "127.0.0.1" << false;
    QTest::newRow("IPv6") << "::1"
                          << "::1" << false;
    QTest::newRow("word") << "abc"
                          << "" << true;
    // Some address parsers read this as 127.0.0.1. The panel is expected to take only the full
    // form, so that what is stored is what was meant.
    QTest::newRow("shorthand") << "127.1"
                               << "" << true;
    // The last part is one above 255, the highest value a part of an IPv4 address can have.
    QTest::newRow("out of range") << "127.0.0.256"
                                  << "" << true;
    QTest::newRow("with a port") << "127.0.0.1:9877"
                                 << "" << true;
}

void TestSettingWindow::stationAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, refused);

    writeIni(conf(), QStringLiteral("device/type"), QStringLiteral("NET"));
    R2208Comunicator::instance()->setDeviceType(QStringLiteral("NET"));
    TSettingWindow *panel = openPanel();
    QLineEdit *edit = panel->form().lineEditNetIp;
    QVERIFY(edit->isEnabled());
    // init() removed the file, so no address is stored yet and an empty string is what a refused
    // entry falls back to.
    QCOMPARE(edit->text(), QString());

    edit->setFocus();
    edit->setText(typed);
    // setText() alone does not count as finished editing; the Return key is what hands the text
    // over.
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(iniValue(conf(), QStringLiteral("device/net_ip")).toString(), stored);
    QCOMPARE(edit->text(), stored);
    if (refused) {
        QTRY_COMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().message, QStringLiteral("基站地址无效，请输入数据基站的IP地址"));
        // Gives a mistaken connection time to reach the fake before its absence is checked.
        QTest::qWait(100);
        QVERIFY(!mStation->isConnected());
    } else {
        QCOMPARE(mBoxes->count(), 0);
        // The "::1" row checks storing only; a connection is awaited just for the IPv4 loopback
        // address.
        if (stored == QLatin1String("127.0.0.1"))
            QTRY_VERIFY(mStation->isConnected());
    }
    // The same address again is no change: no second connection.
    const int connections = mStation->connectionCount();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::qWait(100);
    QCOMPARE(mStation->connectionCount(), connections);
}

// ---- Options ------------------------------------------------------------------------------------

void TestSettingWindow::options_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("stored");
    // True where the box says the opposite of its key: the box hides the photos, the key displays
    // them.
    QTest::addColumn<bool>("inverted");

    // Every option is tried from both stored states, because a box that ignored its setting would
    // still look right in one of them.
    for (bool stored : {false, true}) {
        const char *state = stored ? " on" : " off";
        QTest::addRow("hide photos%s", state) << "checkBoxHideStudentPic"
                                              << "answer/display_student_image" << stored << true;
        QTest::addRow("badge only%s", state) << "checkBoxOnlyBadge"
                                             << "answer/only_badge" << stored << false;
        QTest::addRow("old class test%s", state) << "checkBoxUseOldVersionExam"
                                                 << "answer/use_old_version_exam" << stored << false;
        QTest::addRow("badge audio%s", state) << "checkBoxPlayBadgeAudio"
                                              << "answer/play_badge_audio" << stored << false;
        QTest::addRow("class board%s", state) << "checkBoxDisplayOrvix"
                                              << "answer/display_orvix" << stored << false;
        QTest::addRow("badge animation%s", state) << "checkBoxPlayBadgeAnimation"
                                                  << "answer/play_badge_animation" << stored << false;
    }
}

// Stores a state, opens the panel, clicks the box and reads the key back. With inverted, a stored
// true shows as unchecked (true != true is false), and the click checks the box and stores false.
void TestSettingWindow::options()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(bool, stored);
    QFETCH(bool, inverted);

    Settings *settings = Settings::instance();
    // Maps each key to its setter, so the state is stored through the Settings object the panel
    // works with and not behind its back.
    const QMap<QString, std::function<void(bool)>> setters{
        {QStringLiteral("answer/display_student_image"),
         [=](bool v) { settings->setDisplayStudentImage(v); }},
        {QStringLiteral("answer/only_badge"), [=](bool v) { settings->setOnlyBadge(v); }},
        {QStringLiteral("answer/use_old_version_exam"), [=](bool v) { settings->setUseOldVersionExam(v); }},
        {QStringLiteral("answer/play_badge_audio"), [=](bool v) { settings->setPlayBadgeAudio(v); }},
        {QStringLiteral("answer/display_orvix"), [=](bool v) { settings->setDisplayOrvix(v); }},
        {QStringLiteral("answer/play_badge_animation"), [=](bool v) { settings->setPlayBadgeAnimation(v); }},
    };
    // A key missing from the map would give an empty function, and calling that throws. A new row
    // in options_data() therefore needs an entry above.
    setters.value(key)(stored);

    // Created after the setter and before the panel, so the single signal expected below also
    // shows that building the panel sends none.
    QSignalSpy onlyBadge(settings, &Settings::only_badge_changed);
    TSettingWindow *panel = openPanel();
    auto *check = panel->findChild<QCheckBox *>(box);
    QVERIFY(check);
    QCOMPARE(check->isChecked(), stored != inverted);
    // Building writes the stored value back at most.
    QCOMPARE(iniValue(settingsIni(), key).toBool(), stored);

    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(check->isChecked(), stored == inverted);
    QCOMPARE(iniValue(settingsIni(), key).toBool(), !stored);
    if (key == QLatin1String("answer/only_badge")) {
        QCOMPARE(onlyBadge.count(), 1);
        QCOMPARE(onlyBadge.first().first().toBool(), !stored);
    }

    // The photo box follows its state, however it changes; the others only the teacher's click.
    check->setChecked(stored != inverted);
    // setChecked() emits no clicked signal, only the change of state. With true stored, the photo
    // box goes back to unchecked and its key to true, the stored value; another box goes back to
    // checked while its key keeps the false from the click.
    QCOMPARE(iniValue(settingsIni(), key).toBool(), inverted ? stored : !stored);
}

// The alias map is shared by the whole program, so the test loads an alias for 小红花, checks the
// texts and then loads a menu without one.
void TestSettingWindow::optionTextsUseTheBadgeWord()
{
    QTemporaryDir dir;
    const QString menu = dir.filePath(QStringLiteral("alias.txt"));
    QFile file(menu);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("{\"code\":0,\"datas\":[{\"menus\":[{\"name\":\"小红花\",\"alias\":\"小星星\"}]}]}")
            .toUtf8());
    file.close();
    // Loaded before the panel is built, so that the panel finds the alias when it sets its texts.
    QVERIFY(MenuAliasMap::instance()->load(menu));

    TSettingWindow *panel = openPanel();
    const TSettingWindowForm &ui = panel->form();
    QCOMPARE(ui.checkBoxOnlyBadge->text(), QStringLiteral("自动显示小星星图标"));
    QCOMPARE(ui.checkBoxPlayBadgeAudio->text(), QStringLiteral("颁发小星星播放音效"));
    QCOMPARE(ui.checkBoxPlayBadgeAnimation->text(), QStringLiteral("颁发小星星播放动画"));
    // These three texts do not contain the badge word and must come out unchanged.
    QCOMPARE(ui.checkBoxHideStudentPic->text(), QStringLiteral("答题结果隐藏学生头像"));
    QCOMPARE(ui.checkBoxUseOldVersionExam->text(), QStringLiteral("使用老版本课堂测验"));
    QCOMPARE(ui.checkBoxDisplayOrvix->text(), QStringLiteral("课间显示班级动态"));

    // Back to the plain word for the other tests.
    file.open(QIODevice::WriteOnly);
    // Opening for writing has emptied the file, so this menu list without names replaces the
    // earlier one completely.
    file.write("{\"code\":0,\"datas\":[{\"menus\":[]}]}");
    file.close();
    QVERIFY(MenuAliasMap::instance()->load(menu));
}

// ---- Class --------------------------------------------------------------------------------------

void TestSettingWindow::classLabel_data()
{
    QTest::addColumn<QString>("school");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("label");
    // Kept apart from the first label because the two differ in form: with a school, the text at
    // start has a line break before the dash and the text after a change has none.
    QTest::addColumn<QString>("labelAfterChange");

    QTest::newRow("nothing configured") << ""
                                        << ""
                                        << "班级未设置"
                                        << "四年级1班";
    QTest::newRow("class without school") << ""
                                          << "三年级2班"
                                          << "三年级2班"
                                          << "四年级1班";
    QTest::newRow("school and class") << "一中"
                                      << "三年级2班"
                                      << "一中\n-三年级2班"
                                      << "一中-四年级1班";
}

// Sets the class once before the panel opens and once while it is open, and checks the label each
// time and the stored class and group id at the end.
void TestSettingWindow::classLabel()
{
    QFETCH(QString, school);
    QFETCH(QString, className);
    QFETCH(QString, label);
    QFETCH(QString, labelAfterChange);

    Settings *settings = Settings::instance();
    settings->setSchoolName(school);
    // For the row without a class nothing is set at all, which is not the same as setting an empty
    // name.
    if (!className.isEmpty())
        PcClass(*settings).set(className, QStringLiteral("102"), PcClass::AtThePc);
    TSettingWindow *panel = openPanel();
    QCOMPARE(panel->form().labelClassName->text(), label);

    // Goes through the program's PcClass, the one the panel was given. The separate object used
    // above only prepares the settings. The label is compared without waiting, so the update has
    // to arrive during this call.
    FeatureServices::ofProgram().pcClass.set(QStringLiteral("四年级1班"), QStringLiteral("104"), PcClass::AtThePc);
    QCOMPARE(panel->form().labelClassName->text(), labelAfterChange);
    QCOMPARE(settings->className(), QStringLiteral("四年级1班"));
    QCOMPARE(iniValue(settings->installInfoFile(), QStringLiteral("install/groupId")).toString(),
             QStringLiteral("104"));
}

void TestSettingWindow::classButtonReusesOnlyATeachersSession_data()
{
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<bool>("reused");

    QTest::newRow("nobody logged in") << false << false << false;
    QTest::newRow("teacher") << true << false << true;
    // An agent is logged in as well, so being logged in is not enough for the session to be
    // reused.
    QTest::newRow("agent") << true << true << false;
}

void TestSettingWindow::classButtonReusesOnlyATeachersSession()
{
    QFETCH(bool, logIn);
    QFETCH(bool, agent);
    QFETCH(bool, reused);

    PlatMgr *platform = PlatMgr::instance();
    if (logIn) {
        QVERIFY(logInSampleTeacher(platform, 20000));
        platform->set_agent_login(agent);
    }
    // The login above made requests of its own; clearing them leaves only those caused by the
    // click.
    mTest->platform.clearRequests();

    TSettingWindow *panel = openPanel();
    QTest::mouseClick(panel->form().btnModifyClass, Qt::LeftButton);
    auto *login = top<LoginWindow>();
    QVERIFY(login);
    QVERIFY(!login->parentWidget());
    // The login window has no parent and is still expected to be window modal.
    QCOMPARE(login->windowModality(), Qt::WindowModal);
    // A reused session goes straight to the campus and class; otherwise the account form shows.
    QCOMPARE(login->findChild<QWidget *>(QStringLiteral("accountFrame"))->isVisible(), !reused);
    // Only a reused session asks for the groups straight away, once; without one the account form
    // is waiting for input.
    if (reused)
        QTRY_COMPARE(
            mTest->platform.requests(FakePlatform::Platform, QStringLiteral("/group/list.htm")).size(), 1);
    // Closed before the next row, which looks for a login window by type again.
    login->close();
}

// Two settings windows (or one and a phone): a class set anywhere is what each window shows, and
// 清除班级 in one clears the other's label too.
void TestSettingWindow::classSetElsewhereIsShown()
{
    Settings *settings = Settings::instance();
    settings->setSchoolName(QStringLiteral("一中"));
    PcClass(*settings).set(QStringLiteral("三年级2班"), QStringLiteral("102"), PcClass::AtThePc);
    TSettingWindow *first = openPanel();
    // Made by hand, since a second openPanel() would make mPanel follow this window and cleanup()
    // would lose the first.
    auto *second = new TSettingWindow(FeatureServices::ofProgram());
    second->show();

    // Comes from the phone this time and not from the PC; both windows must show it in the same
    // way.
    FeatureServices::ofProgram().pcClass.set(QStringLiteral("四年级1班"), QStringLiteral("104"), PcClass::FromPhone);
    QCOMPARE(first->form().labelClassName->text(), QStringLiteral("一中-四年级1班"));
    QCOMPARE(second->form().labelClassName->text(), QStringLiteral("一中-四年级1班"));

    QTest::mouseClick(second->form().btnClearClass, Qt::LeftButton);
    QCOMPARE(first->form().labelClassName->text(), QString());
    QCOMPARE(settings->groupId(), QString());
    // cleanup() knows only the panel in mPanel, so this window has to be closed here.
    second->close();
}

// Fills in a class, a school and a tip counter, clicks the clear button and checks that all are
// gone from the file, that the change was announced once and that the panel stays open.
void TestSettingWindow::clearClass()
{
    Settings *settings = Settings::instance();
    settings->setSchoolId(9);
    settings->setSchoolName(QStringLiteral("一中"));
    PcClass(*settings).set(QStringLiteral("三年级2班"), QStringLiteral("102"), PcClass::AtThePc);
    // The first call returns 0 and the second 1, so a count is on record for user 3101, year 2024
    // and class 102 before the click. The check below finds it under user_3101_2024_102.
    QCOMPARE(settings->increaseModifyClassTip(2024, 102, 3101), 0);
    QCOMPARE(settings->increaseModifyClassTip(2024, 102, 3101), 1);

    TSettingWindow *panel = openPanel();
    // Held by shared pointers, because a QSignalSpy is a QObject and cannot be copied into a list.
    // None of these four signals may be sent by clearing the class.
    QList<std::shared_ptr<QSignalSpy>> spies{
        std::make_shared<QSignalSpy>(panel, &TSettingWindow::screen_size_changed),
        std::make_shared<QSignalSpy>(panel, &TSettingWindow::check_update),
        std::make_shared<QSignalSpy>(panel, &TSettingWindow::data_dir_changed),
        std::make_shared<QSignalSpy>(panel, &TSettingWindow::show_qrencode)};
    QSignalSpy told(&FeatureServices::ofProgram().pcClass, &PcClass::changed);
    QTest::mouseClick(panel->form().btnClearClass, Qt::LeftButton);

    QCOMPARE(panel->form().labelClassName->text(), QString());
    // Told as no class, to all that show or tell it.
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.first().at(0).toString(), QString());
    QCOMPARE(told.first().at(1).toString(), QString());
    const QString install = settings->installInfoFile();
    QCOMPARE(iniValue(install, QStringLiteral("install/name")).toString(), QString());
    QCOMPARE(iniValue(install, QStringLiteral("install/groupId")).toString(), QString());
    // Really written as -1: a key that was merely removed would read as 0 here.
    QCOMPARE(iniValue(install, QStringLiteral("install/schoolId")).toInt(), -1);
    QCOMPARE(iniValue(install, QStringLiteral("install/schoolName")).toString(), QString());
    QCOMPARE(iniValue(install, QStringLiteral("modify_class_tip/user_3101_2024_102")).toInt(), 0);
    QCOMPARE(settings->className(), QString());
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
    QVERIFY(panel->isVisible());
}

// ---- Screen size --------------------------------------------------------------------------------

void TestSettingWindow::screenSize_data()
{
    // Taken from the machine the test runs on, so that the "primary screen" row fits any display.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QVariant>("storedWidth"); // invalid: the key is absent
    QTest::addColumn<QVariant>("storedHeight");
    QTest::addColumn<bool>("saved");

    // What the test stores first; a refused entry must leave both values as they were.
    const QVariant keep1366(1366);
    const QVariant keep768(768);
    QTest::newRow("zero width") << "0"
                                << "768" << keep1366 << keep768 << false;
    QTest::newRow("empty height") << "1366"
                                  << "" << keep1366 << keep768 << false;
    QTest::newRow("words") << "wide"
                           << "768" << keep1366 << keep768 << false;
    // This parses as a number, so the row needs a check of the range and not only of the format.
    QTest::newRow("negative") << "1366"
                              << "-1" << keep1366 << keep768 << false;
    // Saving the size of the primary screen removes the keys instead of writing them, so the
    // expected values are invalid.
    QTest::newRow("primary screen") << QString::number(screen.width()) << QString::number(screen.height())
                                    << QVariant() << QVariant() << true;
    QTest::newRow("other size") << "1280"
                                << "720" << QVariant(1280) << QVariant(720) << true;
}

// Starts each row from a stored 1366 x 768, types a size and saves it. An accepted size is stored,
// announced once and closes the panel; a refused one leaves a warning, the old values and the open
// panel.
void TestSettingWindow::screenSize()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QVariant, storedWidth);
    QFETCH(QVariant, storedHeight);
    QFETCH(bool, saved);

    Settings::instance()->setScreenSize(1366, 768);
    TSettingWindow *panel = openPanel();
    QCOMPARE(panel->form().lineEditWidth->text(), QStringLiteral("1366"));
    QCOMPARE(panel->form().lineEditHeight->text(), QStringLiteral("768"));
    QSignalSpy changed(panel, &TSettingWindow::screen_size_changed);

    panel->form().lineEditWidth->setText(width);
    panel->form().lineEditHeight->setText(height);
    QTest::mouseClick(panel->form().btnSave, Qt::LeftButton);

    // Compared as QVariant without conversion, so that an absent key is told apart from one
    // holding 0 or an empty text.
    QCOMPARE(iniValue(settingsIni(), QStringLiteral("screen/width")), storedWidth);
    QCOMPARE(iniValue(settingsIni(), QStringLiteral("screen/height")), storedHeight);
    QCOMPARE(changed.count(), saved ? 1 : 0);
    if (saved) {
        // The spy keeps its own records, and the panel is not used again once it has closed
        // itself.
        QTRY_VERIFY(mPanel.isNull());
        QCOMPARE(mBoxes->count(), 0);
    } else {
        QVERIFY(panel->isVisible());
        QCOMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("无效屏幕宽度或高度"));
        QCOMPARE(mBoxes->last().icon, QMessageBox::Warning);
    }
    // Keeps the stored size from reaching later tests.
    Settings::instance()->clearScreenSize();
}

// The button only fills in the two fields. The stored width is checked afterwards to show that the
// file still holds 1366.
void TestSettingWindow::restoreDefaultFillsTheScreen()
{
    Settings::instance()->setScreenSize(1366, 768);
    TSettingWindow *panel = openPanel();
    QTest::mouseClick(panel->form().btnRestoreDefault, Qt::LeftButton);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(panel->form().lineEditWidth->text(), QString::number(screen.width()));
    QCOMPARE(panel->form().lineEditHeight->text(), QString::number(screen.height()));
    // Nothing is saved until "保存".
    QCOMPARE(iniValue(settingsIni(), QStringLiteral("screen/width")).toInt(), 1366);
    Settings::instance()->clearScreenSize();
}

// ---- Version and data directory -----------------------------------------------------------------

void TestSettingWindow::versionLabel()
{
    // Written before the panel is built, which shows the name from this file in its label.
    mTest->env.setAppIni(QStringLiteral("version.ini"), QStringLiteral("answer/version_name"),
                         QStringLiteral("3.2.1"));
    TSettingWindow *panel = openPanel();
    QLabel *label = panel->form().labelVersion;
    QCOMPARE(label->text(), QStringLiteral("当前版本号：3.2.1"));

    QSignalSpy check(panel, &TSettingWindow::check_update);
    // The click only sends the signal and changes the label. The possible outcomes are then
    // reported by calling the panel's slots directly, with no update server, and each replaces the
    // text before it.
    QTest::mouseClick(panel->form().btnCheckUpdate, Qt::LeftButton);
    QCOMPARE(check.count(), 1);
    QCOMPARE(label->text(), QStringLiteral("正在检查更新信息"));
    panel->onFindNewVersion(QStringLiteral("3.3.0"), QStringLiteral("修复若干问题"));
    // Only the version goes into the label; the description passed with it is not shown.
    QCOMPARE(label->text(), QStringLiteral("发现新版本：3.3.0，请升级"));
    panel->onNoNewVersion();
    QCOMPARE(label->text(), QStringLiteral("当前为最新版本"));
    panel->onCheckVersionFailed();
    QCOMPARE(label->text(), QStringLiteral("获取版本更新信息失败"));
}

void TestSettingWindow::dataDirectory_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("chosen"); // "<new>" for a fresh folder, "<same>" for the current one
    QTest::addColumn<bool>("changed");

    QTest::newRow("question cancelled") << false << "<new>" << false;
    // An empty path is what a folder dialog returns when it is cancelled.
    QTest::newRow("folder dialog cancelled") << true << "" << false;
    QTest::newRow("same folder") << true << "<same>" << false;
    QTest::newRow("new folder") << true << "<new>" << true;
}

// Follows the whole exchange: a warning, the folder chooser, the new path in local_setting.ini and
// in DataDir, a second message and the signal for a restart. Each of the first three rows stops it
// at a different point, after which nothing may have changed.
void TestSettingWindow::dataDirectory()
{
    QFETCH(bool, confirm);
    QFETCH(QString, chosen);
    QFETCH(bool, changed);

    DataDir *dataDir = DataDir::instance();
    // Kept so that the path can be put back at the end; DataDir is shared by all tests, and the
    // fresh folder is deleted when this test returns.
    const QString before = dataDir->path;
    QTemporaryDir fresh;
    // The data rows hold marks because neither path is known before the test runs; an empty choice
    // is passed on as it is.
    const QString folder = chosen == QLatin1String("<new>")    ? fresh.path()
                           : chosen == QLatin1String("<same>") ? before
                                                               : chosen;
    QStringList asked;
    // Stands in for the folder dialog and notes the caption and start folder it was given. An
    // empty list afterwards means that it was not called.
    TSettingWindow::setFolderChooser([&](const QString &caption, const QString &startDir) {
        asked << caption << startDir;
        return folder;
    });
    const QString localSetting = mTest->env.appFile(QStringLiteral("local_setting.ini"));

    TSettingWindow *panel = openPanel();
    QCOMPARE(panel->form().labelDataDir->text(), before);
    QSignalSpy restart(panel, &TSettingWindow::data_dir_changed);
    // Has to be set before the click, as the question comes up while the click is being handled.
    mBoxes->answerNext(confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    QTest::mouseClick(panel->form().pushButton, Qt::LeftButton);

    QVERIFY(mBoxes->count() >= 1);
    QCOMPARE(mBoxes->boxes().first().title, QStringLiteral("警告"));
    QCOMPARE(mBoxes->boxes().first().message, QStringLiteral("修改数据存储路径后，将自动重启Tavoro"));
    // The chooser may open only after the question was confirmed, and then it starts in the
    // current folder.
    QCOMPARE(asked, confirm ? QStringList({QStringLiteral("修改数据存储路径"), before}) : QStringList());
    const QString written = iniValue(localSetting, QStringLiteral("data/dir")).toString();
    if (changed) {
        QCOMPARE(written, folder);
        QCOMPARE(dataDir->path, folder);
        QCOMPARE(panel->form().labelDataDir->text(), folder);
        QCOMPARE(mBoxes->count(), 2);
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("Tavoro将重新启动以使本设置生效"));
        // Only the signal is checked; carrying out the restart is left to whoever receives it.
        QCOMPARE(restart.count(), 1);
        dataDir->setPath(before);
    } else {
        // The file already names the current folder, so an unchanged entry equals the old path and
        // is not empty.
        QCOMPARE(written, before);
        QCOMPARE(dataDir->path, before);
        QCOMPARE(panel->form().labelDataDir->text(), before);
        QCOMPARE(mBoxes->count(), 1);
        QCOMPARE(restart.count(), 0);
    }
}

// ---- Teams and seats, hidden parts --------------------------------------------------------------

void TestSettingWindow::seatManagement()
{
    // Without the seat windows the click is only logged and the panel stays.
    TSettingWindow *panel = openPanel();
    QTest::mouseClick(panel->form().btnSeatManage, Qt::LeftButton);
    QVERIFY(mLog->contains(QStringLiteral("team and seat management is not available")));
    QVERIFY(panel->isVisible());

    int opened = 0;
    // Counts the calls in a variable of the test and not in the object, because the registry takes
    // ownership of the object.
    struct CountingManage : TeamSeatManage
    {
        explicit CountingManage(int *opened) : opened(opened) {}
        void open(const FeatureServices &) override { ++*opened; }
        int *opened;
    };
    FeatureRegistry::instance()->provide<TeamSeatManage>(std::make_unique<CountingManage>(&opened));
    QTest::mouseClick(panel->form().btnSeatManage, Qt::LeftButton);
    QCOMPARE(opened, 1);
    // With seat management available, the panel closes itself after opening it, unlike in the
    // first half of the test.
    QTRY_VERIFY(mPanel.isNull());
}

// The support code is a QR code a reader finds, of the address server.ini names.
void TestSettingWindow::supportCodeFromServerIni()
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // The picture is judged by an outside reader. Where that tool is missing the test is skipped
    // and does not fail.
    if (zbarimg.isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    // Contains characters outside ASCII and a query, so that the encoding of the text is tested
    // along with the drawing.
    const QString address = QStringLiteral("https://support.school.example/答题?id=7");
    {
        // In its own block, so that this QSettings object is finished with the file before the
        // panel is built.
        QSettings ini(mTest->env.appFile(QStringLiteral("server.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("support/url"), address);
    }
    TSettingWindow *panel = openPanel();
    const TSettingWindowForm &ui = panel->form();
    QVERIFY(ui.labelServiceQRCode->isVisible());
    QVERIFY(ui.label_7->isVisible());
    const QImage code = ui.labelServiceQRCode->pixmap(Qt::ReturnByValue).toImage();
    QVERIFY(!code.isNull());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("code.png"));
    // Larger, as a phone sees it on the screen.
    QVERIFY(code.scaled(code.size() * 3).save(file));
    QProcess reader;
    // With --raw only the content is printed, without the code type in front, so it can be
    // compared with the address directly.
    reader.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    QVERIFY(reader.waitForFinished(60000));
    QCOMPARE(reader.exitCode(), 0);
    // The reader ends its output with a line break, which trimmed() removes.
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), address);
}

// Checks the fixed title and size and that the parts not offered to the user stay hidden in a
// panel that is shown, then calls the slots behind those parts to see that they still work.
void TestSettingWindow::hiddenParts()
{
    TSettingWindow *panel = openPanel();
    const TSettingWindowForm &ui = panel->form();
    QVERIFY(!ui.btnReport->isVisible());
    QVERIFY(!ui.labelIPodStatus->isVisible());
    QCOMPARE(panel->windowTitle(), QStringLiteral("设置"));
    QCOMPARE(panel->size(), scaledSize(QSize(574, 769)));
    // No support address in server.ini: no code to scan.
    QVERIFY(!ui.labelServiceQRCode->isVisible());
    QVERIFY(!ui.label_7->isVisible());

    // Their slots still work for an owner that calls them.
    panel->setIPodConnectStatus(true);
    // Kept so that the two states can be compared; the test needs only that there is a picture and
    // that it differs from the other one.
    const QImage connected = ui.labelIPodStatus->pixmap(Qt::ReturnByValue).toImage();
    panel->setIPodConnectStatus(false);
    QVERIFY(!connected.isNull());
    QVERIFY(ui.labelIPodStatus->pixmap(Qt::ReturnByValue).toImage() != connected);
    QSignalSpy qr(panel, &TSettingWindow::show_qrencode);
    panel->on_labelIPodStatus_clicked();
    QCOMPARE(qr.count(), 1);

    panel->on_btnReport_clicked();
    // The dialog has no parent and is therefore found among the top-level windows; the weak
    // pointer then shows that closing also destroys it.
    QPointer<ReportDialog> report = top<ReportDialog>();
    QVERIFY(report);
    QVERIFY(report->isVisible());
    QVERIFY(!report->parentWidget());
    report->close();
    QTRY_VERIFY(report.isNull());
}

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestSettingWindow)
#include "tst_settingwindow.moc"
