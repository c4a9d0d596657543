#pragma once

#include "remote/peernotice.h"
#include "shell/featureservices.h"

#include <QHostAddress>
#include <QMainWindow>
#include <QSystemTrayIcon>

#include <memory>

class DeviceFindServer;
class FloatWindow;
class MsgProcessor;
class MsgServer;
class PhoneWindows;
class QThread;
class QTimer;
class TMainWindow;
class TrayMenu;
class Updater;

// The hidden hub of the phone remote control, made once by main and never shown: the tray icon
// and its menu, the floating connection button (placed, never shown: the anchor of the windows
// the phone opens), the LAN discovery server and the phone command server on a thread each, the
// command executor and an update checker. It turns the phone's activity into connected() and
// disconnected() for the teacher panel, and restarts the program when the data directory
// changes.
//
// The windows the phone's questions, results, team scores and badge awards open are its
// PhoneWindows', which the phone's commands reach directly; the hub keeps the tray menus in step
// when they are all shown or hidden.
//
// Every signal of the two servers reaches the hub as a queued call; the hub reaches the discovery
// server only through queued calls too, so the servers' members are touched on their own threads
// alone. Destroying the hub stops both threads and deletes each server on its own thread.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Where the two servers listen. The defaults are the phone's: discovery on UDP 7755 of every
    // IPv4 address, commands on the first free TCP port from 8792 to 9000 of every address.
    // Tests listen on loopback.
    struct Endpoints
    {
        QHostAddress discoveryAddress{QHostAddress::AnyIPv4};
        quint16 discoveryPort = 7755;
        QHostAddress commandAddress{QHostAddress::Any};
        quint16 firstCommandPort = 8792;
        quint16 lastCommandPort = 9000;
    };

    explicit MainWindow(const FeatureServices &services, QWidget *parent = nullptr);
    MainWindow(const FeatureServices &services, const Endpoints &endpoints, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Where a pushed student list lies: a path inside the data directory, given as it stands or
    // named under the data directory with a leading "/" as the other routes' filenames are ("%2F"
    // read as "/"). Empty, with the reason in *why, for anything that would be read from outside.
    static QString studentListPath(const QString &dataDir, const QString &rawValue, QString *why = nullptr);
    // What the teacher is told when the upload quota removed earlier uploads: their names, the
    // first few of them.
    static QString uploadsRemovedText(const QStringList &names);

    // Works with the teacher's panel: the phone's connection folds it, the tray's "设置" and
    // badge entry open the panel's, the panel's QR entry and screen size reach the hub.
    void joinPanel(TMainWindow &panel);

    TrayMenu *trayMenu() const { return mTrayMenu; }
    TrayMenu *floatMenu() const { return mFloatMenu; }
    FloatWindow *floatWindow() const { return mFloatWindow; }
    Updater *updater() const { return mUpdater; }
    // The phone command server; it lives on a thread of its own.
    MsgServer *msgServer() const { return mMsgServer; }
    QSystemTrayIcon *trayIcon() const { return mTrayIcon; }
    // The last port the command server announced; the pairing window carries it.
    int httpPort() const { return mHttpPort; }
    int connectState() const { return mConnectState; }

    // The windows the phone's commands open.
    PhoneWindows &phoneWindows() const { return *mPhoneWindows; }

Q_SIGNALS:
    void installed();
    void connected();
    void disconnected();
    void user_login(QString userName, QString userPasswd);
    // The tray's "设置": the panel opens its settings window.
    void settings_asked();
    void close_last_qrcode_window();
    void start_issue_from_menu();

public Q_SLOTS:
    void showQRencodeWindow();
    void showSettingWindow();
    void onAppExit();
    void onStartIssue();
    void onUserLogin();
    void onConnectState(int state);
    void onAutoHideFloatWindow();
    void onSysTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void onDeviceFindServerStartResult(bool bound);
    void onFindNewVersion(QString version, QString desc);
    void onInstall(QString name, QString groupId);
    void onStudentInfo(QString path);
    void onScreenResized(int screen);
    void onScreenSizeChanged();

    // The tray menus' show and hide of the phone's windows, which the phone's set_all_visible
    // also reaches.
    void onSetAllVisible(bool visible);
    void onShowAll();
    void onHideAll();
    void onShowTeam();
    void onHideTeam();

private:
    void buildForm();
    void placeFloatWindow();
    void connectMenu(TrayMenu *menu, void (MainWindow::*badgeEntry)());
    void startDiscovery(const Endpoints &endpoints);
    void startCommandServer(const Endpoints &endpoints);
    void connectPhoneWindowCommands();

    TrayMenu *mTrayMenu = nullptr;
    TrayMenu *mFloatMenu = nullptr;
    FloatWindow *mFloatWindow = nullptr;
    QSystemTrayIcon *mTrayIcon = nullptr;
    MsgProcessor *mMsgProcessor = nullptr;
    DeviceFindServer *mFindServer = nullptr;
    QThread *mFindThread = nullptr;
    MsgServer *mMsgServer = nullptr;
    QThread *mServerThread = nullptr;
    Updater *mUpdater = nullptr;
    int mConnectState = 0;
    int mHttpPort = 8792;
    QTimer *mAutoHideTimer = nullptr;
    FeatureServices mServices;

    std::unique_ptr<PhoneWindows> mPhoneWindows;
    // What the phone's install request tells: one box, shown without waiting.
    PeerNotice mInstallNotice{QMessageBox::Information, QStringLiteral("安装成功"), 0, true};
};
