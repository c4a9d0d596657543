// The tools menu over the real station link (a fake station on loopback, or a recording fake
// transport for the Bluetooth cases): which buttons it has, the tools that open at once, the
// station tools that connect the station first, what it says when it cannot, the card lock
// with the lesson's end from the timetable, and the panel's opener.
#include "activities/activitiesfeatures.h"
#include "activities/electwindow.h"
#include "activities/noisecheckerwidget.h"
#include "activities/screenboard.h"
#include "activities/timerwindow.h"
#include "activities/toolswindow.h"
#include "activities/votewindow.h"
#include "activitystation.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "fakeaudio.h"
#include "fakeplatform.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "messageboxwatcher.h"
#include "platform/audioinputsource.h"
#include "platform/bluetoothstack.h"
#include "scriptedbluetoothstack.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/tmainwindow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// Stored in r2208.conf by bluetooth() and expected back in connectCalls() when the menu starts a
// connection.
const char kToolsStationAddr[] = "00:11:22:33:44:66";

// Hidden windows are left out, so a tool that was created but never shown does not count as
// opened. T must be a Q_OBJECT class for qobject_cast to tell the types apart.
template <class T> QList<T *> openWindows()
{
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            out << t;
    }
    return out;
}

// Takes hidden tool windows too, unlike openWindows(), so that nothing left by one case can be
// counted in the next.
void closeToolWindows()
{
    // Deleting one window may delete other top-level widgets it owns (pop-ups): keep guards.
    QList<QPointer<QWidget>> tools;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TimerWindow *>(w) || qobject_cast<ScreenBoard *>(w) ||
            qobject_cast<NoiseCheckerWidget *>(w) || qobject_cast<VoteWindow *>(w) ||
            qobject_cast<ElectWindow *>(w))
            tools << w;
    }
    // The guard is null for a window that went together with an earlier one, and deleting null
    // does nothing.
    for (const QPointer<QWidget> &w : tools)
        delete w.data();
}

// Finds a button by its exact caption, or returns null. findChildren() also descends into dialogs
// owned by the menu, such as the busy dialog, so buttons whose window is a QDialog are passed
// over.
QPushButton *toolButton(ToolsWindow *menu, const QString &text)
{
    const QList<QPushButton *> buttons = menu->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == text && !qobject_cast<QDialog *>(b->window()))
            return b;
    }
    return nullptr;
}

} // namespace

