#pragma once

#include "shell/featurepanel.h"
#include "shell/featureregistry.h"
#include "shell/pcclass.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class BadgeTileCaption;
class CoursewareTreeRequest;
class FeaturePreCheck;
class FloatActionButton;
class KeptRoster;
class ListButton;
class PanelToolsMenu;
class ProgressDialog;
class QLabel;
class QPropertyAnimation;
class QTimer;
class R2208Comunicator;
class StationAssignment;
class TFloatWindow;
class TStatusWindow;
class Updater;
class UpdaterCommandLine;
struct MenuEntry;

// The teacher's side panel: a column of feature tiles that slides in from the right screen edge,
// stays above everything (the teacher works over a presentation on a touch screen) and slides out
// again after a while or when a feature starts. Out of sight, the edge handle marks its place;
// above it floats the status strip. It owns the handle, the strip, the kept badge roster and the
// station's class assignment, and follows the station's link, the session (login, logout, agent,
// the class's menu names), the roster in use and the settings. Exactly one exists, from start-up
// to exit; the start-up (PanelStartUp) loads what it shows first, gives it the update checker and
// sees to the students' photos.
//
// Features are opened through the FeatureRegistry, whose entries the feature folders add, and
// windows of the feature folders are reached through the interfaces they provide to it; while
// one is missing the panel logs and goes on without it.
class TMainWindow : public QWidget, public FeaturePanel
{
    Q_OBJECT
public:
    explicit TMainWindow(const FeatureServices &services, QWidget *parent = nullptr);
    ~TMainWindow() override;

    // How long an untouched panel stays out (10 s), and how long after start-up a saved station
    // is connected (1 s). Read by the constructor: set them before it.
    static void setHideDelay(std::chrono::milliseconds delay);
    static void setConnectDelay(std::chrono::milliseconds delay);

    // What starts the program again after the data directory changed, and quits this one.
    void setRestartCommandLine(std::unique_ptr<UpdaterCommandLine> commandLine);

    TFloatWindow *floatWindow() const { return mEdgeHandle; }
    TStatusWindow *statusWindow() const;
    // The in-program update checker that the settings panel's "检查升级" starts (none until set).
    Updater *updater() const { return mUpdater; }
    void setUpdater(Updater *updater) { mUpdater = updater; }
    // The floating button that stands for the badge roster: the only entry in badge-only mode,
    // and where the roster minimises to.
    // Built when first asked for.
    FloatActionButton *badgeFloatButton();
    // The badge roster kept between uses; null until it is first opened and after it was dropped.
    QWidget *rosterWindow() const;
    QWidget *coursewareWindow() const { return mCoursewareWindow; }
    const QList<ListButton *> &buttons() const { return mButtons; }
    // The remembered top edge, and where the panel really sits (kept on the usable screen).
    int floatPosY() const { return mFloatPosY; }
    int panelTop() const;
    bool phoneConnected() const { return mPhoneConnected; }
    bool agentMode() const { return mAgentMode; }

    // What features get of the panel.
    QWidget *widget() override { return this; }
    void makeWay() override { onHide(); }
    void whenAnotherFeatureOpens(QObject *receiver, std::function<void()> react) override;
    void whenAllClose(QObject *receiver, std::function<void()> react) override;
    void whenPanelHides(QObject *receiver, std::function<void()> react) override;

