/*
 * Joins the tray icon, the float window, the updater, the discovery server and the command server,
 * by connecting their signals. The two servers live on threads of their own, and their commands
 * cross by queued signals to the command processor and the phone's windows on the GUI thread. The
 * processor's connect_state comes back to onConnectState(), which tells the panel and an open QR
 * window about the change. The parts must be built in order, since each start function connects to
 * objects made before it, and the destructor ends both threads before it deletes the windows.
 */
#include "remote/mainwindow.h"

#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/datadir.h"
#include "foundation/pathguard.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "foundation/textspeaker.h"
#include "foundation/toastwidget.h"
#include "remote/devicefindserver.h"
#include "remote/floatwindow.h"
#include "remote/httprouter.h"
#include "remote/msgprocessor.h"
#include "remote/msgserver.h"
#include "remote/phonewindows.h"
#include "remote/qrcodewindow.h"
#include "remote/traymenu.h"
#include "shell/loginwindow.h"
#include "shell/opengate.h"
#include "shell/pcclass.h"
#include "shell/tmainwindow.h"
#include "shell/updateprompt.h"
#include "shell/updater.h"
#include "station/r2208comunicator.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>

MainWindow::MainWindow(const FeatureServices &services, QWidget *parent)
    : MainWindow(services, Endpoints(), parent)
{
}

// The order follows what each part needs: the float window comes before PhoneWindows and
// startDiscovery(), which both take it, and the discovery server and the processor come before
// startCommandServer(), which connects to both.
MainWindow::MainWindow(const FeatureServices &services, const Endpoints &endpoints, QWidget *parent)
    : QMainWindow(parent), mServices(services)
{
    // The hub itself never shows; its bars lay themselves out against the default font, which
    // nothing else on screen at start-up needs. Built on the event loop's first turn, they keep
    // that font's loading out of the program's start.
    QTimer::singleShot(0, this, &MainWindow::buildForm);
    // The 0 only fills a parameter that onScreenResized() ignores.
    connect(ScreenPlacement::instance(), &ScreenPlacement::changed, this, [this] { onScreenResized(0); });

    mTrayMenu = new TrayMenu(this);
    // Made without a parent, so it is a top-level window of its own that the destructor must
    // delete. The menus, the timer, the updater and the processor are given this window as parent.
    mFloatWindow = new FloatWindow;
    mFloatMenu = new TrayMenu(this);
    connectMenu(mFloatMenu, &MainWindow::onUserLogin);
    mFloatWindow->menu = mFloatMenu;
    placeFloatWindow();
    mPhoneWindows = std::make_unique<PhoneWindows>(mServices.studentData, *mFloatWindow);

    connectMenu(mTrayMenu, &MainWindow::onStartIssue);
    mTrayIcon = new QSystemTrayIcon(this);
    connect(mTrayIcon, &QSystemTrayIcon::activated, this, &MainWindow::onSysTrayActivated);
    mTrayIcon->setToolTip(tr("Tavoro"));
    mTrayIcon->setIcon(QIcon(QStringLiteral(":/images/icon.png")));
    mTrayIcon->setContextMenu(mTrayMenu);
    mTrayIcon->setVisible(true);

    startDiscovery(endpoints);

    mMsgProcessor = new MsgProcessor(this);
    mMsgProcessor->setPlatform(&mServices.platform);
    // Connected before this window's own slot, so the float window shows the new state before
    // onConnectState() tells the others. It also gets repeated reports, which onConnectState()
    // drops.
    connect(mMsgProcessor, &MsgProcessor::connect_state, mFloatWindow, &FloatWindow::setConnectState);
    connect(mMsgProcessor, &MsgProcessor::connect_state, this, &MainWindow::onConnectState);

    startCommandServer(endpoints);

    mUpdater = new Updater(mServices.station.runs(), this);
    connect(mUpdater, &Updater::new_version, this, &MainWindow::onFindNewVersion);
    mUpdater->start();

    mAutoHideTimer = new QTimer(this);
    // Single-shot, and started only by onConnectState(): the float window goes 3 seconds after the
    // last change of state, not 3 seconds after start-up.
    mAutoHideTimer->setInterval(3000);
    mAutoHideTimer->setSingleShot(true);
    connect(mAutoHideTimer, &QTimer::timeout, this, &MainWindow::onAutoHideFloatWindow);
}

