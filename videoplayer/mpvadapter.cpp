#include "videoplayer/mpvadapter.h"

#include <QByteArray>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <mpv/client.h>

namespace {

enum MpvPropertyId : uint64_t { TimePos = 1, Duration, Pause };

int normalisedDegrees(int degrees)
{
    return ((degrees % 360) + 360) % 360;
}

bool hasNativeWindows()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

MpvAdapter::MpvAdapter(QObject *parent) : QObject(parent) {}

MpvAdapter::~MpvAdapter()
{
    shutdown();
}

QString MpvAdapter::videoOutputFor(const QString &rendererName)
{
    // mpv's own probing passes over GL drawn in software and would end in an output that draws
    // a window of its own, outside the wall: the default names the GPU output and the plain X11
    // one behind it. A named output that the system lacks falls back to that default.
    const QString fallback = QStringLiteral("gpu,x11");
    const QString name = rendererName.toLower();
    if (name == QLatin1String("x11"))
        return QStringLiteral("x11,gpu");
    if (name == QLatin1String("xv"))
        return QStringLiteral("xv,") + fallback;
    // "gl" and "opengl" are the GPU output; "d2d", "gdi" and every other name the default.
    return fallback;
}

QWidget *MpvAdapter::createRenderer(const QString &rendererName, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
    widget->setAttribute(Qt::WA_DeleteOnClose);
    widget->setMouseTracking(true);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget->setPalette(palette);
    if (hasNativeWindows()) {
        // mpv draws into this widget's own X window.
        widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
        widget->setAttribute(Qt::WA_NativeWindow);
        mVideoOutput = videoOutputFor(rendererName);
    } else {
        mVideoOutput = QStringLiteral("null");
    }
    mRenderer = widget;
    return widget;
}

void MpvAdapter::setOrientation(int degrees)
{
    mOrientation = normalisedDegrees(degrees);
    if (mFileLoaded)
        applyOrientation();
}

bool MpvAdapter::ensureInitialized()
{
    if (mInitialized)
        return true;
    if (mFailed)
        return false;
    // mpv refuses to start under a locale whose decimal separator is not a point, and the
    // application object has set the user's locale by now.
    std::setlocale(LC_NUMERIC, "C");
    mHandle = mpv_create();
    if (!mHandle) {
        qWarning() << "mpv: could not create a player";
        mFailed = true;
        return false;
    }
    mpv_set_option_string(mHandle, "idle", "yes");
    mpv_set_option_string(mHandle, "keep-open", "no");
    mpv_set_option_string(mHandle, "terminal", "no");
    mpv_set_option_string(mHandle, "osc", "no");
    // The wall owns mouse and keyboard: a click on the video must reach its window.
    mpv_set_option_string(mHandle, "input-default-bindings", "no");
    mpv_set_option_string(mHandle, "input-vo-keyboard", "no");
    mpv_set_option_string(mHandle, "input-cursor", "no");
    mpv_set_option_string(mHandle, "cursor-autohide", "no");
    if (!mVideoOutput.isEmpty())
        mpv_set_option_string(mHandle, "vo", mVideoOutput.toUtf8().constData());
    if (!hasNativeWindows())
        mpv_set_option_string(mHandle, "ao", "null");
    if (hasNativeWindows() && mRenderer) {
        int64_t wid = int64_t(mRenderer->winId());
        mpv_set_option(mHandle, "wid", MPV_FORMAT_INT64, &wid);
    }
    const int status = mpv_initialize(mHandle);
    if (status < 0) {
        qWarning().noquote() << "mpv: could not initialise:" << mpv_error_string(status);
        mpv_terminate_destroy(mHandle);
        mHandle = nullptr;
        mFailed = true;
        return false;
    }
    mInitialized = true;
    mpv_request_log_messages(mHandle, "warn");
    mpv_observe_property(mHandle, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mHandle, Duration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mHandle, Pause, "pause", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(mHandle, &MpvAdapter::onWakeup, this);
    return true;
}

void MpvAdapter::onWakeup(void *context)
{
    // Only hand over to the adapter's thread: mpv must not be called back from here.
    auto *adapter = static_cast<MpvAdapter *>(context);
    QMetaObject::invokeMethod(
        adapter, [adapter] { adapter->handleEvents(); }, Qt::QueuedConnection);
}

void MpvAdapter::play(const QString &file)
{
    if (!ensureInitialized()) {
        // Reported from the event loop, as every other end of playback is.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT error(MPV_ERROR_UNINITIALIZED, QStringLiteral("no player"));
            Q_EMIT stopped();
        });
        return;
    }
    // A new file starts from mpv's own reading until its orientation is applied.
    int64_t none = 0;
    mpv_set_property(mHandle, "video-rotate", MPV_FORMAT_INT64, &none);
    // Absolute, so that mpv reads a local file and never a name that looks like a protocol.
    const QByteArray path = QFileInfo(file).absoluteFilePath().toUtf8();
    const char *argv[] = {"loadfile", path.constData(), "replace", nullptr};
    const int status = mpv_command(mHandle, argv);
    if (status < 0) {
        qWarning().noquote() << "mpv: cannot load" << file << ":" << mpv_error_string(status);
        QTimer::singleShot(0, this, [this, status] {
            Q_EMIT error(status, QString::fromUtf8(mpv_error_string(status)));
            Q_EMIT stopped();
        });
        return;
    }
    ++mPendingLoads;
    mActive = true;
    mFileLoaded = false;
    mPosition = 0;
    mDuration = 0;
}

