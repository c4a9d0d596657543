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
class FeaturePreCheck;
class FloatActionButton;
class ListButton;
class PanelBadges;
class PanelCourseware;
class PanelDispatch;
class PanelPaperTest;
class PanelPlacement;
class PanelTiles;
class PanelToolsMenu;
class ProgressDialog;
class QTimer;
class R2208Comunicator;
class StationAssignment;
class TFloatWindow;
class TStatusWindow;
class Updater;
class UpdaterCommandLine;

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
    QWidget *coursewareWindow() const;
    const QList<ListButton *> &buttons() const;
    // The remembered top edge, and where the panel really sits (kept on the usable screen).
    int floatPosY() const;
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
    QObject *examProcessor() const;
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
    // The panel, strip and handle placed again at the right edge of the screen's usable area.
    void placeOnScreen();
    void contractTeamScores();
    // The panel's own features: courseware, the paper class test, badges, settings, quit, tools.
    void addOwnEntries();
    void quitFromPanel();
    // The panel's own features, once their checks have passed.
    void openBadges();
    void toggleTools();

    // Opens features by id, the panel's own entries among them.
    std::unique_ptr<PanelDispatch> mDispatch;
    std::unique_ptr<PanelTiles> mTiles;
    R2208Comunicator *mStation = nullptr;
    TFloatWindow *mEdgeHandle = nullptr;
    Updater *mUpdater = nullptr;
    QTimer *mHideTimer = nullptr;
    // The features' checks, and the feature that waits for the station or a login.
    FeaturePreCheck *mPreCheck = nullptr;
    BadgeTileCaption *mBadgeCaption = nullptr;
    // The courseware tree asked for and the browser opened on it.
    std::unique_ptr<PanelCourseware> mCourseware;
    // The paper class test, its processor kept until another login.
    std::unique_ptr<PanelPaperTest> mPaperTest;
    // Guarded: the strip deletes itself when it is closed.
    QPointer<TStatusWindow> mStatusWindow;
    std::unique_ptr<PanelToolsMenu> mToolsMenu;
    StationAssignment *mStationAssignment = nullptr;
    bool mAgentMode = false;
    // The badge roster, its floating button and the agent's choice of whose badges.
    std::unique_ptr<PanelBadges> mBadges;
    bool mPhoneConnected = false;
    std::unique_ptr<PanelPlacement> mPlacement;
    std::unique_ptr<UpdaterCommandLine> mRestart;
};