MainWindow::~MainWindow()
{
    // Each server goes on its own thread when the thread's loop has ended (its finished()
    // runs the deferred deletion there); the command server waits for its running handlers
    // first. Only then may the thread objects go.
    for (QThread *thread : {mServerThread, mFindThread}) {
        // quit() only asks the loop to end, and destroying a QThread that still runs aborts the
        // program, so the wait must stand between the two.
        thread->quit();
        thread->wait();
        delete thread;
    }
    delete mFloatWindow;
    // The phone's windows still in their slots go with the hub.
    mPhoneWindows.reset();
}

// Runs from the event loop after the constructor has returned, so nothing in the constructor may
// use the bars or count on this size. If the window goes before that turn, the call is dropped
// with it.
void MainWindow::buildForm()
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("MainWindow"));
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    setMenuBar(menuBar);
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("mainToolBar"));
    addToolBar(toolBar);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(statusBar);
}

// Puts the window at the right edge, centred in height. In an area at (0, 0) of 1920 x 1040, a
// window of 100 x 200 goes to x = 1920 - 100 = 1820 and y = (1040 - 200) / 2 = 420. The area's own
// x and y are added because it need not start at 0, as with a taskbar on the left.
void MainWindow::placeFloatWindow()
{
    const QRect area = ScreenPlacement::usableArea();
    mFloatWindow->move(area.x() + area.width() - mFloatWindow->width(),
                       area.y() + (area.height() - mFloatWindow->height()) / 2);
}

// Both menus drive the same slots except for user_login, which goes to `badgeEntry`: the float
// menu's runs the checks of onUserLogin(), the tray menu's goes straight to start_issue_from_menu.
void MainWindow::connectMenu(TrayMenu *menu, void (MainWindow::*badgeEntry)())
{
    connect(menu, &TrayMenu::show_qrencode, this, &MainWindow::showQRencodeWindow);
    connect(menu, &TrayMenu::app_exit, this, &MainWindow::onAppExit);
    connect(menu, &TrayMenu::app_settings, this, &MainWindow::showSettingWindow);
    connect(menu, &TrayMenu::user_login, this, badgeEntry);
    connect(menu, &TrayMenu::hide_all, this, &MainWindow::onHideAll);
    connect(menu, &TrayMenu::show_all, this, &MainWindow::onShowAll);
    connect(menu, &TrayMenu::hide_team, this, &MainWindow::onHideTeam);
    connect(menu, &TrayMenu::show_team, this, &MainWindow::onShowTeam);
}

// The server is set up and connected while it still belongs to this thread, then moved, then
// started. Once it has moved, its plain setters must no longer be called directly from here.
void MainWindow::startDiscovery(const Endpoints &endpoints)
{
    mFindThread = new QThread;
    mFindThread->setObjectName(QStringLiteral("device find"));
    mFindThread->start();
    // No parent: Qt refuses to move an object that has one to another thread.
    mFindServer = new DeviceFindServer(mServices.pcClass);
    mFindServer->setBindAddress(endpoints.discoveryAddress);
    mFindServer->setBindPort(endpoints.discoveryPort);
    connect(mFindServer, &DeviceFindServer::start_result, this, &MainWindow::onDeviceFindServerStartResult);
    connect(mFindServer, &DeviceFindServer::class_name_changed, mFloatWindow, &FloatWindow::setClassName);
    // Phones are told the PC's class as it is now, whoever changed it (queued onto the discovery
    // thread).
    DeviceFindServer *server = mFindServer;
    // The server as context object is what makes the lambda run on the server's thread; it also
    // ends the connection when the server is deleted.
    connect(&mServices.pcClass, &PcClass::changed, server,
            [server](const QString &name, const QString &groupId) { server->setInstallInfo(name, groupId); });
    connect(mFindThread, &QThread::finished, mFindServer, &QObject::deleteLater);
    mFindServer->moveToThread(mFindThread);
    // Emitted only after the move and the connections: an earlier start could report its result
    // before anyone listens, and a slot of the server would run on this thread.
    Q_EMIT mFindServer->signal_start();
}

