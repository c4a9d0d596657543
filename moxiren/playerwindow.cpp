/*
 * Stacks two pages in one widget, a black surface for mpv and a panel of labels for sound, and
 * brings one forward once the file is known to have a picture or not. videoWindowId() gives the
 * surface its native window while the widget is still hidden; showVideo() or showAudio() later
 * picks the page and the geometry. setProgress() rewrites the panel's labels whichever page is in
 * front. A close and Esc both end in closeRequested(), and its receiver decides what follows.
 */
#include "moxiren/playerwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

PlayerWindow::PlayerWindow(const QString &fileName, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(fileName);
    // The program keeps this window on its stack, so a close must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setStyleSheet(
        QStringLiteral("PlayerWindow { background: #1E1E1E; }"
                       "QLabel { color: #F0F0F0; font-family: 'Microsoft Yahei'; }"
                       "QLabel#name_label { font-size: 16px; font-weight: bold; }"
                       "QLabel#state_label, QLabel#time_label { font-size: 14px; color: #B8D8C8; }"));
    // A QWidget subclass does not paint its style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);

    mSurface = new QWidget(this);
    mSurface->setObjectName(QStringLiteral("video_surface"));
    mSurface->setAutoFillBackground(true);
    QPalette palette = mSurface->palette();
    palette.setColor(QPalette::Window, Qt::black);
    mSurface->setPalette(palette);

    mAudioPanel = new QWidget(this);
    auto *name = new QLabel(fileName, mAudioPanel);
    name->setObjectName(QStringLiteral("name_label"));
    name->setWordWrap(true);
    name->setTextInteractionFlags(Qt::NoTextInteraction);
    mStateLabel = new QLabel(QStringLiteral("正在打开"), mAudioPanel);
    mStateLabel->setObjectName(QStringLiteral("state_label"));
    mTimeLabel = new QLabel(mAudioPanel);
    mTimeLabel->setObjectName(QStringLiteral("time_label"));
    mTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *status = new QHBoxLayout;
    status->addWidget(mStateLabel);
    status->addStretch();
    status->addWidget(mTimeLabel);
    auto *panelLayout = new QVBoxLayout(mAudioPanel);
    panelLayout->setContentsMargins(20, 16, 20, 16);
    panelLayout->addWidget(name);
    panelLayout->addStretch();
    panelLayout->addLayout(status);

    // showVideo() and showAudio() cast layout() to this type, so the window's own layout must stay
    // a QStackedLayout. The panel, added first, is the current page until one of them is called.
    auto *stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(mAudioPanel);
    stack->addWidget(mSurface);
}

quint64 PlayerWindow::videoWindowId()
{
    // mpv draws into this child's own X window.
    mSurface->setAttribute(Qt::WA_DontCreateNativeAncestors);
    // Comes after the attribute above: otherwise making the surface native would make its
    // ancestors native too.
    mSurface->setAttribute(Qt::WA_NativeWindow);
    return quint64(mSurface->winId());
}

void PlayerWindow::showVideo()
{
    static_cast<QStackedLayout *>(layout())->setCurrentWidget(mSurface);
    // The screen's size at once, not when the X server confirms it: mpv takes the size of the
    // video window when it starts drawing, which is right after this.
    setGeometry(QGuiApplication::primaryScreen()->geometry());
    showFullScreen();
}

void PlayerWindow::showAudio()
{
    static_cast<QStackedLayout *>(layout())->setCurrentWidget(mAudioPanel);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A quarter of the screen's width, held between 360 and 560: 1920 gives 480, 1280 gives 320
    // and so 360.
    const QSize size(qBound(360, screen.width() / 4, 560), 140);
    setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
    show();
}

void PlayerWindow::setProgress(bool paused, double position, double duration)
{
    mStateLabel->setText(paused ? QStringLiteral("已暂停") : QStringLiteral("正在播放"));
    // 65 s of 200 s reads "01:05 / 03:20"; without a known duration it is "01:05" alone.
    mTimeLabel->setText(duration > 0 ? timeText(position) + QStringLiteral(" / ") + timeText(duration)
                                     : timeText(position));
}

QString PlayerWindow::timeText(double seconds)
{
    // Fractions are cut off, and a negative value counts as 0: 3725.9 becomes 3725, that is 1
    // hour, 62 % 60 = 2 minutes and 5 seconds, "1:02:05".
    const int total = seconds > 0 ? int(seconds) : 0;
    const int hours = total / 3600;
    const int minutes = (total / 60) % 60;
    const int secs = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(secs, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
}

void PlayerWindow::closeEvent(QCloseEvent *event)
{
    // The program decides when the window goes: it ends with it.
    event->ignore();
    Q_EMIT closeRequested();
}

void PlayerWindow::keyPressEvent(QKeyEvent *event)
{
    // A full-screen video has no title bar to close it by.
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
