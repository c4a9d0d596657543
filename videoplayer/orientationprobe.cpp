/*
 * Runs ffprobe as a child process and reads a rotation from the text it writes to standard error.
 * start() drops an earlier probe, arms mTimer and launches the new one. A normal exit, a crash, a
 * failed start and the timeout all lead to finish(), where mDone lets only the first outcome
 * through to finished(). parse() turns the text into key and value pairs and derives the
 * orientation from them.
 */
#include "videoplayer/orientationprobe.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

OrientationProbe::OrientationProbe(QObject *parent) : QObject(parent)
{
    mTimer = new QTimer(this);
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, [this] {
        if (!isRunning())
            return;
        qWarning().noquote() << "ffprobe: no answer within" << mTimeoutMs << "ms, killed";
        stopProcess();
        finish(false, 0);
    });
}

OrientationProbe::~OrientationProbe()
{
    stopProcess();
}

QString OrientationProbe::findProgram(const QString &appDir)
{
    const QFileInfo local(appDir + QStringLiteral("/ffprobe"));
    if (local.isFile() && local.isExecutable())
        return local.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

QString OrientationProbe::program() const
{
    return mProgram.isNull() ? findProgram(QCoreApplication::applicationDirPath()) : mProgram;
}

OrientationProbe::Result OrientationProbe::parse(const QString &output)
{
    // Only lines that a line end closes count: a probe's last words come with their line end.
    QStringList lines = output.split(QRegularExpression(QStringLiteral("\r?\n")));
    // split() returns at least one element even for empty text, so there is one to remove;
    // "rotate: 90\nrot" keeps only its first line.
    lines.removeLast();
    QMap<QString, QString> values;
    for (const QString &line : qAsConst(lines)) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 1)
            continue;
        // A repeated key overwrites the earlier value, so the last one counts.
        values.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    qInfo() << "ffprobe values:" << values;

    Result result;
    result.rotateTag = values.value(QStringLiteral("rotate"), QStringLiteral("0")).toInt(nullptr, 10);
    // An angle of "0.00" matches the second branch as "0"; it still counts as a matrix and
    // overrides the tag.
    static const QRegularExpression number(QStringLiteral("-?[1-9]\\d*\\.\\d*|-?\\d+"));
    const QRegularExpressionMatch match = number.match(values.value(QStringLiteral("displaymatrix")));
    if (match.hasMatch()) {
        qInfo().noquote() << "displaymatrix:" << match.captured();
        result.hasDisplayMatrix = true;
        // "rotation of -90.00 degrees" gives -90 here and an orientation of 90.
        result.matrixAngle = match.captured().toDouble();
    }
    // The matrix turns counter-clockwise, the tag clockwise; whole degrees, truncated toward zero.
    result.orientation = result.hasDisplayMatrix ? int(-result.matrixAngle) : result.rotateTag;
    return result;
}

bool OrientationProbe::isRunning() const
{
    return mProcess && mProcess->state() != QProcess::NotRunning;
}

void OrientationProbe::stopProcess()
{
    if (!mProcess)
        return;
    // Cut off first, because waitForFinished() below can emit the process's signals, and a dropped
    // probe must not report through finish().
    mProcess->disconnect(this);
    if (mProcess->state() != QProcess::NotRunning) {
        mProcess->kill();
        mProcess->waitForFinished(1000); // reaped, not left behind as a zombie
    }
    // start() may run inside a slot that this process's own signal triggered, so deletion waits
    // for the event loop.
    mProcess->deleteLater();
    mProcess = nullptr;
}

void OrientationProbe::start(const QString &file)
{
    stopProcess();
    mDone = false;

    const QString exe = program();
    // Absolute, so that a file name that begins with "-" is never taken for an option.
    const QString path = QFileInfo(file).absoluteFilePath();
    qInfo().noquote() << "ffprobe:" << (exe.isEmpty() ? QStringLiteral("(none)") : exe) << path;
    if (exe.isEmpty()) {
        qWarning() << "ffprobe: not in the application directory nor on the PATH";
        QTimer::singleShot(0, this, [this] { finish(false, 0); });
        return;
    }

    mProcess = new QProcess(this);
    mProcess->setProgram(exe);
    mProcess->setArguments({path});
    mProcess->setStandardOutputFile(QProcess::nullDevice());
    QProcess *process = mProcess;
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A crash is followed by the process's finished signal, handled below; a failed start is
        // not.
        if (error != QProcess::FailedToStart)
            return;
        qWarning().noquote() << "ffprobe: could not start:" << process->errorString();
        finish(false, 0);
    });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process](int, QProcess::ExitStatus status) {
                if (status != QProcess::NormalExit) {
                    qWarning() << "ffprobe: crashed";
                    finish(false, 0);
                    return;
                }
                // The exit code is ignored: a normal exit without rotation lines yields ok with 0.
                const QString output = QString::fromUtf8(process->readAllStandardError());
                qInfo().noquote() << "ffprobe output:" << output;
                finish(true, parse(output).orientation);
            });
    // Armed before the launch, so that a failure reported during the launch still stops the timer.
    mTimer->start(mTimeoutMs);
    mProcess->start(QIODevice::ReadOnly);
}

void OrientationProbe::finish(bool ok, int orientation)
{
    if (mDone)
        return;
    // Done before the signal, since a receiver may call start() from its slot, which clears mDone
    // and rearms the timer.
    mDone = true;
    mTimer->stop();
    Q_EMIT finished(ok, orientation);
}