// The link, the fake platform and the audio backend live for the whole run, while each case gets
// its own menu. init() and cleanup() run around every data row, so a case may change the settings,
// the school flag or the transport without restoring them, as long as init() or the next case's
// own setup covers that state.
class TestToolsWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
    std::unique_ptr<ActivityStation> mLink;
    // Also handed to BluetoothStack; kept here so that bluetooth() can change the radios from case
    // to case.
    std::shared_ptr<ScriptedBluetoothStack> mStack;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    FakeAudioBackend mAudio;
    // Becomes null if the menu is deleted, which lets localTools() tell a hidden menu from a
    // destroyed one.
    QPointer<ToolsWindow> mMenu;

    R2208Comunicator *link() const { return R2208Comunicator::instance(); }

    // A null value removes the key, while an empty but non-null string would be stored as an empty
    // entry. Callers pass QString() to say "not configured".
    void setConf(const QString &key, const QString &value)
    {
        QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        if (value.isNull())
            conf.remove(key);
        else
            conf.setValue(key, value);
        // Writes the change to the file at once, so that other readers of r2208.conf can find it.
        conf.sync();
    }

    // Call it once per case, since cleanup() deletes only the menu that mMenu points at. The
    // r4412School flag must have its final value before, because the menu reads it when it is
    // built.
    ToolsWindow *openMenu()
    {
        mMenu = new ToolsWindow(FeatureServices::ofProgram(), nullptr);
        mMenu->show();
        return mMenu;
    }

    // A missing button marks the case as failed, but QVERIFY2 returns only from this function, so
    // the calling case runs on to its next check.
    void click(const QString &text)
    {
        QPushButton *button = toolButton(mMenu, text);
        QVERIFY2(button, qPrintable(text));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A Bluetooth station behind the recording transport, in `state`.
    FakeDevice *bluetooth(int state, bool address = true, bool radio = true)
    {
        // Both settings are in place before the transport is replaced and, in the callers, before
        // the menu is opened. Without an address the key is removed; without a radio the stack
        // lists none.
        setConf(QStringLiteral("device/addr"), address ? QString::fromLatin1(kToolsStationAddr) : QString());
        mStack->setRadios(radio ? QList<int>{0} : QList<int>{});
        // The returned device records the connect calls and lets the case play the station's state
        // changes by hand.
        return mLink->useFake(state);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // Fixed rates make the geometry checks in buttons() independent of the screen the test
        // runs on.
        setScaleRates(96, 1920);
        mEnv = std::make_unique<TestEnv>(0);
        mPlatform = std::make_unique<FakePlatform>();
        QVERIFY(mPlatform->listen());
        // Points the program at the fake platform, which is already listening; cardLock() loads
        // its timetable from there.
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
        mLink = std::make_unique<ActivityStation>();
        QVERIFY(mLink->install(*mEnv));
        mStack = std::make_shared<ScriptedBluetoothStack>();
        BluetoothStack::setSystem(mStack);
        mBoxes = std::make_unique<MessageBoxWatcher>();
        // The noise meter opens without touching the PC's sound.
        AudioInputSource::setBackend(&mAudio);
        StudentData::instance()->setStudents({activityStudent(201, QStringLiteral("王一"), {"CC:00:00:01"})});
    }

    // Starts each row from the same ground: a school without card lock, a wired address on
    // loopback, no Bluetooth address and an empty list of message boxes, so that mBoxes->count()
    // counts only the boxes of this row.
    void init()
    {
        StudentData::instance()->r4412School = false;
        setConf(QStringLiteral("device/net_ip"), FakeStation::loopback().toString());
        setConf(QStringLiteral("device/addr"), QString());
        mBoxes->clear();
    }

    // Runs after a failed case as well, so an early return from a QVERIFY does not leave its
    // windows to the next one. mMenu may be null here, as in panelOpener(), which never sets it.
    void cleanup()
    {
        delete mMenu;
        closeToolWindows();
    }

    void cleanupTestCase()
    {
        // The backend was given as a plain pointer to a member of this object, so it is withdrawn
        // before the object goes away.
        AudioInputSource::setBackend(nullptr);
        mBoxes.reset();
    }

    // Seven buttons for an R4412 school as known when the menu is built, five otherwise.
    void buttons_data()
    {
        QTest::addColumn<bool>("r4412");
        QTest::addColumn<QStringList>("texts");
        const QStringList five{QStringLiteral("计时器"), QStringLiteral("屏幕标记"),
                               QStringLiteral("声音花园"), QStringLiteral("表决"),
                               QStringLiteral("选举评优")};
        QTest::newRow("five") << false << five;
        QTest::newRow("seven") << true
                               << five + QStringList{QStringLiteral("锁定学生设备"),
                                                     QStringLiteral("解锁学生设备")};
    }
    void buttons()
    {
        QFETCH(bool, r4412);
        QFETCH(QStringList, texts);
        StudentData::instance()->r4412School = r4412;
        openMenu();
        // A later change of the flag leaves the built menu as it is.
        StudentData::instance()->r4412School = !r4412;
        QCOMPARE(mMenu->hasCardLock(), r4412);
        // Only direct children count, so a button inside a nested widget or dialog would not
        // disturb the list.
        QList<QPushButton *> buttons =
            mMenu->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
        // Child order need not be the order on screen. Sorted from top to bottom, the index i is
        // also the button's place in the column.
        std::sort(buttons.begin(), buttons.end(),
                  [](QPushButton *a, QPushButton *b) { return a->y() < b->y(); });
        QStringList shown;
        for (int i = 0; i < buttons.size(); ++i) {
            shown << buttons.at(i)->text();
            // Buttons are 50 high and start every 80 units, which leaves 30 between them: the
            // third (i = 2) starts at 180 and ends at 230 before scaling.
            QCOMPARE(buttons.at(i)->geometry(),
                     QRect(scaledInt(30), scaledInt(20 + 80 * i), scaledInt(140), scaledInt(50)));
        }
        QCOMPARE(shown, texts);
        // Before scaling this is 420 for five buttons and 580 for seven; the last of five ends at
        // 390, which leaves 30 below it. Here 20 and 80 are scaled separately, whereas the button
        // positions scale the sum, so the two may round differently at a fractional rate.
        const int h = scaledInt(20) + scaledInt(80) * texts.size();
        QCOMPARE(mMenu->size(), QSize(scaledInt(208), h));
        // The background is 8 units narrower than the menu, which leaves a strip at the right
        // edge.
        QCOMPARE(mMenu->findChild<QLabel *>(QStringLiteral("bg"))->geometry(),
                 QRect(0, 0, scaledInt(200), h));
        // Counted from the bottom edge, so the value grows with the number of buttons: 367 for
        // five and 527 for seven, before scaling.
        QCOMPARE(mMenu->arrowY(), h - scaledInt(53));
        // An image that cannot be loaded gives a null pixmap, and the label would then be there
        // but empty.
        QVERIFY(!mMenu->findChild<QLabel *>(QStringLiteral("arrow"))->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(mMenu->windowFlags() & Qt::WindowStaysOnTopHint);
        // Closing must only hide the menu, because its owner keeps it and shows it again.
        QVERIFY(!mMenu->testAttribute(Qt::WA_DeleteOnClose));
    }

    // The tools without the station open at once, hide the menu and tell the panel.
    void localTools_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("timer") << QStringLiteral("计时器");
        QTest::newRow("screen board") << QStringLiteral("屏幕标记");
        QTest::newRow("noise meter") << QStringLiteral("声音花园");
    }
    void localTools()
    {
        QFETCH(QString, button);
        bluetooth(0, false, false); // no station at all: these tools do not care
        openMenu();
        QSignalSpy selected(mMenu.data(), &ToolsWindow::tool_selected);
        click(button);
        // No event loop runs between the click and this check, so the signal has to be emitted
        // within the click itself.
        QCOMPARE(selected.count(), 1);
        QVERIFY(!mMenu->isVisible());
        QVERIFY(mMenu); // hidden, kept
        // The sum shows that exactly one of the three tools opened, not which one.
        const int opened = openWindows<TimerWindow>().size() + openWindows<ScreenBoard>().size() +
                           openWindows<NoiseCheckerWidget>().size();
        QCOMPARE(opened, 1);
        QCOMPARE(mBoxes->count(), 0);
        // A null dialog shows that the step which connects the station was not entered at all.
        QVERIFY(!mMenu->connectDialog());
    }

    // Connected: the vote and the election open at once.
    void connectedOpensAtOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("vote") << QStringLiteral("表决");
        QTest::newRow("election") << QStringLiteral("选举评优");
    }
    void connectedOpensAtOnce()
    {
        QFETCH(QString, button);
        // The station has to be connected before the click, or the menu would take the path
        // through the busy dialog.
        QVERIFY(mLink->useStation());
        openMenu();
        QSignalSpy selected(mMenu.data(), &ToolsWindow::tool_selected);
        click(button);
        QCOMPARE(selected.count(), 1);
        // Each row checks both window types, so a button that opened the wrong tool, or both,
        // would be caught.
        QCOMPARE(openWindows<VoteWindow>().size(), button == QStringLiteral("表决") ? 1 : 0);
        QCOMPARE(openWindows<ElectWindow>().size(), button == QStringLiteral("表决") ? 0 : 1);
        QVERIFY(!mMenu->isVisible());
        // Both are accepted: a dialog that was never created and one that exists but is hidden.
        QVERIFY(!mMenu->connectDialog() || !mMenu->connectDialog()->isVisible());
    }

    // Disconnected: the busy dialog shows while the station connects (or is already connecting)
    // and the vote opens when it is up.
    void connectsThenOpens_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("connects");
        // The states are those of the link: 0 disconnected, 1 connecting, 2 connected, 3 failed.
        // From 0 and 3 the menu must start a connection itself; from 1 one is already under way
        // and a second connect call would be wrong.
        QTest::newRow("disconnected") << 0 << true;
        QTest::newRow("failed before") << 3 << true;
        QTest::newRow("already connecting") << 1 << false;
    }
    void connectsThenOpens()
    {
        QFETCH(int, state);
        QFETCH(bool, connects);
        FakeDevice *fake = bluetooth(state);
        openMenu();
        QSignalSpy selected(mMenu.data(), &ToolsWindow::tool_selected);
        click(QStringLiteral("表决"));
        QVERIFY(mMenu->connectDialog() && mMenu->connectDialog()->isVisible());
        QCOMPARE(mMenu->connectDialog()->text(), QStringLiteral("正在连接数据基站"));
        QVERIFY(mMenu->connectDialog()->isModal());
        // The tool is remembered while the dialog is open and started once the link reports state
        // 2.
        QCOMPARE(mMenu->pendingTool(), int(ToolsWindow::VoteTool));
        // The list holds the addresses passed to connect, so this checks the target as well as the
        // number of calls.
        QCOMPARE(fake->connectCalls(),
                 connects ? QStringList{QString::fromLatin1(kToolsStationAddr)} : QStringList());
        QCOMPARE(selected.count(), 0);
        QCOMPARE(openWindows<VoteWindow>().size(), 0);
        // A change to "connecting" is progress, not an outcome: the dialog must stay and nothing
        // may open yet.
        fake->changeState(1);
        QVERIFY(mMenu->connectDialog()->isVisible());
        fake->changeState(2);
        // The fake's state change is delivered directly, so the results can be checked without
        // waiting.
        QVERIFY(!mMenu->connectDialog()->isVisible());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(openWindows<VoteWindow>().size(), 1);
        QVERIFY(!mMenu->isVisible());
        QCOMPARE(mBoxes->count(), 0);
    }

    // A network station needs no address of its own: straight to connecting, and the vote opens
    // over the real link.
    void networkStationWithoutAddress()
    {
        link()->setDeviceType(QStringLiteral("NET"));
        // Guards the premise of the case: on a link that was already up, the vote would open at
        // once and the connecting step would go untested.
        QCOMPARE(link()->connectState(), 0);
        openMenu();
        QSignalSpy selected(mMenu.data(), &ToolsWindow::tool_selected);
        click(QStringLiteral("表决"));
        QCOMPARE(mBoxes->count(), 0);
        // Checked before the event loop runs again, so the connection over the real socket cannot
        // have finished yet.
        QVERIFY(mMenu->connectDialog()->isVisible());
        // Unlike the fake transport, the real link needs the event loop to exchange data, hence
        // the wait of up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(openWindows<VoteWindow>().size(), 1, 10000);
        QCOMPARE(selected.count(), 1);
        QVERIFY(!mMenu->connectDialog()->isVisible());
    }

    // A wired station without its fixed address refuses to connect: the link says why, the busy
    // dialog does not wait for a state change that never comes and the connection failure is shown.
    void wiredStationWithoutIp()
    {
        // Undoes what init() has just stored, so neither a wired nor a Bluetooth address is left.
        setConf(QStringLiteral("device/net_ip"), QString());
        link()->setDeviceType(QStringLiteral("NET"));
        openMenu();
        QSignalSpy selected(mMenu.data(), &ToolsWindow::tool_selected);
        // Both spies are attached before the click because the refusal is reported while the click
        // is still being handled.
        QSignalSpy errors(link(), &R2208Comunicator::report_error);
        QSignalSpy states(link(), &R2208Comunicator::connect_state_changed);
        click(QStringLiteral("选举评优"));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).toString(), QStringLiteral("数据基站地址为空，请在设置中配置数据基站"));
        QCOMPARE(states.count(), 0);
        QVERIFY(mMenu->connectDialog());
        QVERIFY(!mMenu->connectDialog()->isVisible());
        // The teacher hears of it from the menu as from the panel.
        QVERIFY(mBoxes->waitForBoxes(1));
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接失败"));
        QCOMPARE(selected.count(), 0);
        QCOMPARE(openWindows<ElectWindow>().size(), 0);
        // The menu goes away only when a tool really starts; after a failure it stays open for
        // another choice.
        QVERIFY(mMenu->isVisible());
    }

    // What stops a station tool before any connection, and a connection that fails.
    void refusals_data()
    {
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("radio");
        QTest::addColumn<int>("failState"); // -1: none
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Each of the first two rows lacks just one requirement, so the message tells which check
        // stopped the tool. The last row passes both checks and fails only when the link reports
        // state 3.
        QTest::newRow("no address") << false << true << -1 << QStringLiteral("提示")
                                    << QStringLiteral("当前未配置数据基站，请先在设置里配置数据基站");
        QTest::newRow("no radio") << true << false << -1 << QStringLiteral("错误")
                                  << QStringLiteral("本机无蓝牙设备或蓝牙适配器");
        QTest::newRow("connection fails")
            << true << true << 3 << QStringLiteral("错误") << QStringLiteral("数据基站连接失败");
    }
    void refusals()
    {
        QFETCH(bool, address);
        QFETCH(bool, radio);
        QFETCH(int, failState);
        QFETCH(QString, title);
        QFETCH(QString, text);
        FakeDevice *fake = bluetooth(0, address, radio);
        openMenu();
        QSignalSpy selected(mMenu.data(), &ToolsWindow::tool_selected);
        click(QStringLiteral("表决"));
        // Only the failing connection needs a state change; the other two rows are refused during
        // the click, before a connection is tried.
        if (failState >= 0)
            fake->changeState(failState);
        QVERIFY(mBoxes->waitForBoxes(1));
        // Waiting for one box and then comparing the count also catches a failure that is reported
        // twice.
        QCOMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, title);
        QCOMPARE(mBoxes->last().message, text);
        QVERIFY(mBoxes->last().autoTimeout);
        // The refused rows must not reach the transport at all, while the failing one must have
        // tried exactly once.
        QCOMPARE(fake->connectCalls().size(), failState >= 0 ? 1 : 0);
        QVERIFY(!mMenu->connectDialog() || !mMenu->connectDialog()->isVisible());
        // A later success starts nothing: the dialog is gone.
        fake->changeState(2);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(openWindows<VoteWindow>().size(), 0);
        QVERIFY(mMenu->isVisible());
    }

    // "取消" closes the busy dialog; the connection that follows starts nothing.
    void cancelForgetsTheTool()
    {
        FakeDevice *fake = bluetooth(0);
        openMenu();
        QSignalSpy selected(mMenu.data(), &ToolsWindow::tool_selected);
        click(QStringLiteral("表决"));
        QVERIFY(mMenu->connectDialog()->isVisible());
        QTest::mouseClick(mMenu->connectDialog()->cancelButton(), Qt::LeftButton);
        QVERIFY(!mMenu->connectDialog()->isVisible());
        // The fake still reports success after the dialog was cancelled, as a connection already
        // under way may do.
        fake->changeState(2);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(openWindows<VoteWindow>().size(), 0);
        // Cancelling is the user's own choice, so it must not be reported as a failed connection.
        QCOMPARE(mBoxes->count(), 0);
    }

    // The card lock at 10:15 in a lesson that ends at 10:40 unlocks itself 1500 s later; lock
    // and unlock hide the menu but leave the panel where it is.
    void cardLock_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("connectFirst");
        QTest::newRow("lock") << QStringLiteral("锁定学生设备")
                              << QByteArray("action:lock_card;data:auto_unlock_delay=1500") << false;
        QTest::newRow("unlock") << QStringLiteral("解锁学生设备") << QByteArray("action:unlock_card")
                                << false;
        QTest::newRow("lock once connected")
            << QStringLiteral("锁定学生设备") << QByteArray("action:lock_card;data:auto_unlock_delay=1500")
            << true;
    }
    void cardLock()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, command);
        QFETCH(bool, connectFirst);
        PlatMgr *platform = PlatMgr::instance();
        // The clock stands inside the second lesson of the reply below, 10:00-10:40; the first one
        // ended at 09:50. The rest of the lesson is 25 minutes, or 25 * 60 = 1500 seconds.
        platform->setClock([] { return QDateTime(QDate(2024, 3, 4), QTime(10, 15)); });
        // The reply has to be in place before the request goes out.
        mPlatform->setBody(
            FakePlatform::CmdClient, QStringLiteral("/timetable/class.htm"),
            R"({"code":0,"msg":"","datas":{"timetables":[{"week":1,"courses":[)"
            R"({"id":"201","lesson":3,"course":"数学","userName":"wangli","classTime":"09:10-09:50"},)"
            R"({"id":"202","lesson":4,"course":"英语","userName":"wangli","classTime":"10:00-10:40"}]}]}})");
        QSignalSpy loaded(platform->timetable(), &LessonApi::get_class_timetable_result);
        platform->timetable()->get_class_timetable(QStringLiteral("101"), QStringLiteral("2024-03-04"));
        QVERIFY(loaded.wait(10000));
        QCOMPARE(loaded.first().at(0).toInt(), 0);
        // Checked on its own first, so that a wrong delay in the command further down points to
        // the menu and not to the timetable.
        QCOMPARE(platform->timetable()->secs_to_lesson_end(), 1500);

        StudentData::instance()->r4412School = true;
        // Selecting the wired type alone leaves the link unconnected, so the click has to go
        // through the busy dialog; useStation() gives a link that is already up.
        if (connectFirst)
            link()->setDeviceType(QStringLiteral("NET"));
        else
            QVERIFY(mLink->useStation());
        // Drops what was recorded while connecting, which makes the exact comparison of the sent
        // commands possible.
        mLink->station.clearRecords();
        openMenu();
        QSignalSpy selected(mMenu.data(), &ToolsWindow::tool_selected);
        click(button);
        if (connectFirst) {
            QVERIFY(mMenu->connectDialog()->isVisible());
            QCOMPARE(mMenu->pendingTool(), int(ToolsWindow::LockCardTool));
            // Lock and unlock open no window and emit no tool_selected, so the hidden menu is the
            // sign that the command was handed over.
            QTRY_VERIFY_WITH_TIMEOUT(!mMenu->isVisible(), 10000);
            QVERIFY(!mMenu->connectDialog()->isVisible());
        }
        QVERIFY(!mMenu->isVisible());
        // tool_selected is the signal that hides the panel, as panelOpener() shows, so it must
        // stay silent here.
        QCOMPARE(selected.count(), 0);
        const QList<QByteArray> sent = mLink->settledCommands();
        // When the station connects after the click, its own start-up commands may be recorded
        // too, so that row only asks for the lock command to appear once. The other rows must have
        // sent nothing else.
        QCOMPARE(sent.count(command), 1);
        if (!connectFirst)
            QCOMPARE(sent, QList<QByteArray>{command});
        mPlatform->clearFaults();
    }

    // The panel's opener: a menu of its own that the panel's signals hide and close.
    void panelOpener()
    {
        // Registers the opener that featureInterface<ToolsMenu>() looks up on the next line.
        ActivitiesFeatures::install(*FeatureRegistry::instance());
        QVERIFY(featureInterface<ToolsMenu>());
        TMainWindow panel(FeatureServices::ofProgram());
        QPointer<QWidget> window = featureInterface<ToolsMenu>()->create(panel, FeatureServices::ofProgram());
        auto *menu = qobject_cast<ToolsWindow *>(window.data());
        QVERIFY(menu);
        // Without a parent the menu is a top-level window of its own, so hiding the panel does not
        // hide it by itself; the panel's signals have to do that.
        QVERIFY(!menu->parentWidget());
        // A chosen tool hides the panel.
        QSignalSpy panelHides(&panel, &TMainWindow::hide_main);
        // Emitted by hand to test the connection to the panel without opening a tool.
        Q_EMIT menu->tool_selected();
        QCOMPARE(panelHides.count(), 1);
        window->show();
        Q_EMIT panel.hide_main();
        QVERIFY(!window->isVisible());
        // Shown again so that the second signal is tested on a visible window too.
        window->show();
        Q_EMIT panel.close_old_win();
        QVERIFY(!window->isVisible());
        QVERIFY(window); // kept by the panel, only hidden
        // With no parent widget the menu is not deleted as a child of the panel, and cleanup()
        // knows only mMenu, so the case removes it here.
        delete window;
    }
};

QTEST_MAIN(TestToolsWindow)
#include "tst_toolswindow.moc"
