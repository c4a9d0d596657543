#pragma once

#include "videoplayer/mpvadapter.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>

class RotationProbe;
class QAbstractButton;
class QLabel;

// The player program's one object: a frameless window over the whole screen and above every
// other window, the video filling it, a close panel that a click brings up and the logo in the
// bottom left corner. The viewer's choice in the close dialog, or the end of playback, becomes
// the program's exit code through finished().
//
// Before a file plays, ffprobe is asked how it is turned; the window stays responsive meanwhile
// and playback waits at most for the probe's time limit.
class VideoWall : public QObject
{
    Q_OBJECT
public:
    enum ExitCode { Finished = 0, PlayAgainLater = 1, NotAgainThisBreak = 2 };

    explicit VideoWall(QObject *parent = nullptr);
    ~VideoWall() override;

    // Stored lower-cased; "qpainter" until set.
    void setRendererName(const QString &name);
    QString rendererName() const { return mRendererName; }
    // Creates (or recreates) the renderer and the player.
    void initPlayer();
    // Probes the file's rotation, then plays it; only once a player exists.
    void playFile(const QString &path);
    // For a wall kept between videos: the window comes back over the screen, the end is open
    // again, and the file plays.
    void playNext(const QString &path);
    // For a wall kept between videos: playback stops and the window goes until the next file.
    void rest();

    // -1 until the program's end is decided.
    int exitCode() const { return mExitCode; }

    QWidget *window() const { return mWindow; }
    QWidget *closePanel() const { return mClosePanel; }
    QPushButton *closeButton() const { return mCloseButton; }
    QLabel *logo() const { return mLogo; }
    MpvAdapter *player() const { return mPlayer; }
    RotationProbe *probe() const { return mProbe; }
    // The open close dialog, null when none is open.
    QMessageBox *closeDialog() const { return mCloseDialog; }

Q_SIGNALS:
    // The program ends with this code; decided once, later ends do not change it.
    void finished(int exitCode);

private Q_SLOTS:
    void onClose();
    void onCloseButtonClicked(QAbstractButton *buttonClicked);
    void changeClockType();
    void onStopped();
    void onError(int code, const QString &message);
    void onPositionChanged(qint64 ms);
    void onDurationChanged(qint64 ms);
    void onStateChanged(MpvAdapter::State state);
    void onPaused(bool paused);
    void onStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void releasePlayer();
    void onProbed(const QString &path, bool ok, int orientation);
    void end(int code);

    int mClockTimerId = 0;
    // Runs from the start of playback to its end; mpv paces the video itself (see MpvAdapter).
    QElapsedTimer mWallClock;
    MpvAdapter *mPlayer = nullptr;
    QWidget *mWindow = nullptr;
    QWidget *mRendererContainer = nullptr;
    QWidget *mClosePanel = nullptr;
    QString mRendererName;
    QPointer<QPushButton> mPlayLaterButton;
    QPointer<QPushButton> mNotAgainButton;

    QPushButton *mCloseButton = nullptr;
    QLabel *mLogo = nullptr;
    QPointer<QWidget> mRenderer;
    QPointer<QMessageBox> mCloseDialog;
    RotationProbe *mProbe = nullptr;
    int mExitCode = -1;
};
