#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

struct mpv_handle;
struct mpv_event;
class MpvLibrary;

// One libmpv player with the operations every program of the suite expects of a media player:
// play, pause, stop, seek, position, duration, volume, rotation and end of file. The class
// board's video widget, the full-screen video player and the media player of the phone's files
// all play through it. It renders into a native window given by setWindowId; under a Qt platform
// without native windows (the offscreen one) video and audio go to mpv's "null" outputs unless
// set otherwise. mpv's events arrive on its own thread and are handled on this object's thread.
//
// Sound: where no audio output can start (no sound device, a broken sound server) the file plays
// on without sound rather than ending, and the player logs that once. The environment variable
// ANSWER_MPV_AUDIO_OUTPUT names mpv's audio output for every player of the process, over what the
// program chose (tests force a failing output with it).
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
    // Until the first play(): any other mpv option.
    void setOption(const QString &name, const QString &value);
    // Until the first play(): every file played is a local file that plays as itself. Nothing in
    // it leads mpv to another file or a network address (playlists, edit lists, cue sheets,
    // references of a container or its chapters, files beside it), mpv's own readers of such
    // lists are never used (the lavf demuxer, with the file protocol alone), and nothing of the
    // user's mpv set-up (configuration, scripts) takes part. The file is read through
    // LocalFileStream, whose end is the file's end even when the file grew after it was opened.
    // The file's subtitle tracks are not shown and its attached fonts are not loaded: their cost
    // is whatever the file asks for. Every player of a file from outside sets it.
    void confineToLocalFiles();
    // Until the first play(): after a file is opened and before it decodes, the player waits
    // (preloaded() tells) until continueLoading() lets it go on; a window can be shown first.
    void setHoldBeforeDecoding(bool hold) { mHoldBeforeDecoding = hold; }
    void continueLoading();

    // False when the file could not be handed to mpv (errorOccurred() has told why).
    bool play(const QString &file);
    void pause();
    void resume();
    // Unloads the file; stopped() follows.
    void stop();
    // A file is loaded or loading, paused or not.
    bool isPlaying() const { return mPlaying; }
    bool isPaused() const { return mPaused; }

    void seek(qint64 ms);
    // Seconds from where the file is now; exact lands where it says rather than on a key frame.
    // Asked before the first picture, it is made once that is shown (seeks asked meanwhile add up;
    // when they cancel out, seekLanded comes with the first picture).
    void seekBy(double seconds, bool exact);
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
    // A number property; fallback when mpv has none.
    qint64 intProperty(const QString &name, qint64 fallback = 0) const;
    double doubleProperty(const QString &name, double fallback = 0) const;
    // Whether the open file has a picture to show (a cover of a sound file does not count).
    bool hasVideo() const;
    // Whether the file plays without sound because no audio output could start.
    bool isSilenced() const { return mSilenced; }

Q_SIGNALS:
    void started();
    // The first picture of the file is on screen (once per play(), not after seeks).
    void firstFrameShown();
    void stopped();
    void endOfFile();
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void errorOccurred(int code, const QString &message);
    void pausedChanged(bool paused);
    void volumeChanged(int percent);
    // The file is open and waits to decode (only with setHoldBeforeDecoding).
    void preloaded();
    // Playback goes on after a seek has landed.
    void seekLanded();

private:
    bool ensureInitialized();
    // Called by mpv on its own threads whenever events are waiting.
    static void onWakeup(void *context);
    void handleEvents();
    void handleEvent(const mpv_event *event);
    void applyRotation();
    bool command(const QStringList &args);
    void checkAudioOutput();

    const MpvLibrary *mLib = nullptr;
    mpv_handle *mHandle = nullptr;
    QString mError;
    bool mInitialized = false;
    QString mVideoOutput;
    QString mAudioOutput;
    quint64 mWindowId = 0;
    QList<QPair<QString, QString>> mOptions;
    bool mLocalFilesOnly = false;
    bool mHoldBeforeDecoding = false;
    quint64 mHeldHook = 0;
    bool mHookHeld = false;
    bool mSilenced = false;
    bool mSeekPending = false;
    // Relative seeks asked before the first picture, made once it is shown.
    double mQueuedSeek = 0;
    bool mQueuedSeekExact = false;
    bool mSeekQueued = false;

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