    // Opens a feature by its id (FeatureId: the tile ids, 7 settings, 8 quit), once its entry's
    // checks let it.
    void openFeature(int id);
    // Whether feature `id` may open now. False when a box told the teacher why not, or when the
    // station connection or a login was started for it: it then opens by itself once that
    // succeeds (the last feature that waited wins).
    bool checkFeature(int id, const FeatureChecks &checks);
    int pendingFeatureId() const;
    // The panel and the services, as an opening feature gets them.
    FeatureContext featureContext();
    ProgressDialog *connectDialog() const;
    QObject *examProcessor() const { return mExamProcessor; }
    QWidget *toolsWindow() const;
    // The station as the cloud knows it: its terminal id and the class it is assigned to.
    StationAssignment *stationAssignment() const { return mStationAssignment; }

Q_SIGNALS:
    // The panel starts hiding: feature windows that follow it hide too.
    void hide_main();
    // The teacher logged out: every feature window connected to it closes.
    void close_all();
    void show_qrencode();
    // A new exclusive feature is about to open: the previous one closes.
    void close_old_win();
    void ipod_connected(bool connected);
    // The settings changed the screen size the layout is designed for (the panel has followed).
    void screen_size_changed();
    // A feature needed a class and none is chosen.
    void please_select_class();
    // The teacher chose class `groupId`: what follows the class (the class board) follows.
    void class_chosen(QString groupId);

public Q_SLOTS:
    void activate();
    void disactivate();
    // Closes and forgets the courseware browser; true if one was open. With cleanUp the local
    // courseware files that the teacher's tree no longer lists are removed too.
    bool close_courseware_window(bool cleanUp = false);
    void user_active();
    void onMapClick(int index);
    void onShow();
    void onHide();
    void onSuccessedLogin();
    void onRosterReplaced();
    void onDataDirChanged();
    void onConnectToDevice();
    void onConnectStateChanged(int state);
    void onTimeOut();
    void onStartCoursewareWindow();
    void onCoursewareWindowError();
    // The PC's class changed (PcClass): stored already; what shows it and what follows it.
    void onChangeClass(QString name, QString groupId, PcClass::Source source);
    void onGetAppMenu(int code, QString path);
    void onLogout();
    void onLoginResult(int code, QString msg);
    void onScreenSizeChanged();
    void onPosChanged(int y);
    void onShowSetting();
    void onReportError(QString msg);
    void onUserLogin();
    void onAgentLogin(bool isAgent);
    void showFloat();
    void hideFloat();
    void onBadgeFloatClicked();
    void onOnlyBadgeChanged(bool enabled);
    void onStartIssueFromMenu();
    void onStudentImageDownloaded(QString url);

private:
    FeatureServices mServices;
    void buildTiles();
    void layOutTiles();
    void warmUpPictures();
    // The panel slides between x = from and x = to at its current height; `then` runs at the end.
    void slide(int fromX, int toX, std::function<void()> then = {});
    // The strip's top edge above a panel whose top is at `top`.
    int stripTopFor(int top) const;
    // The height the handle stands at when no place is remembered: the panel ends at the usable
    // bottom with the handle below it.
    int defaultFloatPosY() const;
    // `y` kept within the usable area for the handle.
    int handleYWithin(int y) const;
    // The panel, strip and handle placed again at the right edge of the screen's usable area.
    void placeOnScreen();
    void contractTeamScores();
    void setBadgeCaption(const QString &caption);
    void openBadgeRoster();
    // The panel's own entry for feature `id`, else the registry's; null when there is none.
    const FeatureEntry *featureEntry(int id) const;
    // The panel's own features: courseware, the paper class test, badges, settings, quit, tools.
    void addOwnEntries();
    void quitFromPanel();
    // The panel's own features, once their checks have passed.
    void openCourseware();
    void openBadges();
    void openSettings();
    void openPaperExam();
    void toggleTools();
    // Shows a feature window at (x, y) and makes way for it.
    void showFeatureWindow(QWidget *window, int x, int y);

    QList<MenuEntry *> mEntries;
    std::map<int, FeatureEntry> mOwnEntries;
    QList<ListButton *> mButtons;
    QLabel *mBackground = nullptr;
    R2208Comunicator *mStation = nullptr;
    TFloatWindow *mEdgeHandle = nullptr;
    int mFloatPosY = 0;
    Updater *mUpdater = nullptr;
    QTimer *mHideTimer = nullptr;
    // The courseware browser while it is open (a child of the panel).
    QPointer<QWidget> mCoursewareWindow;
    // The features' checks, and the feature that waits for the station or a login.
    FeaturePreCheck *mPreCheck = nullptr;
    BadgeTileCaption *mBadgeCaption = nullptr;
    // The panel's ask for the courseware tree, which the browser opens on.
    CoursewareTreeRequest *mCoursewareTree = nullptr;
    ListButton *mBadgeEntryButton = nullptr;
    // The paper class test's processor, made on first use and kept until another login.
    QPointer<QObject> mExamProcessor;
    // Guarded: the strip deletes itself when it is closed.
    QPointer<TStatusWindow> mStatusWindow;
    std::unique_ptr<PanelToolsMenu> mToolsMenu;
    StationAssignment *mStationAssignment = nullptr;
    bool mAgentMode = false;
    FloatActionButton *mBadgeFloatButton = nullptr;
    KeptRoster *mKeptRoster = nullptr;
    bool mPhoneConnected = false;

    // The slide under way: a new one replaces it, so a hide that is overtaken by a show never
    // hides the panel at its end.
    QPointer<QPropertyAnimation> mSlide;
    std::unique_ptr<UpdaterCommandLine> mRestart;
};
