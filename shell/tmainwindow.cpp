#include "shell/tmainwindow.h"

#include "cloud/platmgr.h"
#include "common/peertext.h"
#include "foundation/ambientwindow.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/floatactionbutton.h"
#include "foundation/menualiasmap.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "platform/windowcontrol.h"
#include "shell/badgetilecaption.h"
#include "shell/featureprecheck.h"
#include "shell/featureregistry.h"
#include "shell/panelbadges.h"
#include "shell/panelcourseware.h"
#include "shell/paneldispatch.h"
#include "shell/panelfeatures.h"
#include "shell/panelpapertest.h"
#include "shell/panelplacement.h"
#include "shell/panelsettings.h"
#include "shell/paneltiles.h"
#include "shell/paneltoolsmenu.h"
#include "shell/pcclass.h"
#include "shell/programrestart.h"
#include "shell/schoolyearquestion.h"
#include "shell/stationassignment.h"
#include "shell/teamscoreboard.h"
#include "shell/tfloatwindow.h"
#include "shell/tstatuswindow.h"
#include "shell/twindowmgr.h"
#include "shell/updatercommandline.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"
#include "station/stationconfig.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <chrono>

namespace {

std::chrono::milliseconds gPanelHideDelay{10000};
std::chrono::milliseconds gPanelConnectDelay{1000};

} // namespace

void TMainWindow::setHideDelay(std::chrono::milliseconds delay)
{
    gPanelHideDelay = delay;
}

void TMainWindow::setConnectDelay(std::chrono::milliseconds delay)
{
    gPanelConnectDelay = delay;
}

TMainWindow::TMainWindow(const FeatureServices &services, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), mServices(services),
      mRestart(std::make_unique<UpdaterCommandLine>())
{
    setObjectName(QStringLiteral("TMainWindow"));
    mDispatch = std::make_unique<PanelDispatch>(*this, mServices.settings, mServices.gate);
    addOwnEntries();
    mPreCheck = new FeaturePreCheck(mServices, this);
    mToolsMenu = std::make_unique<PanelToolsMenu>(*this, mServices);
    connect(mPreCheck, &FeaturePreCheck::logged_in, this, [this] {
        onSuccessedLogin();
        onUserLogin();
    });
    connect(mPreCheck, &FeaturePreCheck::class_wanted, this, &TMainWindow::please_select_class);
    setAttribute(Qt::WA_TranslucentBackground);
    AmbientWindow::mark(this);
    Settings *settings = &mServices.settings;

    mTiles = std::make_unique<PanelTiles>(*this, [this](int index) { onMapClick(index); });

    mStation = &mServices.station;
    connect(mStation, &R2208Comunicator::connect_state_changed, this, &TMainWindow::onConnectStateChanged);
    connect(mStation, &R2208Comunicator::report_error, this, &TMainWindow::onReportError);
    // After the panel's own: a feature waiting for the link opens before the station is asked who
    // it is.
    mStationAssignment = new StationAssignment(mServices, this);
    // Whoever changes the PC's class, the strip, the board and the station question follow it.
    connect(&mServices.pcClass, &PcClass::changed, this, &TMainWindow::onChangeClass);
    // A station chosen earlier is connected by itself shortly after start-up.
    if (!StationConfig::deviceAddress().isEmpty())
        QTimer::singleShot(gPanelConnectDelay, this, &TMainWindow::onConnectToDevice);

    mEdgeHandle = new TFloatWindow;
    ScreenPlacement::keepOwnPlacement(mEdgeHandle);
    ScreenPlacement::keepOwnPlacement(this);
    connect(mEdgeHandle, &TFloatWindow::show_main, this, &TMainWindow::onShow);
    connect(mEdgeHandle, &TFloatWindow::pos_changed, this, &TMainWindow::onPosChanged);
    mPlacement = std::make_unique<PanelPlacement>(*this, *mEdgeHandle, *settings);
    mPlacement->start();

    mStatusWindow = new TStatusWindow(mServices);
    ScreenPlacement::keepOwnPlacement(mStatusWindow);
    connect(mStatusWindow, &TStatusWindow::hide, this, &TMainWindow::onHide);
    connect(mStatusWindow, &TStatusWindow::quit_asked, this, &TMainWindow::quitFromPanel);
    connect(mStatusWindow, &TStatusWindow::user_active, this, &TMainWindow::user_active);
    connect(mStatusWindow, &TStatusWindow::show_qrencode, this, &TMainWindow::show_qrencode);
    connect(mStatusWindow, &TStatusWindow::show_setting, this, &TMainWindow::onShowSetting);
    connect(mStatusWindow, &TStatusWindow::logged_in, this, &TMainWindow::onUserLogin);
    connect(this, &TMainWindow::please_select_class, mStatusWindow, &TStatusWindow::onPleaseSelectClass);
    mPlacement->setStrip(mStatusWindow);

    // Both float above full-screen presentations without taking the keyboard from them.
    mStatusWindow->show();
    mEdgeHandle->show();
    if (!settings->onlyBadge())
        WindowControl::showWithoutActivating(quint32(mEdgeHandle->winId()));
    WindowControl::keepOnTop(quint32(mEdgeHandle->winId()));
    WindowControl::keepOnTop(quint32(mStatusWindow->winId()));
    // The panel goes with the screen its handle is on, and follows that screen's changes.
    ScreenPlacement::instance()->follow(mEdgeHandle);
    connect(ScreenPlacement::instance(), &ScreenPlacement::changed, this, &TMainWindow::placeOnScreen);

    // The loads that choose a class put its roster in use; the panel follows whatever roster that is.
    connect(&mServices.studentData, &StudentData::replaced, this, &TMainWindow::onRosterReplaced);
    // The panel's own pictures are decoded on the event loop's first turn, after it is on screen.
    QTimer::singleShot(0, this, &PanelTiles::warmUpPictures);

    PlatMgr *platform = &mServices.platform;
    connect(platform, &PlatMgr::get_app_menu_result, this, &TMainWindow::onGetAppMenu);
    connect(platform, &PlatMgr::logout_platform, this, &TMainWindow::onLogout);
    connect(platform, &PlatMgr::login_result, this, &TMainWindow::onLoginResult);
    connect(platform, &PlatMgr::agent_login, this, &TMainWindow::onAgentLogin);
    mBadges = std::make_unique<PanelBadges>(mServices, *this, [this] { onBadgeFloatClicked(); });
    mBadgeCaption = new BadgeTileCaption(mServices.platform, this);
    connect(mBadgeCaption, &BadgeTileCaption::pets_kept, this,
            [this](const QString &caption) { mTiles->setBadgeCaption(caption); });
    mCourseware = std::make_unique<PanelCourseware>(*this, mServices);
    mPaperTest = std::make_unique<PanelPaperTest>(*this, mServices);

    mHideTimer = new QTimer(this);
    mHideTimer->setSingleShot(true);
    connect(mHideTimer, &QTimer::timeout, this, &TMainWindow::onTimeOut);

    // The panel greets the teacher once at start-up, as a tap on the handle would show it.
    onShow();

    // The badge button shows only in badge-only mode and when the roster minimises to it: built
    // then.
    if (settings->onlyBadge())
        badgeFloatButton()->show();
    connect(settings, &Settings::only_badge_changed, this, &TMainWindow::onOnlyBadgeChanged);
}

