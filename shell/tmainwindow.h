#pragma once

#include <QString>
#include <QWidget>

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

Q_SIGNALS:
    void show_qrencode();
    void ipod_connected(bool connected);

public Q_SLOTS:
    void activate();
    void disactivate();
    void onScreenSizeChanged();
    void onStartIssueFromMenu();
    void onStudentInfo(QString path);
    void onConnectToDevice();
    void onFindNewVersion(QString version, QString desc);
    void onStartUpdate();

private:
    void placeAtRightEdge();
    static QString stationAddress();

    TFloatWindow *mFloatWindow = nullptr;
    StudentDataDownloader *mDownloader = nullptr;
    Updater *mUpdater = nullptr;
    bool mIpodConnected = false;
};
