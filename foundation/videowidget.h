#pragma once

#include <QWidget>

class MpvPlayer;
class QLabel;
class RotationProbe;

// Plays one video file inside a window, turned upright by the rotation recorded in the file.
// Playback starts at once; ffprobe reads the file's rotation meanwhile and its answer becomes the
// turn on screen (see MpvPlayer::setRotation). mpv reads the same metadata itself, so in practice
// the picture is upright from the first frame and the probe's answer changes nothing; when the
// probe fails or is killed at its limit, mpv's own reading stays. The file is a local one that
// plays as itself (MpvPlayer::confineToLocalFiles): the videos shown come from the platform.
//
// The video engine is loaded by the first play(), not when the program starts. Where it cannot
// be loaded, the widget says so in place of the picture; the reason is in the log.
class VideoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoWidget(QWidget *parent = nullptr);
    ~VideoWidget() override;

    void play(const QString &file);
    // A player exists and a file is loaded (paused or not).
    bool isPlaying() const;
    void stop();

    // Null before the first play().
    MpvPlayer *player() const { return mPlayer; }
    // 30 s unless set.
    void setProbeTimeout(int ms) { mProbeTimeoutMs = ms; }

    // Shown in place of the picture when the video engine cannot be loaded.
    static QString engineMissingText();

Q_SIGNALS:
    void stopped();
    // The rotation probe of the last play() has answered (ok false: it failed or timed out).
    void rotationProbed(bool ok, int orientation);

private:
    void createPlayer();

    MpvPlayer *mPlayer = nullptr;
    QWidget *mRender = nullptr;
    QLabel *mMessage = nullptr;
    RotationProbe *mProbe = nullptr;
    int mProbeTimeoutMs;
};