TMainWindow::~TMainWindow()
{
    // The windows the panel made without a parent go with it.
    mBadges.reset();
    mToolsMenu.reset();
    delete mStatusWindow;
    delete mEdgeHandle;
    mTiles.reset();
}

const QList<ListButton *> &TMainWindow::buttons() const
{
    return mTiles->buttons();
}

TStatusWindow *TMainWindow::statusWindow() const
{
    return mStatusWindow;
}

void TMainWindow::setRestartCommandLine(std::unique_ptr<UpdaterCommandLine> commandLine)
{
    mRestart = std::move(commandLine);
}

// ---- Placement -------------------------------------------------------------------------------

int TMainWindow::floatPosY() const
{
    return mPlacement->floatPosY();
}

int TMainWindow::panelTop() const
{
    return mPlacement->panelTop();
}

void TMainWindow::onPosChanged(int y)
{
    mPlacement->moveHandleTo(y);
}

void TMainWindow::onLoginResult(int code, QString msg)
{
    Q_UNUSED(msg)
    if (code != 0)
        return;
    mPlacement->takeRememberedPlace();
}

void TMainWindow::onScreenSizeChanged()
{
    mServices.settings.reloadScreenSize();
    placeOnScreen();
}

void TMainWindow::placeOnScreen()
{
    if (width() != scaledInt(100))
        mTiles->layOut();
    mPlacement->placeOnScreen();
}

// ---- Showing and hiding ----------------------------------------------------------------------

void TMainWindow::contractTeamScores()
{
    mServices.teamScores.contract();
}

void TMainWindow::onShow()
{
    const int w = PanelPlacement::rightEdge();
    mEdgeHandle->hide();
    show();
    mPlacement->slide(w, w - width());
    mHideTimer->start(gPanelHideDelay);
    if (mStatusWindow)
        mStatusWindow->onShow();
    contractTeamScores();
}

