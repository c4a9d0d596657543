#pragma once

#include "shell/featureservices.h"
#include "shell/menuentry.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class ILabel;
class ListButton;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QTimer;

// The strip that floats above the teacher panel and slides in and out with it: who is logged in
// (round picture and name; a tap logs in or out), the chosen class (a tap opens the class
// choice), the station's state (an icon that blinks while connecting; a tap connects or
// disconnects), and the settings, quit and collapse buttons.
class TStatusWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusWindow(const FeatureServices &services, QWidget *parent = nullptr);
    ~TStatusWindow() override;

    // The picture cut to a circle of the avatar's size; a null picture stays null.
    QPixmap roundedPixmap(const QPixmap &picture) const;

    // Where the teacher picture of the given address is stored: the data directory + "/head_" +
    // the MD5 of the address, so the address never names a path.
    static QString avatarPathFor(const QString &pictureUrl);

    static constexpr int kBlinkIntervalMs = 800;

Q_SIGNALS:
    // The teacher touched the strip.
    void user_active();
    void show_qrencode();
    void show_setting();
    // A login window opened by the strip logged a teacher in.
    void logged_in();
    // The collapse button was tapped.
    void hide();
    // The exit button was tapped: the program quits the way the panel's quit tile quits it.
    void quit_asked();
    // An open class list closes.
    void close_menu();

public Q_SLOTS:
    // picturePath carries the address of the teacher's picture.
    void setLoginStatus(QString loginName, QString picturePath);
    void setBluetoothConnectStatus(int state);
    void setIPodConnectStatus(bool connected);
    void onShow();
    void onHide();
    void onPleaseSelectClass();
    void setCurrentName(QString className);
    void onLoginClicked();
    void onBluetoothClicked();
    void onAgentLogin(bool isAgent);
    void onFileDownloadFinished(QString path, int code);
    void onBluetoothTimerout();
    void onCurrentClicked();
    void onHideClicked();

public:
    // A slide in or out under way ends where it was going at once: the screen changed under it,
    // and the panel puts the strip in its place on the new one.
    void endSlide();

private:
    FeatureServices mServices;
    void showDefaultAvatar();
    // Slides along the usable area's right edge; a slide under way stops where it is.
    QPropertyAnimation *slide(int fromX, int toX);

    QPointer<QPropertyAnimation> mSlide;

    ILabel *mAvatarLabel = nullptr;
    ILabel *mNameLabel = nullptr;
    ILabel *mStationLabel = nullptr;
    QString mAvatarPath;
    QTimer *mBlinkTimer = nullptr;
    QGraphicsOpacityEffect *mStationOpacity = nullptr;
    ILabel *mClassLabel = nullptr;
    // The collapse button's entry, alive as long as the strip and so as its button.
    MenuEntry mCollapseEntry;
};
