#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QTimer;
class RadialWidget;
class TrayMenu;

// The floating button of the phone link: a picture and a dot, green while the phone shows
// activity, gray once it went inactive or stayed silent for 150 s. The hub places it at the right
// screen edge and never shows it; its geometry anchors the windows that the phone opens.
class FloatWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FloatWindow(QWidget *parent = nullptr);

    // Where a menu of the given width pops up for a release at globalPos: 2 pixels right and 2
    // down, pushed left to end at the desktop's right edge when it would pass it.
    static QPoint menuPosition(const QPoint &globalPos, int menuWidth, int desktopWidth);

    // How long after the last activity the link counts as lost (150 s); tests shorten it.
    void setConnectionTimeout(int ms);
    QColor dotColor() const;
    // The picture shown, as its resource path.
    QString picturePath() const { return mPicturePath; }

    // The menu that a left or right release opens; set by the hub.
    TrayMenu *menu = nullptr;

public Q_SLOTS:
    void setClassName(const QString &name);
    void setConnectState(int state);
    void onConnectStateTimeout();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showPicture(const QString &path);

    QLabel *mPicture;
    QLabel *mClassName;
    RadialWidget *mDot;
    QTimer *mConnectionTimer;
    QString mPicturePath;
};
