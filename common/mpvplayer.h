#pragma once

#include <QObject>
#include <QString>

struct mpv_handle;
struct mpv_event;
class MpvLibrary;

// One libmpv player with the operations the program expects of a media player: play, pause,
// stop, seek, position, duration, volume, rotation and end of file. It renders into a native
// window given by setWindowId; under a Qt platform without native windows (the offscreen one)
// video and audio go to mpv's "null" outputs unless set otherwise. mpv's events arrive on its own
// thread and are handled on this object's thread.
//
// libmpv is opened when the first player is made (MpvLibrary), never at start-up; without it
// the player is not valid and says why in errorString().
//
// Rotation: mpv turns a picture by the rotation metadata it reads itself, plus its "video-rotate"
// option. setRotation() states the whole clockwise turn on screen; the player sets video-rotate
// to the difference from mpv's own reading, so the picture is turned exactly once, by the stated
// amount, whatever mpv would have done by itself.
class MpvPlayer : public QObject
{
    Q_OBJECT
public:
    explicit MpvPlayer(QObject *parent = nullptr);
    ~MpvPlayer() override;

    // False when libmpv could not be loaded or set up (logged); every operation is then a no-op.
    bool isValid() const { return mHandle != nullptr; }
    // Why the player is not valid; empty while it is.
    QString errorString() const { return mError; }

    // Until the first play(): mpv's "vo" (e.g. "gpu", "x11", "null", or a list "gpu,x11"),
    // "ao", and the native window to render into.
    void setVideoOutput(const QString &vo);
    void setAudioOutput(const QString &ao);
    void setWindowId(quint64 windowId);

    void play(const QString &file);
    void pause();
    void resume();
    // Unloads the file; stopped() follows.
    void stop();
    // A file is loaded or loading, paused or not.
    bool isPlaying() const { return mPlaying; }
    bool isPaused() const { return mPaused; }

    void seek(qint64 ms);
    qint64 position() const { return mPosition; }
    qint64 duration() const { return mDuration; }
    // Percent, 100 is the file's own level.
    void setVolume(int percent);
    int volume() const;

    // Clockwise degrees on screen for the current file; play() goes back to mpv's own reading.
    void setRotation(int degrees);
    // The clockwise turn on screen now (0 before the video is configured).
    int rotation() const;
    // The file's rotation as mpv reads it, clockwise.
    int fileRotation() const;

    // Ends the player at once and releases its window; the destructor does the same.
    void shutdown();

    // The underlying player's properties, for diagnostics and tests.
    QString property(const QString &name) const;

Q_SIGNALS:
    void started();
    // The first picture of the file is on screen (once per play(), not after seeks).
    void firstFrameShown();
    void stopped();
    void endOfFile();
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void errorOccurred(int code, const QString &message);

private:
    bool ensureInitialized();
    // Called by mpv on its own threads whenever events are waiting.
    static void onWakeup(void *context);
    void handleEvents();
    void handleEvent(const mpv_event *event);
    void applyRotation();
    void command(const QStringList &args);

    const MpvLibrary *mLib = nullptr;
    mpv_handle *mHandle = nullptr;
    QString mError;
    bool mInitialized = false;
    QString mVideoOutput;
    QString mAudioOutput;
    quint64 mWindowId = 0;

    bool mPlaying = false;
    bool mPaused = false;
    bool mFileLoaded = false;
    bool mAwaitingFirstFrame = false;
    int mPendingLoads = 0;
    qint64 mCurrentEntry = -1;
    qint64 mPosition = 0;
    qint64 mDuration = 0;
    int mRequestedRotation = -1; // -1: mpv's own reading
};
