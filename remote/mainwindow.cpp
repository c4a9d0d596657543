#include "remote/mainwindow.h"

#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/datadir.h"
#include "foundation/pathguard.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "foundation/textspeaker.h"
#include "foundation/toastwidget.h"
#include "quiz/choiceresultwindow.h"
#include "quiz/groupresultwindow2.h"
#include "quiz/judgeresultwindow.h"
#include "quiz/multiplechoiceresultwindow.h"
#include "quiz/resultlistwindow.h"
#include "quiz/resultwindow.h"
#include "quiz/teaminfoparser.h"
#include "quiz/teststartwindow.h"
#include "remote/devicefindserver.h"
#include "remote/floatwindow.h"
#include "remote/httprouter.h"
#include "remote/msgprocessor.h"
#include "remote/msgserver.h"
#include "remote/phonewindowplacement.h"
#include "remote/qrcodewindow.h"
#include "remote/traymenu.h"
#include "rewards/badgewindow.h"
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

namespace {

// Empties one of the phone's window slots: the window fades out and closes itself, and the slot
// forgets it at once so that the next command makes a new one.
template <typename Window> void closeHubSlot(QPointer<Window> &slot)
{
    if (slot)
        slot->closeAnimation();
    slot.clear();
}

} // namespace

MainWindow::MainWindow(const FeatureServices &services, QWidget *parent)
    : MainWindow(services, Endpoints(), parent)
{
}

MainWindow::MainWindow(const FeatureServices &services, const Endpoints &endpoints, QWidget *parent)
    : QMainWindow(parent), mServices(services)
{
    // The hub itself never shows; its bars lay themselves out against the default font, which
    // nothing else on screen at start-up needs. Built on the event loop's first turn, they keep
    // that font's loading out of the program's start.
    QTimer::singleShot(0, this, &MainWindow::buildForm);
    connect(ScreenPlacement::instance(), &ScreenPlacement::changed, this, [this] { onScreenResized(0); });

    mTrayMenu = new TrayMenu(this);
    mFloatWindow = new FloatWindow;
    mFloatMenu = new TrayMenu(this);
    connectMenu(mFloatMenu, &MainWindow::onUserLogin);
    mFloatWindow->menu = mFloatMenu;
    placeFloatWindow();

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
    connect(mMsgProcessor, &MsgProcessor::connect_state, mFloatWindow, &FloatWindow::setConnectState);
    connect(mMsgProcessor, &MsgProcessor::connect_state, this, &MainWindow::onConnectState);

    startCommandServer(endpoints);

    mUpdater = new Updater(mServices.station.runs(), mServices.gate, this);
    connect(mUpdater, &Updater::new_version, this, &MainWindow::onFindNewVersion);
    mUpdater->start();

    mAutoHideTimer = new QTimer(this);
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
        thread->quit();
        thread->wait();
        delete thread;
    }
    delete mFloatWindow;
    // The phone's windows have no parent; those still in their slots go with the hub.
    delete mTestStartWindow;
    delete mResultWindow;
    delete mResultListWindow;
    delete mGroupStartWindow;
    delete mGroupResultWindow;
    delete mBadgeWindow;
}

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

void MainWindow::placeFloatWindow()
{
    const QRect area = ScreenPlacement::usableArea();
    mFloatWindow->move(area.x() + area.width() - mFloatWindow->width(),
                       area.y() + (area.height() - mFloatWindow->height()) / 2);
}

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

void MainWindow::startDiscovery(const Endpoints &endpoints)
{
    mFindThread = new QThread;
    mFindThread->setObjectName(QStringLiteral("device find"));
    mFindThread->start();
    mFindServer = new DeviceFindServer(mServices.pcClass);
    mFindServer->setBindAddress(endpoints.discoveryAddress);
    mFindServer->setBindPort(endpoints.discoveryPort);
    connect(mFindServer, &DeviceFindServer::start_result, this, &MainWindow::onDeviceFindServerStartResult);
    connect(mFindServer, &DeviceFindServer::class_name_changed, mFloatWindow, &FloatWindow::setClassName);
    // Phones are told the PC's class as it is now, whoever changed it (queued onto the discovery
    // thread).
    DeviceFindServer *server = mFindServer;
    connect(&mServices.pcClass, &PcClass::changed, server,
            [server](const QString &name, const QString &groupId) { server->setInstallInfo(name, groupId); });
    connect(mFindThread, &QThread::finished, mFindServer, &QObject::deleteLater);
    mFindServer->moveToThread(mFindThread);
    Q_EMIT mFindServer->signal_start();
}

