#include "moxiren/moxirenplayer.h"

#include "common/mpvplayer.h"
#include "common/webaddress.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>

#include <cmath>

MoxirenPlayer::MoxirenPlayer(QObject *parent) : QObject(parent), mPlayer(new MpvPlayer(this))
{
    mPlayer->setVideoOutput(QStringLiteral("null"));
    mPlayer->setAudioOutput(QString());
    // Keys and clicks belong to our window; a cover picture is no reason for a video window.
    mPlayer->setOption(QStringLiteral("audio-display"), QStringLiteral("no"));
    // The window must be up before mpv creates its video output in it.
    mPlayer->setHoldBeforeDecoding(true);

    connect(mPlayer, &MpvPlayer::preloaded, this, &MoxirenPlayer::onPreloaded);
    connect(mPlayer, &MpvPlayer::started, this, &MoxirenPlayer::onStarted);
    connect(mPlayer, &MpvPlayer::seekLanded, this, &MoxirenPlayer::reportPosition);
    connect(mPlayer, &MpvPlayer::pausedChanged, this, [this](bool paused) {
        mPaused = paused;
        Q_EMIT report(paused ? QStringLiteral("paused: yes") : QStringLiteral("paused: no"));
        if (mLoaded)
            reportPosition();
        Q_EMIT progress();
    });
    connect(mPlayer, &MpvPlayer::volumeChanged, this,
            [this](int percent) { Q_EMIT report(QStringLiteral("volume: %1").arg(percent)); });
    connect(mPlayer, &MpvPlayer::positionChanged, this, [this](qint64 ms) {
        const double position = double(ms) / 1000.0;
        const bool newSecond = std::floor(position) != std::floor(mPosition);
        mPosition = position;
        if (newSecond)
            Q_EMIT progress();
    });
    connect(mPlayer, &MpvPlayer::durationChanged, this, [this](qint64 ms) {
        mDuration = double(ms) / 1000.0;
        Q_EMIT progress();
    });
    connect(mPlayer, &MpvPlayer::endOfFile, this, [this] {
        if (!mEnded)
            Q_EMIT report(QStringLiteral("end of file"));
        finish(0);
    });
    connect(mPlayer, &MpvPlayer::errorOccurred, this, [this](int, const QString &message) {
        // A file refused before it was handed over is start()'s failure, not an end.
        if (!mStarted)
            return;
        qWarning("mpv: cannot play the file: %s", qUtf8Printable(message));
        finish(1);
    });
    // mpv itself ended without an end of the file (it was told to quit).
    connect(mPlayer, &MpvPlayer::stopped, this, [this] { finish(0); });
}

MoxirenPlayer::~MoxirenPlayer() = default;

void MoxirenPlayer::setVideoOutput(const QString &vo)
{
    mPlayer->setVideoOutput(vo);
}

void MoxirenPlayer::setAudioOutput(const QString &ao)
{
    mPlayer->setAudioOutput(ao);
}

void MoxirenPlayer::setWindowId(quint64 windowId)
{
    mPlayer->setWindowId(windowId);
}

bool MoxirenPlayer::start(const QString &file)
{
    if (!mPlayer->isValid()) {
        qWarning("mpv: cannot create a player: %s", qUtf8Printable(mPlayer->errorString()));
        return false;
    }
    const QString location = mediaLocation(file);
    if (!isWebAddress(location)) {
        mPlayer->confineToLocalFiles();
    }
    mStarted = mPlayer->play(location);
    return mStarted;
}

QString MoxirenPlayer::mediaLocation(const QString &argument)
{
    // The phone may push the address of a media file on the web; everything else is a local
    // file, made absolute so that mpv never takes a name for one of its other protocols.
    if (isWebAddress(argument))
        return argument;
    return QFileInfo(argument).absoluteFilePath();
}

void MoxirenPlayer::onPreloaded()
{
    const bool video = mPlayer->hasVideo();
    Q_EMIT report(video ? QStringLiteral("video: yes") : QStringLiteral("video: no"));
    Q_EMIT loaded(video);
    // One turn of the event loop first, so that the window has reached the X server.
    QMetaObject::invokeMethod(mPlayer, &MpvPlayer::continueLoading, Qt::QueuedConnection);
}

void MoxirenPlayer::onStarted()
{
    mLoaded = true;
    mDuration = mPlayer->doubleProperty(QStringLiteral("duration"));
    Q_EMIT report(QStringLiteral("duration: %1").arg(mDuration, 0, 'f', 2));
}

void MoxirenPlayer::finish(int exitCode)
{
    if (mEnded)
        return;
    mEnded = true;
    Q_EMIT ended(exitCode);
}

void MoxirenPlayer::handle(PlayerWord word)
{
    if (!mStarted)
        return;
    switch (word) {
    case PlayerWord::Pause:
        mPlayer->pause();
        break;
    case PlayerWord::Resume:
        mPlayer->resume();
        break;
    case PlayerWord::VolumeUp:
        changeVolume(kVolumeStep);
        break;
    case PlayerWord::VolumeDown:
        changeVolume(-kVolumeStep);
        break;
    case PlayerWord::FastForward:
        seekBy(kSeekSeconds);
        break;
    case PlayerWord::FastBack:
        seekBy(-kSeekSeconds);
        break;
    case PlayerWord::Close:
        // The program ends on this word; nothing is left to do here.
        break;
    }
}

void MoxirenPlayer::changeVolume(int step)
{
    const int next = qBound(0, mPlayer->volume() + step, 100);
    mPlayer->setVolume(next);
}

void MoxirenPlayer::seekBy(int seconds)
{
    // Before the file's first picture the player holds the seek until it is shown.
    // Exact: a seek lands where it says rather than on the nearest key frame.
    mPlayer->seekBy(seconds, true);
}

void MoxirenPlayer::reportPosition()
{
    mPosition = mPlayer->doubleProperty(QStringLiteral("time-pos"), mPosition);
    Q_EMIT report(QStringLiteral("position: %1").arg(mPosition, 0, 'f', 2));
}
