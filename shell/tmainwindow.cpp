#include "shell/tmainwindow.h"

#include "cloud/coursewareapi.h"
#include "cloud/platmgr.h"
#include "foundation/ambientwindow.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/floatactionbutton.h"
#include "foundation/menualiasmap.h"
#include "foundation/pixmapcache.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "foundation/screenfit.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "platform/windowcontrol.h"
#include "shell/badgetilecaption.h"
#include "shell/coursewaretreerequest.h"
#include "shell/featureprecheck.h"
#include "shell/featureregistry.h"
#include "shell/keptroster.h"
#include "shell/listbutton.h"
#include "shell/menuentry.h"
#include "shell/panelfeatures.h"
#include "shell/paneltoolsmenu.h"
#include "shell/pcclass.h"
#include "shell/programrestart.h"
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
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>

#include <chrono>

namespace {

std::chrono::milliseconds gPanelHideDelay{10000};
std::chrono::milliseconds gPanelConnectDelay{1000};

constexpr int kPanelSlideMs = 300;
// Design pixels between the strip's bottom and the panel's top.
constexpr int kStripGap = 5;

struct PanelTile
{
    int id;
    const char *title;
    const char *icon;
};

// The tiles top down; the badge tile's caption is the school's word for badges.
const PanelTile kPanelTiles[] = {
    {FeatureId::kAttendance, "课堂考勤", ":/timages/t_list_attence.png"},
    {FeatureId::kCourseware, "我的课件", ":/timages/t_list_kejian.png"},
    {FeatureId::kQuickQuestion, "课堂答题", ":/timages/t_list_answer.png"},
    {FeatureId::kClassTest, "课堂测验", ":/timages/t_list_examination.png"},
    {FeatureId::kGroupCompete, "分组竞赛", ":/timages/t_list_group_answer.png"},
    {FeatureId::kBadges, nullptr, ":/timages/t_list_flower_issue.png"},
    {FeatureId::kTools, "工具箱", ":/timages/t_list_tool_box.png"},
    {FeatureId::kRollCall, "随机点名", ":/timages/t_list_random.png"},
};

// Kept in the cache from the start, loaded or not: every roster and badge window asks for them.
// The fourth default head is loaded when first used.
const char *const kPanelPictures[] = {
    ":/images/student_default.png", ":/images/badge_default.png", ":/images/head_frame.png",
    ":/images/default_head1.png",   ":/images/default_head2.png", ":/images/default_head3.png",
    ":/images/default_head5.png",   ":/images/default_head6.png", ":/images/default_head7.png",
    ":/images/default_head8.png",
};

// The x just right of the usable area: the panel, handle and strip stand at its right edge.
int panelScreenWidth()
{
    const QRect area = ScreenPlacement::usableArea();
    return area.x() + area.width();
}

// The y just under the usable area.
int panelScreenHeight()
{
    const QRect area = ScreenPlacement::usableArea();
    return area.y() + area.height();
}

int panelScreenTop()
{
    return ScreenPlacement::usableArea().y();
}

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

    mBackground = new QLabel(this);
    mBackground->setObjectName(QStringLiteral("bg"));
    mBackground->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    buildTiles();
    layOutTiles();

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

    const int w = panelScreenWidth();
    const int defaultY = defaultFloatPosY();
    qInfo().nospace() << "defaultY: " << defaultY;
    mFloatPosY = handleYWithin(settings->floatPosY(defaultY));
    qInfo().nospace() << "mFloatPosY: " << mFloatPosY;
    mEdgeHandle->move(w - mEdgeHandle->width(), mFloatPosY);
    move(w, panelTop());

    mStatusWindow = new TStatusWindow(mServices);
    ScreenPlacement::keepOwnPlacement(mStatusWindow);
    connect(mStatusWindow, &TStatusWindow::hide, this, &TMainWindow::onHide);
    connect(mStatusWindow, &TStatusWindow::quit_asked, this, &TMainWindow::quitFromPanel);
    connect(mStatusWindow, &TStatusWindow::user_active, this, &TMainWindow::user_active);
    connect(mStatusWindow, &TStatusWindow::show_qrencode, this, &TMainWindow::show_qrencode);
    connect(mStatusWindow, &TStatusWindow::show_setting, this, &TMainWindow::onShowSetting);
    connect(mStatusWindow, &TStatusWindow::logged_in, this, &TMainWindow::onUserLogin);
    connect(this, &TMainWindow::please_select_class, mStatusWindow, &TStatusWindow::onPleaseSelectClass);
    // Now that the strip exists, the panel makes room for it under the screen's top.
    move(w, panelTop());
    mStatusWindow->move(w, stripTopFor(panelTop()));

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
    QTimer::singleShot(0, this, &TMainWindow::warmUpPictures);

