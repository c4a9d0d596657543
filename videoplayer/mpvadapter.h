#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class MpvPlayer;

// The video wall's player and renderer over the suite's libmpv player (common/mpvplayer.h).
//
// Renderer: a widget whose own native window mpv draws into. Under a Qt platform without native
// windows (the offscreen one of the tests) mpv plays to its "null" video and audio outputs.
//
// Player: play, stop, and the player's signals. libmpv is loaded and set up at the first play(),
// so a program started without a file never starts it.
//
// Clock: mpv paces video by its own audio and display clocks and takes no outside clock, so
// there is no clock to hand over here; the wall keeps its own clock for its log only.
//
// Orientation: setOrientation() states the whole clockwise turn on screen; the player turns the
// picture exactly once, by that amount, once the file is loaded (MpvPlayer::setRotation).
class MpvAdapter : public QObject
{
    Q_OBJECT
public:
    enum State { StoppedState, PlayingState, PausedState };
    Q_ENUM(State)

    explicit MpvAdapter(QObject *parent = nullptr);
    ~MpvAdapter() override;

    // mpv's video output list for a renderer name: "gl" and "opengl" the GPU output, "x11" and
    // "xv" those outputs, every other name the default (the GPU output, else plain X11); a named
    // output that the system lacks gives way to the default.
    static QString videoOutputFor(const QString &rendererName);

    // Creates the renderer's widget under parent, frameless, deleting itself on close and
    // tracking the mouse; the caller lays it out. The video output follows from the name.
    QWidget *createRenderer(const QString &rendererName, QWidget *parent);
    QWidget *renderer() const { return mRenderer; }
    // "null" without native windows, else videoOutputFor() of the renderer's name.
    QString videoOutput() const { return mVideoOutput; }

    // The clockwise turn on screen for the next file played; reset: mpv's own reading.
    void setOrientation(int degrees);
    void resetOrientation() { mOrientation = -1; }

    void play(const QString &file);
    // Unloads the file; stopped() follows when one was loaded or loading.
    void stop();
    // Holds and resumes the file being played.
    void pause();
    void resume();
    State state() const { return mState; }
    bool isActive() const;
    qint64 position() const;
    qint64 duration() const;
    // The picture's size on screen before scaling to the window, turned as shown; empty while no
    // video is configured.
    QSize shownSize() const;
    // mpv's property as text, empty when there is none.
    QString property(const QString &name) const;

    // Ends mpv at once and lets go of the renderer's window; the destructor does the same.
    void shutdown();

Q_SIGNALS:
    void started();
    void stopped();
    void error(int code, const QString &message);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void stateChanged(MpvAdapter::State state);
    void paused(bool paused);

private:
    bool ensurePlayer();
    void setState(State state);

    MpvPlayer *mPlayer = nullptr;
    bool mShutDown = false;
    bool mFileLoaded = false;
    QPointer<QWidget> mRenderer;
    QString mVideoOutput;
    State mState = StoppedState;
    int mOrientation = -1; // -1: mpv's own reading
};
