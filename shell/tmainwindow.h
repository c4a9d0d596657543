#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class FloatActionButton;
class StudentDataDownloader;
class TFloatWindow;
class Updater;

// The teacher's side panel at the right screen edge, with its edge handle.
class TMainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TMainWindow(QWidget *parent = nullptr);
    ~TMainWindow() override;

    TFloatWindow *floatWindow() const { return mFloatWindow; }
    // The in-program update checker that the settings panel's "检查升级" starts.
    Updater *updater() const { return mUpdater; }
    // The floating button that stands for the badge roster: the only entry in badge-only mode,
    // and where the roster minimises to.
    FloatActionButton *badgeFloatButton() const { return mBadgeFloatButton; }
    // The badge roster kept between uses; null until it is first opened and after it was dropped.
    QWidget *rosterWindow() const { return mRosterWindow; }

Q_SIGNALS:
    // The panel starts hiding: feature windows that follow it hide too.
    void hide_main();
    // The teacher logged out: every feature window connected to it closes.
    void close_all();
    void show_qrencode();
    // A new exclusive feature is about to open: the previous one closes.
    void close_old_win();
    void ipod_connected(bool connected);
    // A feature needed a class and none is chosen.
    void please_select_class();

public Q_SLOTS:
    void activate();
    void disactivate();
    void onScreenSizeChanged();
    void onHide();
    void onExit();
    void onOrvixWinDestroyed();
    void onStartIssueFromMenu();
    void onStudentInfo(QString path);
    void onConnectToDevice();
    void onFindNewVersion(QString version, QString desc);
    void onStartUpdate();
    void onBadgeFloatClicked();
    void onOnlyBadgeChanged(bool enabled);
    void onStudentImageDownloaded(QString url);
    void onGetTeamResult(int code, QString msg);

private:
    void placeAtRightEdge();
    static QString stationAddress();
    void openBadgeRoster();
    // Lets the kept roster go: it closes and deletes itself, and the next opening builds a new one.
    void dropRosterWindow();

    TFloatWindow *mFloatWindow = nullptr;
    StudentDataDownloader *mDownloader = nullptr;
    Updater *mUpdater = nullptr;
    bool mIpodConnected = false;
    FloatActionButton *mBadgeFloatButton = nullptr;
    // Guarded: the roster deletes itself when the teacher logs out.
    QPointer<QWidget> mRosterWindow;
};
