#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class BoundedProcess;
class QTimer;

// Asks ffprobe how a video wants to be turned for display: the display matrix in the side data of
// its first video stream, read from ffprobe's JSON, and nothing else the file says of itself (its
// tags may hold any text, a "displaymatrix" or "rotate" among them). The probe runs beside the
// event loop and is killed at its time limit, so playback never waits longer than that for it.
// ffprobe reads the file as the players do: the local file alone, through the demuxers of real
// containers only (none that follows a playlist or a list of other files), within a memory bound
// set by the kernel.
// Used by the main program's video widget and by the class board's video player.
class RotationProbe : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        bool hasDisplayMatrix = false; // the stream's side data held a finite rotation
        double matrixAngle = 0;        // its angle as ffprobe gives it (counter-clockwise)
        // Clockwise degrees to turn the picture, whole degrees truncated toward zero, within
        // (-360, 360); 0 without a display matrix.
        int orientation = 0;
    };

    static constexpr int kDefaultTimeoutMs = 30000;
    // ffprobe's answer is a few hundred bytes; more is not read.
    static constexpr int kMaxOutputBytes = 1 << 20;
    // ffprobe reads headers and a few packets; a file that makes it want more is not probed.
    static constexpr qint64 kMemoryBytes = 512LL << 20;
    // The demuxers ffprobe may use (its -format_whitelist): real audio and video containers.
    static constexpr const char *kContainers =
        "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,avi,mpegts,flv,ogg,asf,mpeg,mpegvideo,mp3,aac,wav,flac,"
        "h264,hevc,m4v";

    explicit RotationProbe(QObject *parent = nullptr);
    ~RotationProbe() override;

    // ffprobe in appDir when it is an executable there, else the one on the PATH; empty when
    // there is neither.
    static QString findProgram(const QString &appDir);
    // What ffprobe is asked for the file (its absolute path, so that a name beginning with "-" is
    // never taken for an option).
    static QStringList arguments(const QString &file);
    // ffprobe's JSON answer to arguments().
    static Result parse(const QByteArray &json);

    // The probe to run; findProgram(the application's folder) until set.
    void setProgram(const QString &program) { mProgram = program; }
    QString program() const;
    void setTimeout(int ms) { mTimeoutMs = ms; }
    int timeout() const { return mTimeoutMs; }

    // Probes the file; finished() follows once. A probe still running is killed and its answer
    // dropped.
    void start(const QString &file);
    bool isRunning() const;

Q_SIGNALS:
    // ok: the probe ran to its end in time and the orientation is its answer; not ok (orientation
    // 0) when it could not start, crashed or was killed at the limit.
    void finished(bool ok, int orientation);

private:
    void stopProcess();
    void finish(bool ok, int orientation);

    BoundedProcess *mProcess = nullptr;
    QTimer *mTimer = nullptr;
    QString mProgram;
    int mTimeoutMs = kDefaultTimeoutMs;
    bool mDone = true;
};
