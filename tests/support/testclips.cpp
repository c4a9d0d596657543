#include "testclips.h"

#include <QDebug>
#include <QFile>
#include <QProcess>

namespace TestClips {

namespace {

bool ffmpeg(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                              QStringLiteral("error"), QStringLiteral("-y")} +
                      args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << "ffmpeg failed:" << process.readAllStandardError();
        return false;
    }
    return true;
}

} // namespace

QString make(const QString &dir, const QString &name, double seconds, int rotate)
{
    const QString path = dir + QLatin1Char('/') + name;
    const QString length = QString::number(seconds, 'f', 2);
    const QString encoded = rotate != 0 ? path + QStringLiteral(".plain.mp4") : path;
    if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("testsrc=size=160x120:rate=25:duration=") + length, QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:sample_rate=22050:duration=") + length,
                 QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                 QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), encoded}))
        return QString();
    if (rotate == 0)
        return path;
    // The tag survives only a stream copy: the encoder drops it.
    const bool ok =
        ffmpeg({QStringLiteral("-i"), encoded, QStringLiteral("-c"), QStringLiteral("copy"),
                QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(rotate), path});
    QFile::remove(encoded);
    return ok ? path : QString();
}

QString makeNoisy(const QString &dir, const QString &name, double seconds)
{
    const QString path = dir + QLatin1Char('/') + name;
    const QString length = QString::number(seconds, 'f', 2);
    if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("testsrc=size=320x240:rate=25:duration=%1,noise=alls=100:allf=t").arg(length),
                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:sample_rate=22050:duration=") + length,
                 QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                 QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                 QStringLiteral("-c:a"), QStringLiteral("aac"), path}))
        return QString();
    return path;
}

QString makeAudio(const QString &dir, const QString &name, double seconds)
{
    const QString path = dir + QLatin1Char('/') + name;
    if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:sample_rate=22050:duration=") +
                     QString::number(seconds, 'f', 2),
                 QStringLiteral("-c:a"),
                 name.endsWith(QLatin1String(".mp3")) ? QStringLiteral("libmp3lame") : QStringLiteral("aac"),
                 path}))
        return QString();
    return path;
}

GrowingCopy::GrowingCopy(const QString &clip, const QString &path) : mPath(path)
{
    QFile source(clip);
    QFile copy(path);
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
        return;
    const QByteArray whole = source.readAll();
    const int first = whole.size() / 2;
    mRest = whole.mid(first);
    mValid = !whole.isEmpty() && copy.write(whole.left(first)) == first && copy.flush();
}

bool GrowingCopy::appendRest()
{
    QFile copy(mPath);
    return copy.open(QIODevice::Append) && copy.write(mRest) == mRest.size() && copy.flush();
}

} // namespace TestClips
