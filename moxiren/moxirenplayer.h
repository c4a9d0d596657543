#pragma once

#include "moxiren/commandreader.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class MpvPlayer;

// One file played by libmpv and steered by the input's words. What libmpv reports back after a
// word goes out as text lines, which the program writes to its standard output for whoever
// started it: once the file is open "video: yes" (or "no") and "duration: 12.50"; on a change of
// the pause state "paused: yes" (or "no") and, with the file open, "position: 3.20"; when a seek
// has landed "position: 13.20"; on a change of the volume "volume: 90"; at the end of the file
// "end of file". Changes that follow each other closely may be reported once, by their sum.
class MoxirenPlayer : public QObject
{
    Q_OBJECT
public:
    // Volume moves in ten steps between silence and the file's own level; seeks go 10 s.
    static const int kVolumeStep = 10;
    static const int kSeekSeconds = 10;

    explicit MoxirenPlayer(QObject *parent = nullptr);
    ~MoxirenPlayer() override;

    // Before start(): mpv's video and audio outputs ("null" for none), and the native window
    // the video is drawn into (0 for none).
    void setVideoOutput(const QString &vo);
    void setAudioOutput(const QString &ao);
    void setWindowId(quint64 windowId);

    // False when libmpv could not be set up or refused the file (logged). The file is a local
    // path or an http(s) address.
    bool start(const QString &file);
    // What mpv is given for the program's argument: an http(s) address as it is, anything else
    // as an absolute local path.
    static QString mediaLocation(const QString &argument);
    void handle(PlayerWord word);

    bool isPaused() const { return mPaused; }
    double position() const { return mPosition; }
    double duration() const { return mDuration; }

Q_SIGNALS:
    // The file is open: whether it has a picture to show (cover art does not count).
    void loaded(bool hasVideo);
    // The pause state, the duration or the position changed (the position only as often as whole
    // seconds pass).
    void progress();
    void report(const QString &line);
    // Playback is over: 0 at the end of the file, 1 when the file could not be played.
    void ended(int exitCode);

private:
    void seekBy(int seconds);
    void changeVolume(int step);
    void reportPosition();
    void onPreloaded();
    void onStarted();
    void finish(int exitCode);

    MpvPlayer *mPlayer = nullptr;
    bool mStarted = false;
    bool mLoaded = false;
    bool mEnded = false;
    bool mPaused = false;
    double mPosition = 0;
    double mDuration = 0;
};
