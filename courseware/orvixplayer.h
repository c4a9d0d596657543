#pragma once

#include "courseware/teachercard.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QProcess>
#include <QTimer>
#include <QWidget>

class BoundedProcess;
class ImageWidget;

// Plays the media of one board card: a picture is shown here for the card's duration, any other
// file goes to the full-screen video player program. It knows nothing of the card list; the board
// decides what comes next.
//
// The board goes round its cards all break: one video player program is started with the first
// video and kept, each video card is a word to it ("play <path>"), and it answers how the item
// ended ("ended <code>") and waits hidden for the next, however many cards come round. It runs within the kernel's memory bound
// for players; when it dies, the item it played is over (failed) and the next video starts
// another. It is told to leave with the board, and killed when it does not.
class OrvixPlayer : public QWidget
{
    Q_OBJECT
public:
    explicit OrvixPlayer(QWidget *parent = nullptr);
    ~OrvixPlayer() override;

    // Starts the card's media (`photo` is the local file, `duration` the seconds of a picture)
    // and returns at once.
    void play(const TeacherCard &card);

    // Whether the path names a picture: it ends, ignoring case, in the letters of PNG, JPG, JPEG,
    // BMP or GIF.
    static bool isPicture(const QString &path);
    // <application directory>/OrvixVideoPlayer
    static QString videoPlayerProgram();

    // Whether the item that ended last ended because its video player could not run (it did not
    // start or it crashed), so the board can tell a run of such failures from real playback.
    bool lastItemFailed() const { return mLastItemFailed; }
    // The length of one second of a picture's duration; tests shorten it.
    void setSecondLength(int ms) { mSecondMs = ms; }
    const QTimer &displayTimer() const { return mDisplayTimer; }
    // Holds the picture on screen (its time stops running) until resume(), which gives it the
    // time it had left. A video already playing goes on in its own program.
    void pause();
    void resume();
    bool isPaused() const { return mPaused; }
    // Whether the picture was found unshowable before and the file has not changed since: it is
    // then not decoded again, its message is shown at once.
    bool isKnownUnshowable(const QString &path) const;

Q_SIGNALS:
    // The item ended: the picture's time is up, the video player exited with 0, or it could not
    // run.
    void play_finished();
    // The viewer chose to close in the video player; the code is the choice (1 again in three
    // minutes, 2 not again this break).
    void close_by_user(int code);

public Q_SLOTS:
    void onDisplayTimeout();
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void processError(QProcess::ProcessError error);

private:
    void startVideo(const QString &path);
    void startVideoPlayer();
    void onVideoPlayerLine(const QList<QByteArray> &words);
    // The video under way ended with this code; reported once.
    void videoEnded(int exitCode, QProcess::ExitStatus exitStatus);

    // Size and modification time: a file replaced under the same name is tried again.
    static QString fileVersion(const QString &path);

    ImageWidget *mPicture = nullptr;
    // Pictures that could not be shown: path -> (file version, the message shown).
    QHash<QString, QPair<QString, QString>> mUnshowable;
    QTimer mDisplayTimer;
    BoundedProcess *mProcess = nullptr;
    // A video was handed to the player and has not ended yet.
    bool mVideoPending = false;
    // Videos handed to the player running now.
    int mSecondMs = 1000;
    bool mPaused = false;
    // The picture's time left when paused; -1 when no picture was running.
    int mPausedRemainingMs = -1;
    bool mLastItemFailed = false;
};