void TMainWindow::onHide()
{
    Q_EMIT TWindowMgr::instance()->close_login();
    mHideTimer->stop();
    close_courseware_window();
    if (mStatusWindow)
        mStatusWindow->onHide();
    Q_EMIT hide_main();
    const int w = PanelPlacement::rightEdge();
    mPlacement->slide(w - width(), w, [this] {
        // While the phone drives the classroom the handle stays away.
        if (!mPhoneConnected)
            mEdgeHandle->show();
        hide();
    });
}

void TMainWindow::onTimeOut()
{
    onHide();
}

void TMainWindow::user_active()
{
    mHideTimer->stop();
}

void TMainWindow::showFloat()
{
    if (mServices.settings.onlyBadge())
        return;
    mEdgeHandle->show();
    WindowControl::showWithoutActivating(quint32(mEdgeHandle->winId()));
}

void TMainWindow::hideFloat()
{
    mEdgeHandle->hide();
}

void TMainWindow::activate()
{
    showFloat();
    mPhoneConnected = false;
    Q_EMIT ipod_connected(false);
}

void TMainWindow::disactivate()
{
    hideFloat();
    mPhoneConnected = true;
    Q_EMIT ipod_connected(true);
}

// ---- Courseware browser ----------------------------------------------------------------------

bool TMainWindow::close_courseware_window(bool cleanUp)
{
    return mCourseware->close(cleanUp);
}

QWidget *TMainWindow::coursewareWindow() const
{
    return mCourseware->window();
}

void TMainWindow::onStartCoursewareWindow()
{
    mCourseware->openBrowser();
}

void TMainWindow::onCoursewareWindowError()
{
    mCourseware->tellFailure();
}

// ---- Roster -----------------------------------------------------------------------

void TMainWindow::onRosterReplaced()
{
    const StudentData &roster = mServices.studentData;
    qInfo().noquote() << QStringLiteral("roster in use: %1 students").arg(roster.students.size());
    mBadges->dropRoster();
}

FloatActionButton *TMainWindow::badgeFloatButton()
{
    return mBadges->floatButton();
}

QWidget *TMainWindow::rosterWindow() const
{
    return mBadges->rosterWindow();
}

QWidget *TMainWindow::toolsWindow() const
{
    return mToolsMenu->window();
}

void TMainWindow::onOnlyBadgeChanged(bool enabled)
{
    mBadges->setOnlyBadge(enabled);
}

void TMainWindow::onStudentImageDownloaded(QString url)
{
    mBadges->updatePhoto(url);
}

// ---- Station ---------------------------------------------------------------------------------

void TMainWindow::onConnectToDevice()
{
    mStation->connectDevice(StationConfig::deviceAddress());
}

void TMainWindow::onConnectStateChanged(int state)
{
    qInfo().nospace() << "onConnectStateChanged: " << state;
    // A feature waits for this connection while the dialog shows.
    ProgressDialog *dialog = mPreCheck->connectDialog();
    if (dialog && dialog->isVisible()) {
        if (state != BaseDevice::Connecting)
            dialog->hide();
        if (state == BaseDevice::Connected)
            openFeature(mPreCheck->pendingFeatureId());
        else if (state == BaseDevice::Failed)
            AutoTimeoutMessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("数据基站连接失败"));
    }
    if (mStatusWindow)
        mStatusWindow->setBluetoothConnectStatus(state);
}

void TMainWindow::onReportError(QString msg)
{
    AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("提示"), msg);
}

// ---- Session ---------------------------------------------------------------------------------

void TMainWindow::onGetAppMenu(int code, QString path)
{
    if (code != 0)
        return;
    MenuAliasMap::instance()->load(path);
    mTiles->setBadgeCaption(mBadgeCaption->current());
}

void TMainWindow::onAgentLogin(bool isAgent)
{
    mAgentMode = isAgent;
}

void TMainWindow::onLogout()
{
    mAgentMode = false;
    close_courseware_window(true);
    Q_EMIT close_all();
    mServices.classContext.reset();
    mServices.teamScores.reset();
    if (mStatusWindow)
        mStatusWindow->setLoginStatus(QString(), QString());
    mBadges->forgetRoster();
    // A logout through the strip touched it, which stopped the hide timer: the panel folds away
    // again as after any other use.
    if (isVisible())
        mHideTimer->start(gPanelHideDelay);
}

// ---- Restart ---------------------------------------------------------------------------------

void TMainWindow::onDataDirChanged()
{
    // The new data directory is read only at start-up: the program starts again on it.
    restartProgram(*mRestart);
}

// ---- Feature dispatch ------------------------------------------------------------------------
//
// The panel's own features, opened by PanelDispatch once their checks let them (FeaturePreCheck);
// and what follows a login or a class change.

// ---- Entries ---------------------------------------------------------------------------------

