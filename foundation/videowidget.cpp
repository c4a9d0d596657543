#include "foundation/videowidget.h"

#include "common/mpvplayer.h"
#include "common/rotationprobe.h"
#include "foundation/appdir.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>

VideoWidget::VideoWidget(QWidget *parent) : QWidget(parent), mProbeTimeoutMs(RotationProbe::kDefaultTimeoutMs)
{
}

VideoWidget::~VideoWidget()
{
    qInfo() << "~VideoWidget begin";
    delete mProbe; // kills a probe still running
    mProbe = nullptr;
    if (mPlayer) {
        qInfo() << "~VideoWidget stop";
        mPlayer->stop();
        // mpv lets go of the render window only when it has shut down.
        mPlayer->shutdown();
        qInfo() << "~VideoWidget delete render";
        delete mRender;
        mRender = nullptr;
        qInfo() << "~VideoWidget delete player";
        mPlayer->deleteLater();
        mPlayer = nullptr;
        qInfo() << "~VideoWidget delete finished";
    }
    qInfo() << "~VideoWidget end";
}

QString VideoWidget::engineMissingText()
{
    return QStringLiteral("无法播放视频：本机缺少视频播放组件（libmpv）");
}

void VideoWidget::createPlayer()
{
    mPlayer = new MpvPlayer;
    // The videos shown here come from the platform: each plays as itself and leads nowhere else.
    mPlayer->confineToLocalFiles();
    connect(mPlayer, &MpvPlayer::stopped, this, &VideoWidget::stopped);
    mRender = new QWidget;
    mRender->setStyleSheet(QStringLiteral("background-color: black;"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(mRender);
    if (!mPlayer->isValid()) {
        // The teacher sees why nothing plays; the log has the loader's reason.
        auto *renderLayout = new QHBoxLayout(mRender);
        mMessage = new QLabel(engineMissingText(), mRender);
        mMessage->setObjectName(QStringLiteral("videoEngineMessage"));
        mMessage->setAlignment(Qt::AlignCenter);
        mMessage->setWordWrap(true);
        mMessage->setStyleSheet(QStringLiteral("color: white;"));
        renderLayout->addWidget(mMessage);
        return;
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // mpv draws into this child's own X window.
        mRender->setAttribute(Qt::WA_DontCreateNativeAncestors);
        mRender->setAttribute(Qt::WA_NativeWindow);
        mPlayer->setWindowId(quint64(mRender->winId()));
    }
}

void VideoWidget::play(const QString &file)
{
    if (!mPlayer)
        createPlayer();
    if (!mPlayer->isValid()) {
        qWarning().noquote() << QStringLiteral("cannot play ") + file + QStringLiteral(": ") +
                                    mPlayer->errorString();
        // Tells listeners of the player's errors, as a failed start would.
        mPlayer->play(file);
        return;
    }

    // A probe of an earlier file must not turn this one.
    delete mProbe;
    mProbe = new RotationProbe(this);
    mProbe->setProgram(RotationProbe::findProgram(AppDir::path()));
    mProbe->setTimeout(mProbeTimeoutMs);
    connect(mProbe, &RotationProbe::finished, this, [this](bool ok, int orientation) {
        if (ok) {
            qInfo().noquote().nospace() << "orientation: " << orientation;
            mPlayer->setRotation(orientation);
        }
        Q_EMIT rotationProbed(ok, orientation);
    });
    mPlayer->play(file);
    mProbe->start(file);
}

bool VideoWidget::isPlaying() const
{
    return mPlayer && mPlayer->isPlaying();
}

void VideoWidget::stop()
{
    if (mPlayer)
        mPlayer->stop();
}