// Follows the same order as startDiscovery(): set up, connect, move, start. It needs mFindServer
// and mMsgProcessor to exist already.
void MainWindow::startCommandServer(const Endpoints &endpoints)
{
    mServerThread = new QThread;
    mServerThread->setObjectName(QStringLiteral("msg server"));
    mServerThread->start();
    mMsgServer = new MsgServer;
    mMsgServer->setListenAddress(endpoints.commandAddress);
    mMsgServer->setPortRange(endpoints.firstCommandPort, endpoints.lastCommandPort);

    MsgServer *server = mMsgServer;
    MsgProcessor *executor = mMsgProcessor;
    // The two servers sit on different threads, so the port goes to discovery and the answered
    // address comes back as queued signals, without a lock.
    connect(server, &MsgServer::server_port, mFindServer, &DeviceFindServer::setServerPort);
    connect(mFindServer, &DeviceFindServer::answered, server,
            [server](const QString &address) { server->discoveryAnswered(address); });
    // With this window as context, the port is written on the GUI thread, where
    // showQRencodeWindow() reads it, so the field needs no lock.
    connect(server, &MsgServer::server_port, this, [this](int port) { mHttpPort = port; });
    // The processor stays on the GUI thread, so the commands are carried out there one after
    // another, in the order in which the server emits them.
    connect(server, &MsgServer::mouse_scroll, executor, &MsgProcessor::mouse_scroll);
    connect(server, &MsgServer::play, executor, &MsgProcessor::play);
    connect(server, &MsgServer::scroll, executor, &MsgProcessor::scroll);
    connect(server, &MsgServer::zoom, executor, &MsgProcessor::zoom);
    connect(server, &MsgServer::close, executor, &MsgProcessor::close);
    connect(server, &MsgServer::heartbeat, executor, &MsgProcessor::heartbeat);
    connect(server, &MsgServer::examination, executor, &MsgProcessor::examination);
    connect(server, &MsgServer::close_all, executor, &MsgProcessor::close_all);
    connect(server, &MsgServer::change_volume, executor, &MsgProcessor::change_volume);
    connect(server, &MsgServer::examination_end, executor, &MsgProcessor::examniation_end);
    // Comes after the processor's connections on purpose or not, the order counts: examination and
    // examination_end go to both receivers, and Qt delivers them in the order of connection, to
    // the processor first.
    connectPhoneWindowCommands();
    connect(server, &MsgServer::students_info, this, &MainWindow::onStudentInfo);
    // The teacher learns which earlier uploads the phone folders' quota took away.
    connect(server, &MsgServer::uploads_removed, this, [](const QStringList &names) {
        // The connection's context is this window, so the toast is made on the GUI thread, the
        // only one where Qt allows widgets.
        auto *toast = new ToastWidget(uploadsRemovedText(names));
        toast->setObjectName(QStringLiteral("uploadsRemovedToast"));
        toast->showShort(6000);
    });
    connect(server, &MsgServer::install, this, &MainWindow::onInstall);
    connect(server, &MsgServer::user_login, this, &MainWindow::user_login);
    connect(server, &MsgServer::playtext, TextSpeaker::instance(), &TextSpeaker::Speak);

    connect(mServerThread, &QThread::finished, server, &QObject::deleteLater);
    server->moveToThread(mServerThread);
    Q_EMIT server->start_signal();
}

