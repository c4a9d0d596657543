#include "common/mpvplayer.h"

#include "common/localfilestream.h"
#include "common/mediacost.h"
#include "common/mpvlibrary.h"

#include <QByteArray>
#include <QDebug>
#include <QGuiApplication>
#include <QVector>

#include <clocale>
#include <utility>

namespace {

enum PropertyId : uint64_t { TimePos = 1, Duration, Pause, Volume };

int normalised(int degrees)
{
    return ((degrees % 360) + 360) % 360;
}

} // namespace

MpvPlayer::MpvPlayer(QObject *parent) : QObject(parent)
{
    const MpvLibrary *library = MpvLibrary::instance();
    if (!library->isValid()) {
        mError = library->errorString();
        return;
    }
    mLib = library;
    // mpv refuses to start under a locale whose decimal separator is not a point; the
    // application object has set the user's locale by now.
    std::setlocale(LC_NUMERIC, "C");
    mHandle = mLib->create();
    if (!mHandle) {
        mError = QStringLiteral("mpv could not create a player");
        qWarning().noquote() << QStringLiteral("mpv: ") + mError;
        return;
    }
    const bool nativeWindows = QGuiApplication::platformName() == QLatin1String("xcb");
    mVideoOutput = nativeWindows ? QStringLiteral("gpu,x11") : QStringLiteral("null");
    mAudioOutput = nativeWindows ? QString() : QStringLiteral("null");
    mLib->set_option_string(mHandle, "idle", "yes");
    mLib->set_option_string(mHandle, "keep-open", "no");
    mLib->set_option_string(mHandle, "terminal", "no");
    mLib->set_option_string(mHandle, "osc", "no");
    // The program's window owns mouse and keyboard: a click on the video must reach it.
    mLib->set_option_string(mHandle, "input-default-bindings", "no");
    mLib->set_option_string(mHandle, "input-vo-keyboard", "no");
    mLib->set_option_string(mHandle, "input-cursor", "no");
    mLib->set_option_string(mHandle, "cursor-autohide", "no");
    // An address is played as it is; no downloader program is started for it.
    mLib->set_option_string(mHandle, "ytdl", "no");
    // No sound device is no reason to stop the picture: without an audio output the file plays on
    // silently (checkAudioOutput() logs it).
    mLib->set_option_string(mHandle, "audio-fallback-to-null", "yes");
    // A video larger than 8K (a 16K one takes most of a gigabyte to decode) is refused by its
    // decoder rather than decoded: it ends as a file that cannot be played.
    mLib->set_option_string(mHandle, "vd-lavc-o", "max_pixels=35389440");
}

void MpvPlayer::onWakeup(void *context)
{
    // Only hand over to the player's thread; mpv must not be called back from here.
    auto *player = static_cast<MpvPlayer *>(context);
    QMetaObject::invokeMethod(
        player, [player] { player->handleEvents(); }, Qt::QueuedConnection);
}

MpvPlayer::~MpvPlayer()
{
    shutdown();
}

void MpvPlayer::setVideoOutput(const QString &vo)
{
    mVideoOutput = vo;
}

void MpvPlayer::setAudioOutput(const QString &ao)
{
    mAudioOutput = ao;
}

void MpvPlayer::setWindowId(quint64 windowId)
{
    mWindowId = windowId;
}

void MpvPlayer::setOption(const QString &name, const QString &value)
{
    mOptions.append({name, value});
}

void MpvPlayer::confineToLocalFiles()
{
    static const char *const kOptions[][2] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"ytdl", "no"},
        {"access-references", "no"},
        {"demuxer", "lavf"},
        {"demuxer-lavf-o", "protocol_whitelist=file"},
        {"ordered-chapters", "no"},
        {"load-unsafe-playlists", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        // A subtitle track is drawn by a renderer whose memory and time grow with what the track
        // asks for (thousands of blurred lines at once take gigabytes and hold the player's end
        // until a frame is drawn), and fonts attached to the file feed the same renderer: the
        // file's subtitles are not shown and its fonts are not loaded.
        {"sid", "no"},
        {"embeddedfonts", "no"},
    };
    for (const auto &option : kOptions)
        setOption(QString::fromLatin1(option[0]), QString::fromLatin1(option[1]));
    mLocalFilesOnly = true;
}

void MpvPlayer::continueLoading()
{
    if (!mInitialized || !mHookHeld)
        return;
    mHookHeld = false;
    mLib->hook_continue(mHandle, mHeldHook);
}

