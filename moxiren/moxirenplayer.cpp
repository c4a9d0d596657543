#include "moxiren/moxirenplayer.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>

#include <clocale>
#include <cmath>
#include <mpv/client.h>

namespace {

enum ObservedProperty : uint64_t { PauseProperty = 1, VolumeProperty, TimePosProperty, DurationProperty };

} // namespace

MoxirenPlayer::MoxirenPlayer(QObject *parent) : QObject(parent) {}

MoxirenPlayer::~MoxirenPlayer()
{
    if (mHandle)
        mpv_terminate_destroy(mHandle);
}

bool MoxirenPlayer::start(const QString &file)
{
    // mpv refuses a locale whose decimal separator is not a point; the application object has
    // set the user's locale by now.
    std::setlocale(LC_NUMERIC, "C");
    mHandle = mpv_create();
    if (!mHandle) {
        qWarning("mpv: cannot create a player");
        return false;
    }
    mpv_set_option_string(mHandle, "terminal", "no");
    // An address is played as it is; no downloader program is started for it.
    mpv_set_option_string(mHandle, "ytdl", "no");
    mpv_set_option_string(mHandle, "idle", "yes");
    mpv_set_option_string(mHandle, "keep-open", "no");
    mpv_set_option_string(mHandle, "osc", "no");
    // Keys and clicks belong to our window; a cover picture is no reason for a video window.
    mpv_set_option_string(mHandle, "input-default-bindings", "no");
    mpv_set_option_string(mHandle, "input-vo-keyboard", "no");
    mpv_set_option_string(mHandle, "audio-display", "no");
    mpv_set_option_string(mHandle, "vo", mVideoOutput.toUtf8().constData());
    if (!mAudioOutput.isEmpty())
        mpv_set_option_string(mHandle, "ao", mAudioOutput.toUtf8().constData());
    // A PC without a working sound device still shows the file, silently, rather than failing.
    mpv_set_option_string(mHandle, "audio-fallback-to-null", "yes");
    if (mWindowId != 0) {
        auto wid = int64_t(mWindowId);
        mpv_set_option(mHandle, "wid", MPV_FORMAT_INT64, &wid);
    }
    const int status = mpv_initialize(mHandle);
    if (status < 0) {
        qWarning("mpv: cannot initialise: %s", mpv_error_string(status));
        mpv_terminate_destroy(mHandle);
        mHandle = nullptr;
        return false;
    }
    mpv_request_log_messages(mHandle, "error");
    mpv_observe_property(mHandle, PauseProperty, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(mHandle, VolumeProperty, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mHandle, TimePosProperty, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mHandle, DurationProperty, "duration", MPV_FORMAT_DOUBLE);
    // The window must be up before mpv creates its video output in it: mpv waits at this hook,
    // after the file is open and before any decoder starts, until we let it go on.
    mpv_hook_add(mHandle, 0, "on_preloaded", 0);
    mpv_set_wakeup_callback(mHandle, &MoxirenPlayer::onWakeup, this);

    const QByteArray path = mediaLocation(file).toUtf8();
    const char *command[] = {"loadfile", path.constData(), "replace", nullptr};
    const int loadStatus = mpv_command(mHandle, command);
    if (loadStatus < 0) {
        qWarning("mpv: cannot load %s: %s", path.constData(), mpv_error_string(loadStatus));
        return false;
    }
    return true;
}

QString MoxirenPlayer::mediaLocation(const QString &argument)
{
    // The phone may push the address of a media file on the web; everything else is a local
    // file, made absolute so that mpv never takes a name for one of its other protocols.
    if (argument.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        argument.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return argument;
    return QFileInfo(argument).absoluteFilePath();
}

bool MoxirenPlayer::hasVideo() const
{
    // A picture stream that is a cover (album art) of a sound file does not count.
    int64_t count = 0;
    mpv_get_property(mHandle, "track-list/count", MPV_FORMAT_INT64, &count);
    for (int64_t i = 0; i < count; ++i) {
        const QByteArray prefix = "track-list/" + QByteArray::number(qlonglong(i)) + "/";
        char *type = mpv_get_property_string(mHandle, (prefix + "type").constData());
        int albumArt = 0;
        mpv_get_property(mHandle, (prefix + "albumart").constData(), MPV_FORMAT_FLAG, &albumArt);
        const bool video = type && qstrcmp(type, "video") == 0 && !albumArt;
        mpv_free(type);
        if (video)
            return true;
    }
    return false;
}

void MoxirenPlayer::onWakeup(void *context)
{
    // Called on one of mpv's threads: hand over to ours, where mpv may be called again.
    auto *player = static_cast<MoxirenPlayer *>(context);
    QMetaObject::invokeMethod(player, &MoxirenPlayer::handleEvents, Qt::QueuedConnection);
}

void MoxirenPlayer::handle(PlayerWord word)
{
    if (!mHandle)
        return;
    switch (word) {
    case PlayerWord::Pause:
    case PlayerWord::Resume: {
        int pause = word == PlayerWord::Pause ? 1 : 0;
        mpv_set_property(mHandle, "pause", MPV_FORMAT_FLAG, &pause);
        break;
    }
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
    double volume = 100;
    mpv_get_property(mHandle, "volume", MPV_FORMAT_DOUBLE, &volume);
    double next = std::round(volume) + step;
    next = next < 0 ? 0 : (next > 100 ? 100 : next);
    mpv_set_property(mHandle, "volume", MPV_FORMAT_DOUBLE, &next);
}

void MoxirenPlayer::seekBy(int seconds)
{
    if (!mLoaded) {
        mPendingSeek += seconds;
        return;
    }
    // Exact: a seek lands where it says rather than on the nearest key frame.
    const QByteArray amount = QByteArray::number(seconds);
    const char *command[] = {"seek", amount.constData(), "relative+exact", nullptr};
    const int status = mpv_command(mHandle, command);
    if (status < 0)
        qWarning("mpv: seek %d s failed: %s", seconds, mpv_error_string(status));
    else
        mSeekPending = true;
}

void MoxirenPlayer::reportPosition()
{
    double position = 0;
    if (mpv_get_property(mHandle, "time-pos", MPV_FORMAT_DOUBLE, &position) >= 0)
        mPosition = position;
    Q_EMIT report(QStringLiteral("position: %1").arg(mPosition, 0, 'f', 2));
}

void MoxirenPlayer::handleEvents()
{
    while (mHandle) {
        mpv_event *event = mpv_wait_event(mHandle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            return;
        switch (event->event_id) {
        case MPV_EVENT_HOOK: {
            const auto *hook = static_cast<mpv_event_hook *>(event->data);
            const bool video = hasVideo();
            Q_EMIT report(video ? QStringLiteral("video: yes") : QStringLiteral("video: no"));
            Q_EMIT loaded(video);
            // One turn of the event loop first, so that the window has reached the X server.
            const uint64_t id = hook->id;
            QMetaObject::invokeMethod(
                this, [this, id] { mpv_hook_continue(mHandle, id); }, Qt::QueuedConnection);
            break;
        }
        case MPV_EVENT_FILE_LOADED: {
            mLoaded = true;
            mpv_get_property(mHandle, "duration", MPV_FORMAT_DOUBLE, &mDuration);
            Q_EMIT report(QStringLiteral("duration: %1").arg(mDuration, 0, 'f', 2));
            if (mPendingSeek != 0) {
                const int seconds = mPendingSeek;
                mPendingSeek = 0;
                seekBy(seconds);
            }
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART:
            // A seek of ours has landed (several in a row land once): where it is now.
            if (mSeekPending) {
                mSeekPending = false;
                reportPosition();
            }
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *property = static_cast<mpv_event_property *>(event->data);
            if (!property->data)
                break;
            if (event->reply_userdata == PauseProperty && property->format == MPV_FORMAT_FLAG) {
                mPaused = *static_cast<int *>(property->data) != 0;
                Q_EMIT report(mPaused ? QStringLiteral("paused: yes") : QStringLiteral("paused: no"));
                if (mLoaded)
                    reportPosition();
                Q_EMIT progress();
            } else if (event->reply_userdata == VolumeProperty && property->format == MPV_FORMAT_DOUBLE) {
                Q_EMIT report(
                    QStringLiteral("volume: %1").arg(qRound(*static_cast<double *>(property->data))));
            } else if (event->reply_userdata == TimePosProperty && property->format == MPV_FORMAT_DOUBLE) {
                const double position = *static_cast<double *>(property->data);
                const bool newSecond = std::floor(position) != std::floor(mPosition);
                mPosition = position;
                if (newSecond)
                    Q_EMIT progress();
            } else if (event->reply_userdata == DurationProperty && property->format == MPV_FORMAT_DOUBLE) {
                mDuration = *static_cast<double *>(property->data);
                Q_EMIT progress();
            }
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            if (mEnded)
                break;
            if (end->reason == MPV_END_FILE_REASON_EOF) {
                mEnded = true;
                Q_EMIT report(QStringLiteral("end of file"));
                Q_EMIT ended(0);
            } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
                mEnded = true;
                qWarning("mpv: cannot play the file: %s", mpv_error_string(end->error));
                Q_EMIT ended(1);
            }
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *message = static_cast<mpv_event_log_message *>(event->data);
            qWarning("mpv: [%s] %s", message->prefix, QByteArray(message->text).trimmed().constData());
            break;
        }
        case MPV_EVENT_SHUTDOWN:
            if (!mEnded) {
                mEnded = true;
                Q_EMIT ended(0);
            }
            return;
        default:
            break;
        }
    }
}
