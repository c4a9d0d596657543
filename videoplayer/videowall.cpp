#include "videoplayer/videowall.h"

#include "common/rotationprobe.h"
#include "videoplayer/screenscale.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace {

bool wallHasNativeWindows()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

VideoWall::VideoWall(QObject *parent) : QObject(parent), mRendererName(QStringLiteral("qpainter"))
{
    mProbe = new RotationProbe(this);

    // The screen the board shows on, where it is on the desktop: a projector left of the laptop
    // puts the primary screen right of the origin.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int width = screen.width();
    const int height = screen.height();

    mWindow = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Black around the picture and behind the close panel, as on any video screen.
    QPalette palette = mWindow->palette();
    palette.setColor(QPalette::Window, Qt::black);
    mWindow->setPalette(palette);
    mWindow->setAutoFillBackground(true);
    mWindow->setGeometry(screen);
    mWindow->show();
    qInfo("WA_OpaquePaintEvent=%d", mWindow->testAttribute(Qt::WA_OpaquePaintEvent) ? 1 : 0);

    mRendererContainer = new QWidget(mWindow);
    mRendererContainer->setGeometry(0, 0, width, height);
    mRendererContainer->show();

    mClosePanel = new QWidget(mWindow);
    mClosePanel->setObjectName(QStringLiteral("close_panel"));
    mClosePanel->setGeometry(width / 2 - toScreenScale(50), height - toScreenScale(150), toScreenScale(100),
                             toScreenScale(100));
    mClosePanel->setStyleSheet(QStringLiteral("background-color: #80000000;"));
    mClosePanel->hide();

    mCloseButton = new QPushButton(QStringLiteral("X"), mClosePanel);
    mCloseButton->setGeometry(toScreenScale(25), toScreenScale(25), toScreenScale(50), toScreenScale(50));
    mCloseButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; font: %1px Microsoft Yahei;}").arg(toScreenScale(30)));
    connect(mCloseButton, &QPushButton::clicked, this, &VideoWall::onClose);

    mLogo = new QLabel(mWindow);
    mLogo->setGeometry(0, height - toScreenScale(104), toScreenScale(252), toScreenScale(104));
    mLogo->setPixmap(QPixmap(QStringLiteral(":/images/edu_logo.png")));
    mLogo->setScaledContents(true);
    mLogo->show();

    if (wallHasNativeWindows()) {
        // mpv draws into a native window of its own, which covers every widget painted into the
        // wall's window; the panel and the logo get native windows above it to stay in sight.
        mClosePanel->setAttribute(Qt::WA_NativeWindow);
        mLogo->setAttribute(Qt::WA_NativeWindow);
    }

    mWindow->installEventFilter(this);
    mWindow->setMouseTracking(true);
    mRendererContainer->setMouseTracking(true);
}

VideoWall::~VideoWall()
{
    delete mCloseDialog;
    delete mProbe; // kills a probe still running
    mProbe = nullptr;
    releasePlayer();
    delete mWindow;
}

void VideoWall::setRendererName(const QString &name)
{
    mRendererName = name.toLower();
}

void VideoWall::releasePlayer()
{
    if (!mPlayer)
        return;
    mPlayer->stop();
    // mpv lets go of the renderer's window only once it has shut down.
    mPlayer->shutdown();
    if (mRenderer)
        mRenderer->close(); // deletes itself on close
    delete mPlayer;
    mPlayer = nullptr;
}