void TMainWindow::onMapClick(int index)
{
    Q_EMIT TWindowMgr::instance()->close_login();
    const int id = mTiles->featureIdAt(index);
    if (id >= 0)
        openFeature(id);
}

void TMainWindow::onShowSetting()
{
    openFeature(FeatureId::kSettings);
}

void TMainWindow::onBadgeFloatClicked()
{
    openFeature(FeatureId::kBadges);
}

void TMainWindow::onStartIssueFromMenu()
{
    openFeature(FeatureId::kBadges);
}

void TMainWindow::onSuccessedLogin()
{
    mPaperTest->forgetProcessor();
    openFeature(mPreCheck->pendingFeatureId());
}

QObject *TMainWindow::examProcessor() const
{
    return mPaperTest->processor();
}

ProgressDialog *TMainWindow::connectDialog() const
{
    return mPreCheck->connectDialog();
}

// ---- Pre-check -------------------------------------------------------------------------------

bool TMainWindow::checkFeature(int id, const FeatureChecks &checks)
{
    return mPreCheck->check(id, checks);
}

int TMainWindow::pendingFeatureId() const
{
    return mPreCheck->pendingFeatureId();
}

// ---- What features get of the panel ---------------------------------------------------------

void TMainWindow::whenAnotherFeatureOpens(QObject *receiver, std::function<void()> react)
{
    connect(this, &TMainWindow::close_old_win, receiver, std::move(react));
}

void TMainWindow::whenAllClose(QObject *receiver, std::function<void()> react)
{
    connect(this, &TMainWindow::close_all, receiver, std::move(react));
}

void TMainWindow::whenPanelHides(QObject *receiver, std::function<void()> react)
{
    connect(this, &TMainWindow::hide_main, receiver, std::move(react));
}

// ---- Dispatch --------------------------------------------------------------------------------

FeatureContext TMainWindow::featureContext()
{
    return FeatureContext{*this, mServices};
}

void TMainWindow::addOwnEntries()
{
    mDispatch->addOwn(FeatureId::kCourseware, "courseware", {}, [this] { mCourseware->toggle(); });
    // The class test from exam papers, when the settings choose it over the question bank: made
    // once and kept; it closes nothing.
    mDispatch->addOwn(FeatureId::kClassTest, "paper class test", FeatureChecks().station().loggedIn().cards(),
                      [this] { mPaperTest->open(); });
    mDispatch->addOwn(FeatureId::kBadges, "badges", FeatureChecks().forAgentsToo().loggedIn().students(),
                      [this] { openBadges(); });
    mDispatch->addOwn(FeatureId::kSettings, "settings", FeatureChecks().exclusive(),
                      [this] { PanelSettings(*this, mServices).open(); });
    mDispatch->addOwn(FeatureId::kQuit, "quit", {}, [this] { quitFromPanel(); });
    mDispatch->addOwn(FeatureId::kTools, "tools", {}, [this] { toggleTools(); });
}

void TMainWindow::quitFromPanel()
{
    qInfo() << "quit from the panel";
    mRestart->quit();
}

void TMainWindow::openFeature(int id)
{
    mDispatch->open(id);
}

void TMainWindow::openBadges()
{
    // The panel makes room for the roster it was opened from.
    if (mBadges->open() && !mEdgeHandle->isVisible())
        onHide();
}

void TMainWindow::toggleTools()
{
    // Left of the panel, its bottom at the middle of the eighth tile.
    const QRect area = ScreenPlacement::usableArea();
    mToolsMenu->toggle(area.x() + area.width() - width(), panelTop() + 7 * scaledInt(80) + scaledInt(40));
}

// ---- Class and station consistency -----------------------------------------------------------

void TMainWindow::onUserLogin()
{
    const PcClass::Value pc = mServices.pcClass.value();
    const int classId = StationAssignment::groupNumber(pc.groupId);
    const QString &className = pc.name;
    if (classId != 0)
        SchoolYearQuestion(mServices, this).askAfterLogin(classId, className);
    mStationAssignment->offerAfterLogin(classId, className);
}

void TMainWindow::onChangeClass(QString name, QString groupId, PcClass::Source source)
{
    qInfo().noquote() << QStringLiteral("onChangeClass: ") + peerText(name) + QLatin1Char(' ') +
                             peerText(groupId);
    // The class board and the feature aliases follow the class (stored by now).
    Q_EMIT class_chosen(groupId);
    if (mStatusWindow)
        mStatusWindow->setCurrentName(name);
    const int newId = StationAssignment::groupNumber(groupId);
    if (newId == 0)
        return;
    mServices.platform.get_app_menu(newId);
    // Whether the station should follow is asked of a teacher at the PC, not on a phone's behalf.
    if (source == PcClass::AtThePc)
        mStationAssignment->offerAfterClassChoice(newId, name);
}