void MainWindow::startCommandServer(const Endpoints &endpoints)
{
    mServerThread = new QThread;
    mServerThread->setObjectName(QStringLiteral("msg server"));
    mServerThread->start();
    mMsgServer = new MsgServer(mServices.gate);
    mMsgServer->setListenAddress(endpoints.commandAddress);
    mMsgServer->setPortRange(endpoints.firstCommandPort, endpoints.lastCommandPort);

    MsgServer *server = mMsgServer;
    MsgProcessor *executor = mMsgProcessor;
    connect(server, &MsgServer::server_port, mFindServer, &DeviceFindServer::setServerPort);
    connect(mFindServer, &DeviceFindServer::answered, server,
            [server](const QString &address) { server->discoveryAnswered(address); });
    connect(server, &MsgServer::server_port, this, [this](int port) { mHttpPort = port; });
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
    connectPhoneWindowCommands();
    connect(server, &MsgServer::students_info, this, &MainWindow::onStudentInfo);
    // The teacher learns which earlier uploads the phone folders' quota took away.
    connect(server, &MsgServer::uploads_removed, this, [](const QStringList &names) {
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
        if (!root.isEmpty() && value.startsWith(root + QLatin1Char('/'))) {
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

void MainWindow::connectPhoneWindowCommands()
{
    MsgServer *server = mMsgServer;
    connect(server, &MsgServer::examination, this, &MainWindow::onShowExamination);
    connect(server, &MsgServer::examination_end, this, &MainWindow::onExamniationEnd);
    connect(server, &MsgServer::test_start, this, &MainWindow::onTestStart);
    connect(server, &MsgServer::test_report, this, &MainWindow::onTestReport);
    connect(server, &MsgServer::iqa_result, this, &MainWindow::onIqaResult);
    connect(server, &MsgServer::show_result_view, this, &MainWindow::onShowResultView);
    connect(server, &MsgServer::show_result_list, this, &MainWindow::onShowResultList);
    connect(server, &MsgServer::close_result_list, this, &MainWindow::onCloseResultList);
    connect(server, &MsgServer::IQA_exit, this, &MainWindow::onIQA_exit);
    connect(server, &MsgServer::leave_test, this, &MainWindow::onLeaveTest);
    connect(server, &MsgServer::group_info, this, &MainWindow::onGroupInfo);
    connect(server, &MsgServer::group_result, this, &MainWindow::onGroupResult);
    connect(server, &MsgServer::group_exit, this, &MainWindow::onGroupExit);
    connect(server, &MsgServer::hide_group_info, this, &MainWindow::onHideGroupInfo);
    connect(server, &MsgServer::set_all_visible, this, &MainWindow::onSetAllVisible);
    connect(server, &MsgServer::badge_issue, this, &MainWindow::onBadgeIssue);
    connect(server, &MsgServer::exit_interactive, this, &MainWindow::onExitInteractive);
    connect(server, &MsgServer::set_fullscreen_mode, this, &MainWindow::onSetFullscreenMode);
}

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
    Q_EMIT close_last_qrcode_window();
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

void MainWindow::onUserLogin()
{
    if (!mServices.gate.mayOpen(QStringLiteral("tray badges")))
        return;
    const QString groupId = mServices.pcClass.groupId();
    if (mServices.platform.loggedIn() && !groupId.isEmpty()) {
        Q_EMIT start_issue_from_menu();
    } else if (groupId.isEmpty()) {
        AutoTimeoutMessageBox::warning(nullptr, tr("提示"), tr("当前未设置班级，请先设置班级"));
    } else if (!mServices.studentData.students.isEmpty()) {
        auto *login = new LoginWindow(mServices);
        connect(login, &LoginWindow::start_issue, this, &MainWindow::start_issue_from_menu);
        login->show();
    } else {
        AutoTimeoutMessageBox::warning(nullptr, tr("提示"), tr("当前班级下无学生"));
    }
}

void MainWindow::onConnectState(int state)
{
    if (state == mConnectState)
        return;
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

void MainWindow::onSysTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // The context click opens the same menu as the icon's context menu.
    if (reason == QSystemTrayIcon::Trigger)
        mTrayMenu->popup(QCursor::pos() + QPoint(2, 2));
}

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
    Q_EMIT installed();
    // The PC's class from now on, stored and told to all that show it (discovery included).
    mServices.pcClass.set(name, groupId, PcClass::FromPhone);
    // One box, whatever the number of requests; the newest name is the one shown.
    mInstallNotice.show(tr("已成功设置为： ") + name);
}

QString MainWindow::uploadsRemovedText(const QStringList &names)
{
    constexpr int kShown = 5;
    QString text = QStringLiteral("手机上传空间已满，已删除较早的上传：\n") +
                   names.mid(0, kShown).join(QStringLiteral("、"));
    if (names.size() > kShown)
        text += QStringLiteral(" 等%1个文件").arg(names.size());
    return text;
}

void MainWindow::onStudentInfo(QString path)
{
    QString why;
    const QString file = studentListPath(DataDir::instance()->path, path, &why);
    if (file.isEmpty()) {
        qWarning().noquote()
            << QStringLiteral("student list \"%1\" refused (%2)").arg(HttpRouter::logText(path), why);
        return;
    }
    if (!QFileInfo(file).isReadable()) {
        qWarning().noquote() << QStringLiteral("write file open failed ") + file;
        return;
    }
    // The roster's own loader keeps the roster in use when the file is no student list.
    if (!mServices.studentData.loadFile(file))
        qWarning().noquote() << QStringLiteral("student list not loaded, roster kept: ") + file;
}

void MainWindow::onScreenResized(int)
{
    const QRect area = ScreenPlacement::currentArea();
    qInfo().nospace() << "Screen Resized to: " << area.width() << " h: " << area.height();
    placeFloatWindow();
}

void MainWindow::onScreenSizeChanged()
{
    mServices.settings.reloadScreenSize();
    placeFloatWindow();
}

TestStartWindow *MainWindow::testStartWindow() const
{
    return mTestStartWindow;
}

ResultWindow *MainWindow::resultWindow() const
{
    return mResultWindow;
}

ResultListWindow *MainWindow::resultListWindow() const
{
    return mResultListWindow;
}

TestStartWindow *MainWindow::groupStartWindow() const
{
    return mGroupStartWindow;
}

GroupResultWindow2 *MainWindow::groupResultWindow() const
{
    return mGroupResultWindow;
}

BadgeWindow *MainWindow::badgeWindow() const
{
    return mBadgeWindow;
}

QRect MainWindow::availableArea() const
{
    return ScreenPlacement::currentArea();
}

PhoneWindowPlacement::Layout MainWindow::phoneLayout() const
{
    PhoneWindowPlacement::Sizes sizes;
    sizes.start = scaledSize(QSize(TestStartWindow::kWidth, TestStartWindow::kHeight));
    sizes.result = scaledSize(QSize(ResultWindow::kWidth, ResultWindow::kHeight));
    sizes.teams = scaledSize(QSize(GroupResultWindow2::kWidth, GroupResultWindow2::kHeight));
    sizes.list = scaledSize(QSize(ResultListWindow::kWidth, ResultListWindow::kHeight));
    sizes.badge = scaledSize(QSize(BadgeWindow::kWidth, BadgeWindow::kHeight));
    return PhoneWindowPlacement::arrange(availableArea(), mFloatWindow->y(), sizes);
}

void MainWindow::place(BaseWindow *window, const QRect &area)
{
    // Also where a restore from full-screen mode returns to; the window scales its content.
    window->setBaseGeometry(area.x(), area.y(), area.width(), area.height());
}

void MainWindow::onTestStart(QString type)
{
    mQuestionType = type;
    closeHubSlot(mResultWindow);
    closeHubSlot(mResultListWindow);
    if (type == QLatin1String("group_answer") || type == QLatin1String("group_preempt")) {
        closeHubSlot(mTestStartWindow);
        if (!mGroupStartWindow) {
            mGroupStartWindow = new TestStartWindow;
            mGroupStartWindow->setTotalCount(int(mServices.studentData.students.size()));
        }
        mGroupStartWindow->setAnswerCount(0);
        mGroupStartWindow->startTest(type, true, 0);
        place(mGroupStartWindow, phoneLayout().start);
    } else {
        closeHubSlot(mGroupStartWindow);
        if (!mTestStartWindow) {
            mTestStartWindow = new TestStartWindow;
            place(mTestStartWindow, phoneLayout().start);
            mTestStartWindow->setTotalCount(int(mServices.studentData.students.size()));
        }
        mTestStartWindow->setAnswerCount(0);
        mAnswerStatistics.clear();
        mTestStartWindow->startTest(type, true, 0);
    }
    if (mGroupResultWindow)
        mGroupResultWindow->resetScores();
}

void MainWindow::onTestReport(int respondents, int)
{
    if (mTestStartWindow)
        mTestStartWindow->setAnswerCount(respondents);
}

void MainWindow::onIqaResult(QString uploadTime, QString rightAnswer, QString studentAnswerInfo,
                             QString question_type, QString show_type, QString show_list)
{
    qInfo().noquote() << QStringLiteral("onIqaResult: ") + HttpRouter::logText(rightAnswer);
    closeHubSlot(mTestStartWindow);
    closeHubSlot(mResultWindow);
    if (rightAnswer == QStringLiteral("对"))
        rightAnswer = QStringLiteral("Y");
    else if (rightAnswer == QStringLiteral("错"))
        rightAnswer = QStringLiteral("N");
    mAnswerStatistics.rightAnswer = rightAnswer;
    mAnswerStatistics.parseAnswerInfo(studentAnswerInfo.toUtf8(), uploadTime, mServices.studentData);
    if (!show_type.isEmpty() && !question_type.isEmpty()) {
        mQuestionType = question_type;
        mAnswerStatistics.groupByAnswer(mQuestionType);
        onShowResultView(show_type);
        if (!show_list.isEmpty())
            onShowResultList(show_list);
    } else {
        mAnswerStatistics.groupByAnswer(mQuestionType);
    }
}

void MainWindow::onShowResultView(QString view)
{
    qInfo().noquote() << QStringLiteral("show result: ") + HttpRouter::logText(view);
    if (mAnswerStatistics.answers.isEmpty()) {
        qInfo() << "answer is empty, please wait a second";
        // The answers may still be on their way: the view is shown a moment later, as the phone's
        // commands meanwhile left the answers. The GUI thread never waits for it, and requests
        // that come meanwhile change only which view that will be.
        mPendingResultView = view;
        if (!mResultViewDelay) {
            mResultViewDelay = new QTimer(this);
            mResultViewDelay->setSingleShot(true);
            mResultViewDelay->setInterval(500);
            connect(mResultViewDelay, &QTimer::timeout, this, [this] { showResultView(mPendingResultView); });
        }
        if (!mResultViewDelay->isActive())
            mResultViewDelay->start();
        return;
    }
    showResultView(view);
}

void MainWindow::showResultView(const QString &view)
{
    if (mResultViewDelay)
        mResultViewDelay->stop();
    closeHubSlot(mTestStartWindow);
    closeHubSlot(mResultWindow);

    ResultWindow *window = nullptr;
    if (mQuestionType == AnswerStatistics::kTrueFalse)
        window = new JudgeResultWindow;
    else if (mQuestionType == AnswerStatistics::kSingleChoice)
        window = new ChoiceResultWindow;
    else if (mQuestionType == AnswerStatistics::kMultipleChoice)
        window = new MultipleChoiceResultWindow(mAnswerStatistics.rightAnswer);
    else
        return;
    mResultWindow = window;
    window->setStudentCount(int(mServices.studentData.students.size()));
    place(window, phoneLayout().result);
    // The groups are made again from the answers as they stand, so that the view never shows
    // the counts of an earlier question (none at all before the first answer).
    mAnswerStatistics.groupByAnswer(mQuestionType);
    window->setAnswerStatistics(mAnswerStatistics);
    window->showView(view);
}

void MainWindow::onShowResultList(QString result)
{
    qInfo().noquote() << QStringLiteral("showResultList: ") + HttpRouter::logText(result);
    if (mAnswerStatistics.answers.isEmpty()) {
        qInfo() << "onShowResultList while no answers, return";
        return;
    }
    if (!mResultListWindow) {
        mResultListWindow = new ResultListWindow(mServices.studentData, false);
        place(mResultListWindow, phoneLayout().list);
    }
    QString answer = result;
    if (result == QStringLiteral("对"))
        answer = QStringLiteral("Y");
    else if (result == QStringLiteral("错"))
        answer = QStringLiteral("N");
    else if (result == QStringLiteral("未答"))
        answer = AnswerStatistics::kNoAnswer;
    else if (result == QStringLiteral("其他"))
        answer = AnswerStatistics::kOther;
    mResultListWindow->setAnswerStudents(answer, mAnswerStatistics);
}

void MainWindow::onCloseResultList()
{
    closeHubSlot(mResultListWindow);
}

void MainWindow::onIQA_exit()
{
    closeHubSlot(mTestStartWindow);
    closeHubSlot(mResultWindow);
    closeHubSlot(mResultListWindow);
}

void MainWindow::onLeaveTest()
{
    onIQA_exit();
}

void MainWindow::onShowExamination(QString, int, QString question_type, int time)
{
    // The executor turns the paper to the question in any case; only a timed question opens
    // the countdown here.
    if (time <= 0)
        return;
    closeHubSlot(mTestStartWindow);
    closeHubSlot(mResultWindow);
    closeHubSlot(mResultListWindow);
    mTestStartWindow = new TestStartWindow;
    place(mTestStartWindow, phoneLayout().start);
    mTestStartWindow->setTotalCount(int(mServices.studentData.students.size()));
    mTestStartWindow->setAnswerCount(0);
    mAnswerStatistics.clear();
    mTestStartWindow->startTest(question_type, false, time);
}

void MainWindow::onExamniationEnd(QString)
{
    closeHubSlot(mTestStartWindow);
}

void MainWindow::onGroupInfo(QString teamInfos, QString type)
{
    closeHubSlot(mResultWindow);
    closeHubSlot(mResultListWindow);
    QList<TeamInfo *> teams;
    parseTeamInfos(teamInfos, teams);
    if (teams.isEmpty())
        return;
    if (!mGroupResultWindow)
        mGroupResultWindow = new GroupResultWindow2;
    // The window keeps copies; the parsed records are ours to free.
    mGroupResultWindow->setTeamInfos(teams, type);
    qDeleteAll(teams);
    if (!mGroupResultWindow->isVisible())
        place(mGroupResultWindow, phoneLayout().teams);
    if (mShowTeam)
        mGroupResultWindow->showAnimation();
}

void MainWindow::onGroupResult(int teamId, int rank, int totalScore, int currentScore, bool hasCompleted,
                               QString type)
{
    if (mGroupResultWindow)
        mGroupResultWindow->setTeamResult(teamId, rank, totalScore, currentScore, hasCompleted, type);
}

void MainWindow::onGroupExit()
{
    closeHubSlot(mGroupStartWindow);
}

void MainWindow::onHideGroupInfo()
{
    closeHubSlot(mGroupResultWindow);
}

void MainWindow::onExitInteractive()
{
    closeHubSlot(mTestStartWindow);
    closeHubSlot(mResultWindow);
    closeHubSlot(mResultListWindow);
    closeHubSlot(mGroupStartWindow);
    closeHubSlot(mGroupResultWindow);
}

void MainWindow::onSetAllVisible(bool visible)
{
    const QList<BaseWindow *> windows{mTestStartWindow, mResultWindow, mResultListWindow, mGroupStartWindow,
                                      mGroupResultWindow};
    for (BaseWindow *window : windows) {
        if (!window)
            continue;
        if (visible)
            window->showAnimation();
        else
            window->hide();
    }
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

void MainWindow::onShowTeam()
{
    mShowTeam = true;
    for (TrayMenu *menu : {mTrayMenu, mFloatMenu})
        menu->setShowTeam(true);
    if (mGroupResultWindow)
        mGroupResultWindow->showAnimation();
}

void MainWindow::onHideTeam()
{
    mShowTeam = false;
    for (TrayMenu *menu : {mTrayMenu, mFloatMenu})
        menu->setShowTeam(false);
    if (mGroupResultWindow)
        mGroupResultWindow->hide();
}

void MainWindow::onSetFullscreenMode(bool is_fullscreen)
{
    if (is_fullscreen) {
        // Left to right: the answer list, the start windows, the results, the team scores.
        QList<BaseWindow *> shown;
        for (BaseWindow *window : QList<BaseWindow *>{mResultListWindow, mTestStartWindow, mGroupStartWindow,
                                                      mResultWindow, mGroupResultWindow}) {
            if (window && window->isVisible())
                shown << window;
        }
        const QList<QRect> cells = PhoneWindowPlacement::fullscreenCells(availableArea(), shown.size());
        for (int k = 0; k < shown.size(); ++k)
            shown.at(k)->maximizeAnimation(cells.at(k));
    } else {
        for (BaseWindow *window : QList<BaseWindow *>{mTestStartWindow, mResultWindow, mResultListWindow,
                                                      mGroupResultWindow, mGroupStartWindow}) {
            if (window)
                window->restoreAnimation();
        }
    }
}

void MainWindow::onBadgeIssue(QString, QString, QString count, QString, QString, QString, QString studentIds,
                              QString)
{
    if (!mBadgeWindow) {
        mBadgeWindow = new BadgeWindow(mServices.studentData);
        mBadgeWindow->move(phoneLayout().badge.topLeft());
    }
    // A count that is not a decimal number reads as 0.
    mBadgeWindow->addItems(studentIds, count.toInt(nullptr, 10));
}