    PlatMgr *platform = &mServices.platform;
    connect(platform, &PlatMgr::get_app_menu_result, this, &TMainWindow::onGetAppMenu);
    connect(platform, &PlatMgr::logout_platform, this, &TMainWindow::onLogout);
    connect(platform, &PlatMgr::login_result, this, &TMainWindow::onLoginResult);
    connect(platform, &PlatMgr::agent_login, this, &TMainWindow::onAgentLogin);
    mKeptRoster = new KeptRoster(mServices, this);
    mBadgeCaption = new BadgeTileCaption(mServices.platform, this);
    connect(mBadgeCaption, &BadgeTileCaption::pets_kept, this, &TMainWindow::setBadgeCaption);
    mCoursewareTree = new CoursewareTreeRequest(*mServices.platform.courseware(), this);
    connect(mCoursewareTree, &CoursewareTreeRequest::ready, this, &TMainWindow::onStartCoursewareWindow);
    connect(mCoursewareTree, &CoursewareTreeRequest::failed, this, &TMainWindow::onCoursewareWindowError);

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
    // The windows the panel made without a parent go with it, the kept roster's with its keeper.
    delete mKeptRoster;
    mToolsMenu.reset();
    delete mBadgeFloatButton;
    delete mStatusWindow;
    delete mEdgeHandle;
    qDeleteAll(mButtons);
    mButtons.clear();
    qDeleteAll(mEntries);
}

TStatusWindow *TMainWindow::statusWindow() const
{
    return mStatusWindow;
}

void TMainWindow::setRestartCommandLine(std::unique_ptr<UpdaterCommandLine> commandLine)
{
    mRestart = std::move(commandLine);
}

void TMainWindow::buildTiles()
{
    for (const PanelTile &tile : kPanelTiles) {
        auto *entry = new MenuEntry;
        entry->id = tile.id;
        entry->title = tile.title ? QString::fromUtf8(tile.title) : BadgeTileCaption::badgeWord();
        entry->icon = QString::fromLatin1(tile.icon);
        entry->style = MenuEntry::LargeTile;
        mEntries.append(entry);
    }
}

void TMainWindow::layOutTiles()
{
    // The tiles are sized at the layout rate: made again when a screen change has changed it.
    qDeleteAll(mButtons);
    mButtons.clear();
    mBadgeEntryButton = nullptr;
    int y = 0;
    for (int i = 0; i < mEntries.size(); ++i) {
        auto *button = new ListButton(this, mEntries.at(i));
        button->setObjectName(QStringLiteral("tile%1").arg(mEntries.at(i)->id));
        button->move(0, y);
        button->show();
        y += button->height();
        mButtons.append(button);
        connect(button, &ListButton::clicked, this, [this, i] { onMapClick(i); });
        if (mEntries.at(i)->id == FeatureId::kBadges)
            mBadgeEntryButton = button;
    }
    mBackground->setGeometry(0, 0, scaledInt(100), y);
    setFixedSize(scaledInt(100), y);
}

void TMainWindow::warmUpPictures()
{
    PixmapCache *cache = PixmapCache::instance();
    for (const char *picture : kPanelPictures)
        cache->load(QString::fromLatin1(picture), true);
}

// ---- Placement -------------------------------------------------------------------------------

int TMainWindow::panelTop() const
{
    const int bottom = panelScreenHeight();
    int top = mFloatPosY;
    if (top + height() > bottom)
        top = bottom - height();
    // The strip above the panel stays on the screen too (its avatar and buttons are the way to log
    // in and out): the panel goes no higher than the strip's height below the top. A screen
    // shorter than both shows their top parts rather than pushing either above the screen.
    const int stripRoom = mStatusWindow ? mStatusWindow->height() + scaledInt(kStripGap) : 0;
    return qMax(panelScreenTop() + stripRoom, top);
}

int TMainWindow::stripTopFor(int top) const
{
    return qMax(panelScreenTop(), top - scaledInt(kStripGap) - (mStatusWindow ? mStatusWindow->height() : 0));
}

int TMainWindow::defaultFloatPosY() const
{
    return handleYWithin(panelScreenHeight() - height() - mEdgeHandle->height());
}

int TMainWindow::handleYWithin(int y) const
{
    const QRect area = ScreenPlacement::usableArea();
    return ScreenFit::clampY(y, mEdgeHandle->height(), area);
}

void TMainWindow::onPosChanged(int y)
{
    mFloatPosY = y;
    mServices.settings.setFloatPosY(y);
    const int w = panelScreenWidth();
    move(w, panelTop());
    if (mStatusWindow)
        mStatusWindow->move(w, stripTopFor(panelTop()));
}

void TMainWindow::onLoginResult(int code, QString msg)
{
    Q_UNUSED(msg)
    if (code != 0)
        return;
    // Every teacher remembers a place of their own.
    mFloatPosY = handleYWithin(mServices.settings.floatPosY(defaultFloatPosY()));
    mEdgeHandle->move(mEdgeHandle->x(), mFloatPosY);
    move(x(), panelTop());
    if (mStatusWindow)
        mStatusWindow->move(mStatusWindow->x(), stripTopFor(panelTop()));
}

