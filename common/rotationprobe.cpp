/*
 * Runs ffprobe as a child process and reports the picture's orientation through a signal. start()
 * drops an earlier run, arms a timer and launches the program; a failed launch, the end of the
 * process and the timeout all lead to finish(), where mDone lets just the first of them emit.
 * parse() and arguments() are static and need no process.
 */
#include "common/rotationprobe.h"

#include "common/boundedprocess.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

RotationProbe::RotationProbe(QObject *parent) : QObject(parent)
{
    mTimer = new QTimer(this);
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, [this] {
        if (!isRunning())
            return;
        qWarning() << "ffprobe: no answer in time, killed";
        // Stopping comes first because it disconnects the process: the kill then cannot reach the
        // finished handler and be logged as a crash.
        stopProcess();
        finish(false, 0);
    });
}

RotationProbe::~RotationProbe()
{
    stopProcess();
}

QString RotationProbe::findProgram(const QString &appDir)
{
    const QFileInfo local(appDir + QStringLiteral("/ffprobe"));
    if (local.isFile() && local.isExecutable())
        return local.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

QString RotationProbe::program() const
{
    // The test is isNull(), not isEmpty(): a program set to a non-null empty string is kept, and
    // start() then reports failure instead of searching.
    return mProgram.isNull() ? findProgram(QCoreApplication::applicationDirPath()) : mProgram;
}

QStringList RotationProbe::arguments(const QString &file)
{
    return {QStringLiteral("-v"),
            QStringLiteral("error"),
            // The file is read as itself: no protocol but the local file, and only containers
            // that hold their streams (a playlist, a concatenation list or an image sequence
            // named as a video would have ffprobe open other files or addresses).
            QStringLiteral("-protocol_whitelist"),
            QStringLiteral("file"),
            QStringLiteral("-format_whitelist"),
            QString::fromLatin1(kContainers),
            QStringLiteral("-select_streams"),
            QStringLiteral("v:0"),
            QStringLiteral("-show_entries"),
            QStringLiteral("stream_side_data=side_data_type,rotation"),
            QStringLiteral("-of"),
            QStringLiteral("json"),
            QFileInfo(file).absoluteFilePath()};
}

RotationProbe::Result RotationProbe::parse(const QByteArray &json)
{
    Result result;
    const QJsonArray streams =
        QJsonDocument::fromJson(json).object().value(QLatin1String("streams")).toArray();
    if (streams.isEmpty())
        return result;
    const QJsonArray sideData = streams.first().toObject().value(QLatin1String("side_data_list")).toArray();
    for (const QJsonValue &entry : sideData) {
        const QJsonObject object = entry.toObject();
        if (object.value(QLatin1String("side_data_type")).toString() != QLatin1String("Display Matrix"))
            continue;
        const QJsonValue rotation = object.value(QLatin1String("rotation"));
        bool number = rotation.isDouble();
        // The angle is accepted as a JSON number or as a string holding one, such as "-90.00".
        const double angle = number ? rotation.toDouble() : rotation.toString().toDouble(&number);
        // A matrix of no real angle (NaN, infinite, or no number) turns nothing.
        if (!number || !std::isfinite(angle))
            continue;
        result.hasDisplayMatrix = true;
        result.matrixAngle = angle;
        // The matrix turns counter-clockwise; whole degrees, truncated toward zero, within a turn.
        result.orientation = int(std::trunc(std::fmod(-angle, 360.0)));
        qInfo().noquote().nospace() << "displaymatrix: " << angle;
        break;
    }
    return result;
}

bool RotationProbe::isRunning() const
{
    return mProcess && mProcess->state() != QProcess::NotRunning;
}

void RotationProbe::stopProcess()
{
    if (!mProcess)
        return;
    // Must precede the kill: waitForFinished() can emit the process's signals, and a dropped run
    // must not report. The wait blocks the caller for up to a second.
    mProcess->disconnect(this);
    if (mProcess->state() != QProcess::NotRunning) {
        mProcess->kill();
        mProcess->waitForFinished(1000); // reaped, not left behind as a zombie
    }
    // Deleted later, not here, because a receiver of finished() may call start() while this
    // process is still emitting its own signal.
    mProcess->deleteLater();
    mProcess = nullptr;
}

void RotationProbe::start(const QString &file)
{
    stopProcess();
    mDone = false;

    const QString exe = program();
    const QStringList args = arguments(file);
    qInfo().noquote() << "ffprobe:" << (exe.isEmpty() ? QStringLiteral("(none)") : exe) << args.last();
    if (exe.isEmpty()) {
        qWarning() << "ffprobe: not in the application directory nor on the PATH";
        // Deferred to the event loop, so finished() comes after start() has returned, as it does
        // for a real probe.
        QTimer::singleShot(0, this, [this] { finish(false, 0); });
        return;
    }

    mProcess = new BoundedProcess(kMemoryBytes, this);
    mProcess->setProgram(exe);
    mProcess->setArguments(args);
    mProcess->setStandardErrorFile(QProcess::nullDevice());
    QProcess *process = mProcess;
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A crash is also announced by QProcess::finished, which handles it below; a failed start
        // is not, so it is reported here.
        if (error != QProcess::FailedToStart)
            return;
        qWarning().noquote() << "ffprobe: could not start:" << process->errorString();
        finish(false, 0);
    });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process](int, QProcess::ExitStatus status) {
                // The exit code is not looked at: a normal exit counts as an answer, and output
                // without a display matrix gives ok with orientation 0.
                if (status != QProcess::NormalExit) {
                    qWarning() << "ffprobe: crashed";
                    finish(false, 0);
                    return;
                }
                const QByteArray output = process->read(kMaxOutputBytes);
                finish(true, parse(output).orientation);
            });
    mTimer->start(mTimeoutMs);
    mProcess->start(QIODevice::ReadOnly);
}

void RotationProbe::finish(bool ok, int orientation)
{
    if (mDone)
        return;
    // Set, with the timer stopped, before the signal goes out: a receiver may call start() at
    // once, and its new state must not be overwritten afterwards.
    mDone = true;
    mTimer->stop();
    Q_EMIT finished(ok, orientation);
}