void VideoWall::initPlayer()
{
    releasePlayer();

    if (!mRendererContainer->layout()) {
        auto *layout = new QVBoxLayout(mRendererContainer);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    mPlayer = new MpvAdapter;
    mRenderer = mPlayer->createRenderer(mRendererName, mRendererContainer);
    qInfo().noquote() << "renderer:" << mRendererName << "mpv vo:" << mPlayer->videoOutput();
    connect(mPlayer, &MpvAdapter::started, this, &VideoWall::changeClockType);
    connect(mPlayer, &MpvAdapter::started, this, &VideoWall::onStarted);
    connect(mPlayer, &MpvAdapter::positionChanged, this, &VideoWall::onPositionChanged);
    connect(mPlayer, &MpvAdapter::stateChanged, this, &VideoWall::onStateChanged);
    connect(mPlayer, &MpvAdapter::durationChanged, this, &VideoWall::onDurationChanged);
    connect(mPlayer, &MpvAdapter::paused, this, &VideoWall::onPaused);
    connect(mPlayer, &MpvAdapter::stopped, this, &VideoWall::onStopped);
    connect(mPlayer, &MpvAdapter::error, this, &VideoWall::onError);
    static_cast<QVBoxLayout *>(mRendererContainer->layout())->addWidget(mRenderer, 1);
    mRenderer->show();
    // The panel and the logo stay above the renderer's native window.
    mClosePanel->raise();
    mLogo->raise();
}

void VideoWall::playFile(const QString &path)
{
    if (!mPlayer)
        return;
    mWindow->setWindowTitle(QFileInfo(path).fileName());
    // Whatever the probe answers, playback starts when it does, at the latest at its limit.
    disconnect(mProbe, &RotationProbe::finished, this, nullptr);
    connect(mProbe, &RotationProbe::finished, this,
            [this, path](bool ok, int orientation) { onProbed(path, ok, orientation); });
    mProbe->start(path);
}

void VideoWall::playNext(const QString &path)
{
    mExitCode = -1;
    delete mCloseDialog;
    mClosePanel->hide();
    mWindow->show();
    mWindow->raise();
    playFile(path);
}

void VideoWall::rest()
{
    delete mCloseDialog;
    disconnect(mProbe, &RotationProbe::finished, this, nullptr);
    if (mPlayer)
        mPlayer->stop();
    mClosePanel->hide();
    mWindow->hide();
}

void VideoWall::onProbed(const QString &path, bool ok, int orientation)
{
    disconnect(mProbe, &RotationProbe::finished, this, nullptr);
    if (mExitCode >= 0 || !mPlayer)
        return; // the viewer has closed the wall meanwhile
    if (ok) {
        qInfo().nospace() << "orientation: " << orientation;
        mPlayer->setOrientation(orientation);
    } else {
        mPlayer->resetOrientation();
    }
    mWallClock.start();
    mPlayer->play(path);
    if (mClockTimerId != 0)
        killTimer(mClockTimerId);
    mClockTimerId = startTimer(2000, Qt::CoarseTimer);
}

void VideoWall::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mClockTimerId) {
        qInfo() << "Not clock id";
        return;
    }
    // mpv keeps its own time; the wall's clock only tells whether playback is under way.
    if (!mWallClock.isValid())
        qInfo() << "clock not running";
}

void VideoWall::changeClockType()
{
    qDebug() << "clock: mpv paces playback itself";
}

bool VideoWall::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mWindow && event->type() == QEvent::MouseButtonRelease && mPlayer)
        mClosePanel->setVisible(!mClosePanel->isVisible());
    // Escape asks as the close button does.
    if (watched == mWindow && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        onClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void VideoWall::onClose()
{
    if (mCloseDialog) {
        mCloseDialog->raise();
        mCloseDialog->activateWindow();
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("请选择"));
    mPlayLaterButton = box->addButton(QStringLiteral("3分钟后播放"), QMessageBox::YesRole);
    mNotAgainButton = box->addButton(QStringLiteral("本次课间不再播放"), QMessageBox::NoRole);
    box->setEscapeButton(mNotAgainButton.data());
    // Modality first: setting it afterwards would bring the default flags back.
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint |
                        Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, &VideoWall::onCloseButtonClicked);
    // The video holds still while the teacher chooses: were it to end meanwhile, the wall would
    // end with it and the choice would be lost. Closed without a choice, it plays on.
    connect(box, &QDialog::finished, this, [this] {
        if (mExitCode < 0 && mPlayer)
            mPlayer->resume();
    });
    mCloseDialog = box;
    if (mPlayer)
        mPlayer->pause();
    // Shown rather than run in a loop of its own.
    box->show();
}

void VideoWall::onCloseButtonClicked(QAbstractButton *buttonClicked)
{
    int code = -1;
    if (buttonClicked && buttonClicked == mPlayLaterButton)
        code = PlayAgainLater;
    else if (buttonClicked && buttonClicked == mNotAgainButton)
        code = NotAgainThisBreak;
    if (code < 0)
        return;
    qInfo().noquote() << "close dialog:" << buttonClicked->text();
    if (mPlayer)
        mPlayer->stop();
    end(code);
}

void VideoWall::onStopped()
{
    mWallClock.invalidate();
    end(Finished);
}

void VideoWall::onError(int code, const QString &message)
{
    qWarning().noquote() << "player error" << code << message;
    end(Finished);
}

void VideoWall::end(int code)
{
    if (mExitCode >= 0)
        return;
    mExitCode = code;
    qInfo() << "exit code:" << code;
    Q_EMIT finished(code);
}

void VideoWall::onPositionChanged(qint64) {}
void VideoWall::onDurationChanged(qint64) {}
void VideoWall::onStateChanged(MpvAdapter::State) {}
void VideoWall::onPaused(bool) {}
void VideoWall::onStarted() {}