// Turns the phone's name for a student list into a checked path, or into an empty string with the
// reason in `why`, which may be null. With the data directory "/data", both "/data/files/a.txt"
// and "/files/a.txt" leave "/files/a.txt" to be checked, while "a.txt" is refused for its missing
// slash.
QString MainWindow::studentListPath(const QString &dataDir, const QString &rawValue, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return QString();
    };
    // The phone escapes slashes in filenames as "%2F"; the routes read them back the same way.
    const QString value =
        MsgServer::textValue({{QStringLiteral("filename"), rawValue}}, QStringLiteral("filename"));
    // Given as it stands: the data directory's own path (or its canonical one) leads it.
    QString rest;
    const QString canonicalDir = QFileInfo(dataDir).canonicalFilePath();
    for (const QString &root : {dataDir, canonicalDir}) {
        // canonicalFilePath() is empty for a directory that does not exist, and an empty root
        // would match every value with a leading slash. The slash added to the root keeps
        // "/database/a" from passing as a path below "/data".
        if (!root.isEmpty() && value.startsWith(root + QLatin1Char('/'))) {
            // Cuts the root but keeps the slash after it, so the rest has the same form as a name
            // given under the data directory.
            rest = value.mid(root.size());
            break;
        }
    }
    // Else named under the data directory, as every route's filename is.
    if (rest.isEmpty()) {
        if (!value.startsWith(QLatin1Char('/')))
            return refuse(value.isEmpty() ? QStringLiteral("empty name")
                                          : QStringLiteral("no leading \"/\""));
        rest = value;
    }
    // Only a list of the upload folders: a peer's text names none of the program's own files.
    return MsgServer::peerFile(dataDir, rest, false, why);
}

// The phone's windows live on the GUI thread, so these slots run there although the server emits
// on its own thread.
void MainWindow::connectPhoneWindowCommands()
{
    MsgServer *server = mMsgServer;
    PhoneWindows *windows = mPhoneWindows.get();
    connect(server, &MsgServer::examination, windows, &PhoneWindows::onShowExamination);
    connect(server, &MsgServer::examination_end, windows, &PhoneWindows::onExamniationEnd);
    connect(server, &MsgServer::test_start, windows, &PhoneWindows::onTestStart);
    connect(server, &MsgServer::test_report, windows, &PhoneWindows::onTestReport);
    connect(server, &MsgServer::iqa_result, windows, &PhoneWindows::onIqaResult);
    connect(server, &MsgServer::show_result_view, windows, &PhoneWindows::onShowResultView);
    connect(server, &MsgServer::show_result_list, windows, &PhoneWindows::onShowResultList);
    connect(server, &MsgServer::close_result_list, windows, &PhoneWindows::onCloseResultList);
    connect(server, &MsgServer::IQA_exit, windows, &PhoneWindows::onIQA_exit);
    connect(server, &MsgServer::leave_test, windows, &PhoneWindows::onLeaveTest);
    connect(server, &MsgServer::group_info, windows, &PhoneWindows::onGroupInfo);
    connect(server, &MsgServer::group_result, windows, &PhoneWindows::onGroupResult);
    connect(server, &MsgServer::group_exit, windows, &PhoneWindows::onGroupExit);
    connect(server, &MsgServer::hide_group_info, windows, &PhoneWindows::onHideGroupInfo);
    // Goes through this window, not straight to the phone's windows, because the entries of both
    // menus must change with them.
    connect(server, &MsgServer::set_all_visible, this, &MainWindow::onSetAllVisible);
    connect(server, &MsgServer::badge_issue, windows, &PhoneWindows::onBadgeIssue);
    connect(server, &MsgServer::exit_interactive, windows, &PhoneWindows::onExitInteractive);
    connect(server, &MsgServer::set_fullscreen_mode, windows, &PhoneWindows::onSetFullscreenMode);
}