bool MpvPlayer::ensureInitialized()
{
    if (!mHandle)
        return false;
    if (mInitialized)
        return true;
    if (!mVideoOutput.isEmpty())
        mLib->set_option_string(mHandle, "vo", mVideoOutput.toUtf8().constData());
    const QString forcedAudio = qEnvironmentVariable("ANSWER_MPV_AUDIO_OUTPUT");
    if (!forcedAudio.isEmpty())
        mAudioOutput = forcedAudio;
    if (!mAudioOutput.isEmpty())
        mLib->set_option_string(mHandle, "ao", mAudioOutput.toUtf8().constData());
    for (const auto &option : qAsConst(mOptions)) {
        if (mLib->set_option_string(mHandle, option.first.toUtf8().constData(),
                                    option.second.toUtf8().constData()) < 0)
            qWarning().noquote() << "mpv: option refused:" << option.first << "=" << option.second;
    }
    if (mWindowId != 0) {
        int64_t wid = int64_t(mWindowId);
        mLib->set_option(mHandle, "wid", MPV_FORMAT_INT64, &wid);
    }
    const int error = mLib->initialize(mHandle);
    if (error < 0) {
        mError = QStringLiteral("mpv could not initialise: ") + QString::fromUtf8(mLib->error_string(error));
        qWarning().noquote() << mError;
        mLib->terminate_destroy(mHandle);
        mHandle = nullptr;
        return false;
    }
    if (mLocalFilesOnly &&
        mLib->stream_cb_add_ro(mHandle, LocalFileStream::kScheme, nullptr, &LocalFileStream::open) < 0) {
        mError = QStringLiteral("mpv could not take the local file reader");
        qWarning().noquote() << mError;
        mLib->terminate_destroy(mHandle);
        mHandle = nullptr;
        return false;
    }
    mInitialized = true;
    mLib->request_log_messages(mHandle, "warn");
    mLib->observe_property(mHandle, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mLib->observe_property(mHandle, Duration, "duration", MPV_FORMAT_DOUBLE);
    mLib->observe_property(mHandle, Pause, "pause", MPV_FORMAT_FLAG);
    mLib->observe_property(mHandle, Volume, "volume", MPV_FORMAT_DOUBLE);
    if (mHoldBeforeDecoding)
        mLib->hook_add(mHandle, 0, "on_preloaded", 0);
    mLib->set_wakeup_callback(mHandle, &MpvPlayer::onWakeup, this);
    return true;
}

bool MpvPlayer::command(const QStringList &args)
{
    QVector<QByteArray> bytes;
    for (const QString &a : args)
        bytes << a.toUtf8();
    QVector<const char *> argv;
    for (const QByteArray &b : bytes)
        argv << b.constData();
    argv << nullptr;
    const int error = mLib->command(mHandle, argv.data());
    if (error < 0)
        qWarning().noquote() << "mpv:" << args.join(QLatin1Char(' '))
                             << "failed:" << mLib->error_string(error);
    return error >= 0;
}

bool MpvPlayer::play(const QString &file)
{
    if (!ensureInitialized()) {
        Q_EMIT errorOccurred(MPV_ERROR_UNINITIALIZED,
                             mError.isEmpty() ? QStringLiteral("no player") : mError);
        return false;
    }
    // A file carrying more attachments than a player should hold is not handed over: mpv reads
    // every one into memory, several times over, whatever is shown.
    const qint64 attachments = mLocalFilesOnly ? MediaCost::attachmentBytes(file) : -1;
    if (attachments > MediaCost::kMaxAttachmentBytes) {
        const QString why = QStringLiteral("the file carries %1 MiB of attachments, more than %2 MiB")
                                .arg(attachments >> 20)
                                .arg(MediaCost::kMaxAttachmentBytes >> 20);
        qWarning().noquote() << "mpv: not played:" << file << ":" << why;
        Q_EMIT errorOccurred(MPV_ERROR_LOADING_FAILED, why);
        return false;
    }
    mRequestedRotation = -1;
    int64_t none = 0;
    mLib->set_property(mHandle, "video-rotate", MPV_FORMAT_INT64, &none);
    mPaused = false;
    int flag = 0;
    mLib->set_property(mHandle, "pause", MPV_FORMAT_FLAG, &flag);

    const QByteArray path = (mLocalFilesOnly ? LocalFileStream::address(file) : file).toUtf8();
    const char *argv[] = {"loadfile", path.constData(), "replace", nullptr};
    const int error = mLib->command(mHandle, argv);
    if (error < 0) {
        qWarning().noquote() << "mpv: cannot load" << file << ":" << mLib->error_string(error);
        Q_EMIT errorOccurred(error, QString::fromUtf8(mLib->error_string(error)));
        return false;
    }
    ++mPendingLoads;
    mPlaying = true;
    mFileLoaded = false;
    mSeekPending = false;
    mQueuedSeek = 0;
    mQueuedSeekExact = false;
    mSeekQueued = false;
    mPosition = 0;
    mDuration = 0;
    return true;
}

void MpvPlayer::pause()
{
    if (!mInitialized)
        return;
    int flag = 1;
    mLib->set_property(mHandle, "pause", MPV_FORMAT_FLAG, &flag);
    mPaused = true;
}

void MpvPlayer::resume()
{
    if (!mInitialized)
        return;
    int flag = 0;
    mLib->set_property(mHandle, "pause", MPV_FORMAT_FLAG, &flag);
    mPaused = false;
}

void MpvPlayer::stop()
{
    if (!mInitialized || !mPlaying)
        return;
    command({QStringLiteral("stop")});
    mPlaying = false;
}

void MpvPlayer::seek(qint64 ms)
{
    if (!mInitialized || !mPlaying)
        return;
    command(
        {QStringLiteral("seek"), QString::number(double(ms) / 1000.0, 'f', 3), QStringLiteral("absolute")});
}

void MpvPlayer::seekBy(double seconds, bool exact)
{
    if (!mInitialized || !mPlaying)
        return;
    // Until the file's first picture mpv is still starting playback: the restart that ends the
    // start could not be told from the one that ends this seek, and a seek may even be folded
    // into the start. It is made once the start is over.
    if (!mFileLoaded || mAwaitingFirstFrame) {
        mQueuedSeek += seconds;
        mQueuedSeekExact = mQueuedSeekExact || exact;
        mSeekQueued = true;
        return;
    }
    if (command({QStringLiteral("seek"), QString::number(seconds, 'f', 3),
                 exact ? QStringLiteral("relative+exact") : QStringLiteral("relative")}))
        mSeekPending = true;
}

void MpvPlayer::setVolume(int percent)
{
    if (!mHandle)
        return;
    double volume = percent;
    // An option before the start, a property afterwards: both under the same name.
    if (mInitialized)
        mLib->set_property(mHandle, "volume", MPV_FORMAT_DOUBLE, &volume);
    else
        mLib->set_option(mHandle, "volume", MPV_FORMAT_DOUBLE, &volume);
}

int MpvPlayer::volume() const
{
    double volume = 100;
    if (mHandle)
        mLib->get_property(mHandle, "volume", MPV_FORMAT_DOUBLE, &volume);
    return qRound(volume);
}

int MpvPlayer::fileRotation() const
{
    int64_t degrees = 0;
    if (!mInitialized ||
        mLib->get_property(mHandle, "current-tracks/video/demux-rotation", MPV_FORMAT_INT64, &degrees) < 0)
        return 0;
    return int(degrees);
}

int MpvPlayer::rotation() const
{
    int64_t degrees = 0;
    if (!mInitialized || mLib->get_property(mHandle, "video-params/rotate", MPV_FORMAT_INT64, &degrees) < 0)
        return 0;
    return int(degrees);
}

void MpvPlayer::setRotation(int degrees)
{
    mRequestedRotation = normalised(degrees);
    if (mFileLoaded)
        applyRotation();
}

void MpvPlayer::applyRotation()
{
    if (mRequestedRotation < 0 || !mInitialized)
        return;
    // mpv adds video-rotate to the rotation it reads from the file.
    const int file = fileRotation();
    int64_t extra = normalised(mRequestedRotation - file);
    qInfo().nospace() << "video-rotate: " << extra << " (turn " << mRequestedRotation << ", file " << file
                      << ")";
    mLib->set_property(mHandle, "video-rotate", MPV_FORMAT_INT64, &extra);
}

QString MpvPlayer::property(const QString &name) const
{
    if (!mInitialized)
        return QString();
    char *value = mLib->get_property_string(mHandle, name.toUtf8().constData());
    const QString result = value ? QString::fromUtf8(value) : QString();
    mLib->free(value);
    return result;
}

qint64 MpvPlayer::intProperty(const QString &name, qint64 fallback) const
{
    int64_t value = 0;
    if (!mInitialized || mLib->get_property(mHandle, name.toUtf8().constData(), MPV_FORMAT_INT64, &value) < 0)
        return fallback;
    return qint64(value);
}

double MpvPlayer::doubleProperty(const QString &name, double fallback) const
{
    double value = 0;
    if (!mInitialized ||
        mLib->get_property(mHandle, name.toUtf8().constData(), MPV_FORMAT_DOUBLE, &value) < 0)
        return fallback;
    return value;
}

bool MpvPlayer::hasVideo() const
{
    const qint64 count = intProperty(QStringLiteral("track-list/count"));
    for (qint64 i = 0; i < count; ++i) {
        const QString prefix = QStringLiteral("track-list/%1/").arg(i);
        if (property(prefix + QStringLiteral("type")) == QLatin1String("video") &&
            property(prefix + QStringLiteral("albumart")) != QLatin1String("yes"))
            return true;
    }
    return false;
}

void MpvPlayer::checkAudioOutput()
{
    // mpv fell back to its null output: said once per player, not at every file.
    if (mSilenced || mAudioOutput == QLatin1String("null") ||
        property(QStringLiteral("current-ao")) != QLatin1String("null"))
        return;
    mSilenced = true;
    qWarning().noquote() << "mpv: no audio output could start, playing without sound";
}

void MpvPlayer::handleEvents()
{
    while (mHandle) {
        mpv_event *event = mLib->wait_event(mHandle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(event);
    }
}

void MpvPlayer::handleEvent(const mpv_event *event)
{
    switch (event->event_id) {
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event->data);
        if (mPendingLoads > 0)
            --mPendingLoads;
        mCurrentEntry = start->playlist_entry_id;
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        mFileLoaded = true;
        mAwaitingFirstFrame = true;
        applyRotation();
        Q_EMIT started();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // Also after every seek; only the first one of a file is its first picture.
        if (mAwaitingFirstFrame) {
            mAwaitingFirstFrame = false;
            checkAudioOutput();
            Q_EMIT firstFrameShown();
            const double seconds = std::exchange(mQueuedSeek, 0);
            const bool exact = std::exchange(mQueuedSeekExact, false);
            if (std::exchange(mSeekQueued, false)) {
                if (seconds == 0) {
                    // Seeks that cancelled out have landed where the file starts.
                    Q_EMIT seekLanded();
                } else {
                    seekBy(seconds, exact);
                }
                break;
            }
        }
        if (mSeekPending) {
            mSeekPending = false;
            Q_EMIT seekLanded();
        }
        break;
    case MPV_EVENT_AUDIO_RECONFIG:
        checkAudioOutput();
        break;
    case MPV_EVENT_HOOK: {
        mHeldHook = static_cast<const mpv_event_hook *>(event->data)->id;
        mHookHeld = true;
        Q_EMIT preloaded();
        break;
    }
    case MPV_EVENT_SHUTDOWN:
        // mpv itself ended (it was told to quit): whatever played is over.
        if (mPlaying) {
            mPlaying = false;
            mFileLoaded = false;
            Q_EMIT stopped();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event->data);
        // A short file may end before its audio output was looked at.
        checkAudioOutput();
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            qWarning().noquote() << "mpv: playback failed:" << mLib->error_string(end->error);
            Q_EMIT errorOccurred(end->error, QString::fromUtf8(mLib->error_string(end->error)));
        }
        // The end of a file that a newer play() replaced is no stop.
        if (end->playlist_entry_id != mCurrentEntry || mPendingLoads > 0)
            break;
        mPlaying = false;
        mFileLoaded = false;
        if (end->reason == MPV_END_FILE_REASON_EOF)
            Q_EMIT endOfFile();
        Q_EMIT stopped();
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *change = static_cast<const mpv_event_property *>(event->data);
        if (!change->data)
            break;
        if (change->format == MPV_FORMAT_DOUBLE) {
            const qint64 ms = qint64(*static_cast<double *>(change->data) * 1000.0);
            if (event->reply_userdata == TimePos) {
                mPosition = ms;
                Q_EMIT positionChanged(ms);
            } else if (event->reply_userdata == Duration) {
                mDuration = ms;
                Q_EMIT durationChanged(ms);
            } else if (event->reply_userdata == Volume) {
                Q_EMIT volumeChanged(qRound(*static_cast<double *>(change->data)));
            }
        } else if (change->format == MPV_FORMAT_FLAG && event->reply_userdata == Pause) {
            mPaused = *static_cast<int *>(change->data) != 0;
            Q_EMIT pausedChanged(mPaused);
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event->data);
        qWarning().noquote().nospace()
            << "mpv: [" << message->prefix << "] " << QString::fromUtf8(message->text).trimmed();
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::shutdown()
{
    if (!mHandle)
        return;
    mLib->set_wakeup_callback(mHandle, nullptr, nullptr);
    mLib->terminate_destroy(mHandle);
    mHandle = nullptr;
    mInitialized = false;
    mPlaying = false;
    mFileLoaded = false;
}
