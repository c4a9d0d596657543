#include "shell/panelplacement.h"

#include "foundation/scale.h"
#include "foundation/screenfit.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "shell/tfloatwindow.h"
#include "shell/tstatuswindow.h"

#include <QDebug>
#include <QPropertyAnimation>

namespace {

constexpr int kPanelSlideMs = 300;
// Design pixels between the strip's bottom and the panel's top.
constexpr int kStripGap = 5;

int panelScreenTop()
{
    return ScreenPlacement::usableArea().y();
}

} // namespace

PanelPlacement::PanelPlacement(QWidget &panel, TFloatWindow &handle, Settings &settings)
    : mPanel(panel), mHandle(handle), mSettings(settings)
{
}

int PanelPlacement::rightEdge()
{
    const QRect area = ScreenPlacement::usableArea();
    return area.x() + area.width();
}

int PanelPlacement::bottomEdge()
{
    const QRect area = ScreenPlacement::usableArea();
    return area.y() + area.height();
}

void PanelPlacement::start()
{
    const int w = rightEdge();
    const int defaultY = defaultFloatPosY();
    qInfo().nospace() << "defaultY: " << defaultY;
    mFloatPosY = handleYWithin(mSettings.floatPosY(defaultY));
    qInfo().nospace() << "mFloatPosY: " << mFloatPosY;
    mHandle.move(w - mHandle.width(), mFloatPosY);
    mPanel.move(w, panelTop());
}

void PanelPlacement::setStrip(TStatusWindow *strip)
{
    mStrip = strip;
    const int w = rightEdge();
    mPanel.move(w, panelTop());
    mStrip->move(w, stripTopFor(panelTop()));
}

int PanelPlacement::panelTop() const
{
    const int bottom = bottomEdge();
    int top = mFloatPosY;
    if (top + mPanel.height() > bottom)
        top = bottom - mPanel.height();
    // The strip above the panel stays on the screen too (its avatar and buttons are the way to log
    // in and out): the panel goes no higher than the strip's height below the top. A screen
    // shorter than both shows their top parts rather than pushing either above the screen.
    const int stripRoom = mStrip ? mStrip->height() + scaledInt(kStripGap) : 0;
    return qMax(panelScreenTop() + stripRoom, top);
}

int PanelPlacement::stripTopFor(int top) const
{
    return qMax(panelScreenTop(), top - scaledInt(kStripGap) - (mStrip ? mStrip->height() : 0));
}

int PanelPlacement::defaultFloatPosY() const
{
    return handleYWithin(bottomEdge() - mPanel.height() - mHandle.height());
}

int PanelPlacement::handleYWithin(int y) const
{
    const QRect area = ScreenPlacement::usableArea();
    return ScreenFit::clampY(y, mHandle.height(), area);
}

void PanelPlacement::moveHandleTo(int y)
{
    mFloatPosY = y;
    mSettings.setFloatPosY(y);
    const int w = rightEdge();
    mPanel.move(w, panelTop());
    if (mStrip)
        mStrip->move(w, stripTopFor(panelTop()));
}

void PanelPlacement::takeRememberedPlace()
{
    mFloatPosY = handleYWithin(mSettings.floatPosY(defaultFloatPosY()));
    mHandle.move(mHandle.x(), mFloatPosY);
    mPanel.move(mPanel.x(), panelTop());
    if (mStrip)
        mStrip->move(mStrip->x(), stripTopFor(panelTop()));
}

void PanelPlacement::placeOnScreen()
{
    // Shown or folded away, the panel, its strip and the handle keep to the right edge of the
    // screen's usable area; a handle left below or above it comes back inside.
    const int w = rightEdge();
    // A panel reaching below the screen from the handle's height takes the handle up with it.
    if (mFloatPosY + mPanel.height() > bottomEdge())
        mFloatPosY = qMax(panelScreenTop(), bottomEdge() - mPanel.height());
    mFloatPosY = handleYWithin(mFloatPosY);
    // A slide under way ends where it was going first, its last step (the handle shown) included.
    if (mSlide)
        mSlide->setCurrentTime(mSlide->totalDuration());
    if (mStrip)
        mStrip->endSlide();
    const bool shown = mPanel.isVisible();
    mPanel.move(shown ? w - mPanel.width() : w, panelTop());
    if (mStrip)
        mStrip->move(mStrip->isVisible() && shown ? w - mStrip->width() : w, stripTopFor(panelTop()));
    mHandle.move(w - mHandle.width(), mFloatPosY);
}

void PanelPlacement::slide(int fromX, int toX, std::function<void()> then)
{
    if (mSlide)
        mSlide->stop();
    auto *animation = new QPropertyAnimation(&mPanel, "pos", &mPanel);
    animation->setDuration(kPanelSlideMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(QPoint(fromX, mPanel.y()));
    animation->setEndValue(QPoint(toX, mPanel.y()));
    if (then)
        QObject::connect(animation, &QPropertyAnimation::finished, &mPanel, std::move(then));
    mSlide = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