// Call this once for a panel: a second call would double every connection, so one menu click would
// reach the panel twice. The hub keeps no pointer to the panel here, and Qt drops the connections
// when either side is deleted.
void MainWindow::joinPanel(TMainWindow &panel)
{
    connect(this, &MainWindow::connected, &panel, &TMainWindow::disactivate);
    connect(this, &MainWindow::disconnected, &panel, &TMainWindow::activate);
    connect(this, &MainWindow::settings_asked, &panel, &TMainWindow::onShowSetting);
    connect(&panel, &TMainWindow::screen_size_changed, this, &MainWindow::onScreenSizeChanged);
    connect(this, &MainWindow::start_issue_from_menu, &panel, &TMainWindow::onStartIssueFromMenu);
    connect(&panel, &TMainWindow::show_qrencode, this, &MainWindow::showQRencodeWindow);
}

void MainWindow::showQRencodeWindow()
{
    // Must come before the new window is connected to this signal, or that window would close
    // itself at once. This keeps at most one QR window open.
    Q_EMIT close_last_qrcode_window();
    // Name and group id are taken from one read, so they belong together. The window gets them and
    // the port as they stand now.
    const PcClass::Value pc = mServices.pcClass.value();
    auto *window = new QRcodeWindow(pc.name, pc.groupId, mHttpPort);
    connect(this, &MainWindow::close_last_qrcode_window, window, &QWidget::close);
    connect(this, &MainWindow::installed, window, &QWidget::close);
    connect(this, &MainWindow::connected, window, &QWidget::close);
    window->show();
}

void MainWindow::showSettingWindow()
{
    // The settings window is the panel's: one window, wired once, whichever menu opened it.
    Q_EMIT settings_asked();
}

void MainWindow::onAppExit()
{
    QCoreApplication::quit();
}

void MainWindow::onStartIssue()
{
    Q_EMIT start_issue_from_menu();
}

// With a group id and a platform login, issuing starts at once. Without a group id the user is
// told to set a class, logged in or not. With a class but no login, the login window opens only if
// the roster has students; an empty roster gets a notice instead.
void MainWindow::onUserLogin()
{
    if (!OpenGate::instance()->mayOpen(QStringLiteral("tray badges")))
        return;
    const QString groupId = mServices.pcClass.groupId();
    if (mServices.platform.loggedIn() && !groupId.isEmpty()) {
        Q_EMIT start_issue_from_menu();
    } else if (groupId.isEmpty()) {
        AutoTimeoutMessageBox::warning(nullptr, tr("提示"), tr("当前未设置班级，请先设置班级"));
    } else if (!mServices.studentData.students.isEmpty()) {
        auto *login = new LoginWindow(mServices);
        // A login leads to the same signal as the direct way above, so the panel need not know
        // which of the two was taken.
        connect(login, &LoginWindow::start_issue, this, &MainWindow::start_issue_from_menu);
        login->show();
    } else {
        AutoTimeoutMessageBox::warning(nullptr, tr("提示"), tr("当前班级下无学生"));
    }
}

// Only a change counts: a repeated state neither signals again nor prolongs the countdown. State 1
// means connected and any other value disconnected, so a change from 0 to 2 emits disconnected()
// again.
void MainWindow::onConnectState(int state)
{
    if (state == mConnectState)
        return;
    // Stopped before the signals go out, so an old countdown cannot hide the window while their
    // slots run. The new one starts after them and gives the full 3 seconds.
    mAutoHideTimer->stop();
    mConnectState = state;
    if (state == 1)
        Q_EMIT connected();
    else
        Q_EMIT disconnected();
    mAutoHideTimer->start();
}

void MainWindow::onAutoHideFloatWindow()
{
    mFloatWindow->hide();
}

// Reasons other than Trigger, such as a middle click, are ignored here.
void MainWindow::onSysTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // The context click opens the same menu as the icon's context menu.
    if (reason == QSystemTrayIcon::Trigger)
        mTrayMenu->popup(QCursor::pos() + QPoint(2, 2));
}