void MpvAdapter::stop()
{
    if (!mInitialized || !mActive)
        return;
    const char *argv[] = {"stop", nullptr};
    mpv_command(mHandle, argv);
}

QSize MpvAdapter::shownSize() const
{
    if (!mInitialized)
        return QSize();
    int64_t width = 0;
    int64_t height = 0;
    if (mpv_get_property(mHandle, "dwidth", MPV_FORMAT_INT64, &width) < 0 ||
        mpv_get_property(mHandle, "dheight", MPV_FORMAT_INT64, &height) < 0)
        return QSize();
    return QSize(int(width), int(height));
}

QString MpvAdapter::property(const QString &name) const
{
    if (!mInitialized)
        return QString();
    char *value = mpv_get_property_string(mHandle, name.toUtf8().constData());
    const QString result = value ? QString::fromUtf8(value) : QString();
    mpv_free(value);
    return result;
}

void MpvAdapter::applyOrientation()
{
    if (mOrientation < 0 || !mInitialized)
        return;
    int64_t fileRotation = 0;
    if (mpv_get_property(mHandle, "current-tracks/video/demux-rotation", MPV_FORMAT_INT64, &fileRotation) < 0)
        fileRotation = 0;
    // mpv adds video-rotate to the rotation it has read from the file itself.
    int64_t extra = normalisedDegrees(mOrientation - int(fileRotation));
    qInfo().nospace() << "video-rotate: " << extra << " (turn " << mOrientation << ", file " << fileRotation
                      << ")";
    mpv_set_property(mHandle, "video-rotate", MPV_FORMAT_INT64, &extra);
}

void MpvAdapter::setState(State state)
{
    if (mState == state)
        return;
    mState = state;
    Q_EMIT stateChanged(state);
}

void MpvAdapter::handleEvents()
{
    while (mHandle) {
        mpv_event *event = mpv_wait_event(mHandle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(event);
    }
}

void MpvAdapter::handleEvent(const mpv_event *event)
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
        applyOrientation();
        setState(PlayingState);
        Q_EMIT started();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event->data);
        // The end of a file that a newer play() replaced is no stop.
        if (end->playlist_entry_id != mCurrentEntry || mPendingLoads > 0)
            break;
        mActive = false;
        mFileLoaded = false;
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            qWarning().noquote() << "mpv: playback failed:" << mpv_error_string(end->error);
            Q_EMIT error(end->error, QString::fromUtf8(mpv_error_string(end->error)));
        }
        setState(StoppedState);
        Q_EMIT stopped();
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *change = static_cast<const mpv_event_property *>(event->data);
        if (change->format == MPV_FORMAT_DOUBLE) {
            const qint64 ms = qint64(*static_cast<double *>(change->data) * 1000.0);
            if (event->reply_userdata == TimePos) {
                mPosition = ms;
                Q_EMIT positionChanged(ms);
            } else if (event->reply_userdata == Duration) {
                mDuration = ms;
                Q_EMIT durationChanged(ms);
            }
        } else if (change->format == MPV_FORMAT_FLAG && event->reply_userdata == Pause) {
            const bool isPaused = *static_cast<int *>(change->data) != 0;
            if (mFileLoaded)
                setState(isPaused ? PausedState : PlayingState);
            Q_EMIT paused(isPaused);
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

void MpvAdapter::shutdown()
{
    if (!mHandle)
        return;
    mpv_set_wakeup_callback(mHandle, nullptr, nullptr);
    mpv_terminate_destroy(mHandle);
    mHandle = nullptr;
    mInitialized = false;
    mFailed = true; // a player that was shut down stays down
    mActive = false;
    mFileLoaded = false;
    mState = StoppedState;
}
