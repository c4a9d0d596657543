#pragma once

#include <QObject>
#include <QString>

class QProcess;
class QTimer;

// Asks ffprobe how a video wants to be turned for display. The probe runs beside the event loop
// (the window stays responsive) and is killed at its time limit, so playback never waits longer
// than that for it.
class OrientationProbe : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        int rotateTag = 0;             // the "rotate" tag, 0 when absent or unreadable
        bool hasDisplayMatrix = false; // a display matrix with an angle was reported
        double matrixAngle = 0;        // its angle as ffprobe prints it (counter-clockwise)
        // Clockwise degrees to turn the picture: the display matrix when there is one, else the
        // tag. A stream that carries both states one rotation twice, so they are never added.
        int orientation = 0;
    };

    static constexpr int kDefaultTimeoutMs = 30000;

    explicit OrientationProbe(QObject *parent = nullptr);
    ~OrientationProbe() override;

    // ffprobe in appDir when it is an executable there, else the one on the PATH; empty when
    // there is neither.
    static QString findProgram(const QString &appDir);
    // ffprobe's diagnostic output; lines end in LF or CR LF.
    static Result parse(const QString &output);

    // The probe to run; findProgram(application directory) until set.
    void setProgram(const QString &program) { mProgram = program; }
    QString program() const;
    void setTimeout(int ms) { mTimeoutMs = ms; }
    int timeout() const { return mTimeoutMs; }

    // Probes the file; finished() follows once. A probe still running is
    // killed and its answer dropped.
    void start(const QString &file);
    bool isRunning() const;

Q_SIGNALS:
    // ok: the probe ran to its end in time and the orientation is its answer; not ok (orientation
    // 0) when it could not start, crashed or was killed at the limit.
    void finished(bool ok, int orientation);

private:
    void stopProcess();
    void finish(bool ok, int orientation);

    QProcess *mProcess = nullptr;
    QTimer *mTimer = nullptr;
    QString mProgram;
    int mTimeoutMs = kDefaultTimeoutMs;
    bool mDone = true;
};