void TMainWindow::onScreenSizeChanged()
{
    mServices.settings.reloadScreenSize();
    placeOnScreen();
}

void TMainWindow::placeOnScreen()
{
    // Shown or folded away, the panel, its strip and the handle keep to the right edge of the
    // screen's usable area; a handle left below or above it comes back inside.
    if (width() != scaledInt(100))
        layOutTiles();
    const int w = panelScreenWidth();
    // A panel reaching below the screen from the handle's height takes the handle up with it.
    if (mFloatPosY + height() > panelScreenHeight())
        mFloatPosY = qMax(panelScreenTop(), panelScreenHeight() - height());
    mFloatPosY = handleYWithin(mFloatPosY);
    // A slide under way ends where it was going first, its last step (the handle shown) included.
    if (mSlide)
        mSlide->setCurrentTime(mSlide->totalDuration());
    if (mStatusWindow)
        mStatusWindow->endSlide();
    const bool shown = isVisible();
    move(shown ? w - width() : w, panelTop());
    if (mStatusWindow)
        mStatusWindow->move(mStatusWindow->isVisible() && shown ? w - mStatusWindow->width() : w,
                            stripTopFor(panelTop()));
    mEdgeHandle->move(w - mEdgeHandle->width(), mFloatPosY);
}

// ---- Showing and hiding ----------------------------------------------------------------------

void TMainWindow::slide(int fromX, int toX, std::function<void()> then)
{
    if (mSlide)
        mSlide->stop();
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(kPanelSlideMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(QPoint(fromX, y()));
    animation->setEndValue(QPoint(toX, y()));
    if (then)
        connect(animation, &QPropertyAnimation::finished, this, std::move(then));
    mSlide = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TMainWindow::contractTeamScores()
{
    mServices.teamScores.contract();
}

void TMainWindow::onShow()
{
    const int w = panelScreenWidth();
    mEdgeHandle->hide();
    show();
    slide(w, w - width());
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
    const int w = panelScreenWidth();
    slide(w - width(), w, [this] {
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
    const bool wasOpen = mCoursewareWindow;
    if (mCoursewareWindow) {
        mCoursewareWindow->close();
        mCoursewareWindow = nullptr;
    }
    if (cleanUp)
        mServices.platform.courseware()->cleanup_courseware_files();
    return wasOpen;
}

// ---- Roster -----------------------------------------------------------------------

void TMainWindow::onRosterReplaced()
{
    const StudentData &roster = mServices.studentData;
    qInfo().noquote() << QStringLiteral("roster in use: %1 students").arg(roster.students.size());
    // The kept roster window shows the old students.
    mKeptRoster->drop();
}

FloatActionButton *TMainWindow::badgeFloatButton()
{
    if (mBadgeFloatButton)
        return mBadgeFloatButton;
    const int w = panelScreenWidth();
    mBadgeFloatButton = FloatActionButton::createFromImage(QStringLiteral(":/timages/float_btn.png"), true,
                                                           QStringLiteral("badge_float"));
    mBadgeFloatButton->move(mServices.settings.floatActionPos(
        QStringLiteral("badge_float"), QPoint(w - scaledInt(200), panelScreenHeight() - scaledInt(400))));
    connect(mBadgeFloatButton, &FloatActionButton::clicked, this, &TMainWindow::onBadgeFloatClicked);
    return mBadgeFloatButton;
}

QWidget *TMainWindow::rosterWindow() const
{
    return mKeptRoster->window();
}

QWidget *TMainWindow::toolsWindow() const
{
    return mToolsMenu->window();
}

void TMainWindow::openBadgeRoster()
{
    mKeptRoster->open([this] { return badgeFloatButton(); });
}

void TMainWindow::onOnlyBadgeChanged(bool enabled)
{
    if (!enabled) {
        if (mBadgeFloatButton)
            mBadgeFloatButton->hide();
        return;
    }
    if (!mKeptRoster->visible())
        badgeFloatButton()->show();
}

void TMainWindow::onStudentImageDownloaded(QString url)
{
    mKeptRoster->updatePhoto(url);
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

void TMainWindow::setBadgeCaption(const QString &caption)
{
    // The tile keeps its height and wrap: only the words change.
    mBadgeEntryButton->entry()->title = caption;
    mBadgeEntryButton->setText(caption);
}

void TMainWindow::onGetAppMenu(int code, QString path)
{
    if (code != 0)
        return;
    MenuAliasMap::instance()->load(path);
    setBadgeCaption(mBadgeCaption->current());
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
    // The roster closes itself on logout.
    mKeptRoster->forget();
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
