/*
 * Plays the award animation in a separate window that is created on the first play() and reused
 * while it exists. play() starts the frames, onFrameChanged() ends the run at the last one, and
 * mHeld decides whether the window hides then or waits for holdUp(false).
 */
#include "roster/rostercelebration.h"

#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "roster/celebrationwidget.h"

namespace {

// The window's side, and the frame at which its animation ends.
constexpr int kSide = 1000;
constexpr int kLastFrame = CelebrationWidget::kFrameCount - 1;

} // namespace

RosterCelebration::RosterCelebration(QObject *parent) : QObject(parent) {}

RosterCelebration::~RosterCelebration()
{
    if (mWidget)
        mWidget->close();
}

CelebrationWidget *RosterCelebration::widget() const
{
    return mWidget;
}

void RosterCelebration::play()
{
    Q_EMIT started();
    // A square no larger than the screen's usable area, in its middle.
    const QRect area = ScreenPlacement::usableArea();
    // With a usable area of 1920 × 1040 and a scaled side of 1000, the window is moved 460 right
    // and 20 down from the area's corner.
    const int side = qMin(scaledInt(kSide), qMin(area.width(), area.height()));
    if (!mWidget) {
        auto *celebration = new CelebrationWidget;
        celebration->setAttribute(Qt::WA_DeleteOnClose);
        celebration->resize(side, side);
        connect(celebration, &CelebrationWidget::frameChanged, this, &RosterCelebration::onFrameChanged);
        mWidget = celebration;
    }
    mWidget->resize(side, side);
    mWidget->move(area.x() + (area.width() - side) / 2, area.y() + (area.height() - side) / 2);
    mHeld = false;
    mWidget->show();
    mWidget->start();
}

void RosterCelebration::onFrameChanged(int frameNumber)
{
    if (frameNumber != kLastFrame || !mWidget)
        return;
    mWidget->stop();
    if (!mHeld)
        mWidget->hide();
    Q_EMIT ended();
}

void RosterCelebration::holdUp(bool hold)
{
    mHeld = hold;
    // While the animation still runs, clearing mHeld is enough: onFrameChanged() hides the window
    // at the last frame.
    if (!hold && mWidget && !mWidget->isRunning())
        mWidget->hide();
}