// Success stays silent. The result comes from the discovery thread, but this slot runs on the GUI
// thread, as the box requires.
void MainWindow::onDeviceFindServerStartResult(bool bound)
{
    if (!bound)
        AutoTimeoutMessageBox::warning(nullptr, tr("错误"), tr("设备发现功能启动失败"), QMessageBox::Ok);
}

void MainWindow::onFindNewVersion(QString version, QString desc)
{
    UpdatePrompt::offer(mUpdater, version, desc, true, mServices.settings);
}

void MainWindow::onInstall(QString name, QString groupId)
{
    // Closes an open QR window first, since it was built with the class that is about to be
    // replaced.
    Q_EMIT installed();
    // The PC's class from now on, stored and told to all that show it (discovery included).
    mServices.pcClass.set(name, groupId, PcClass::FromPhone);
    // One box, whatever the number of requests; the newest name is the one shown.
    mInstallNotice.show(tr("已成功设置为： ") + name);
}

// Shows up to five names and, beyond that, the total and not the remainder: seven names give the
// first five and "等7个文件", while exactly five are listed without a number.
QString MainWindow::uploadsRemovedText(const QStringList &names)
{
    constexpr int kShown = 5;
    QString text = QStringLiteral("手机上传空间已满，已删除较早的上传：\n") +
                   names.mid(0, kShown).join(QStringLiteral("、"));
    if (names.size() > kShown)
        text += QStringLiteral(" 等%1个文件").arg(names.size());
    return text;
}

// A refused name, an unreadable file and a file that is no student list each end in a warning of
// their own, and the roster in use stays as it was.
void MainWindow::onStudentInfo(QString path)
{
    QString why;
    const QString file = studentListPath(DataDir::instance()->path, path, &why);
    if (file.isEmpty()) {
        qWarning().noquote()
            << QStringLiteral("student list \"%1\" refused (%2)").arg(HttpRouter::logText(path), why);
        return;
    }
    // Asked before the loader runs, so that the log tells a file that cannot be read from one with
    // the wrong content.
    if (!QFileInfo(file).isReadable()) {
        qWarning().noquote() << QStringLiteral("write file open failed ") + file;
        return;
    }
    // The roster's own loader keeps the roster in use when the file is no student list.
    if (!mServices.studentData.loadFile(file))
        qWarning().noquote() << QStringLiteral("student list not loaded, roster kept: ") + file;
}

// Moves the float window back to the right edge wherever it stood, since its old place may lie
// outside the new area.
void MainWindow::onScreenResized(int)
{
    const QRect area = ScreenPlacement::currentArea();
    qInfo().nospace() << "Screen Resized to: " << area.width() << " h: " << area.height();
    placeFloatWindow();
}

// The panel's notice of a new size, beside the changed signal of ScreenPlacement. Both may arrive
// for one change; placing the window twice does no harm, as the position is worked out afresh each
// time.
void MainWindow::onScreenSizeChanged()
{
    mServices.settings.reloadScreenSize();
    placeFloatWindow();
}

// The phone's command and the entries of both menus meet here, so the windows and the two menus
// agree whichever of them asked.
void MainWindow::onSetAllVisible(bool visible)
{
    mPhoneWindows->setAllVisible(visible);
    for (TrayMenu *menu : {mTrayMenu, mFloatMenu}) {
        if (visible)
            menu->setAllShown();
        else
            menu->setAllHidden();
    }
}

void MainWindow::onShowAll()
{
    onSetAllVisible(true);
}

void MainWindow::onHideAll()
{
    onSetAllVisible(false);
}

// Both menus are told, not only the one that was clicked, or the other would go on offering the
// old choice. onHideTeam() must stay its exact mirror.
void MainWindow::onShowTeam()
{
    for (TrayMenu *menu : {mTrayMenu, mFloatMenu})
        menu->setShowTeam(true);
    mPhoneWindows->setShowTeam(true);
}

void MainWindow::onHideTeam()
{
    for (TrayMenu *menu : {mTrayMenu, mFloatMenu})
        menu->setShowTeam(false);
    mPhoneWindows->setShowTeam(false);
}
