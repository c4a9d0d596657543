#include "rewards/animatedimagewidget.h"

#include "foundation/scale.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The one frame timer of every bobbing picture. It lives under the application object, so that
// it goes with it, and runs only while some picture bobs.
class AnimatedImageClock : public QObject
{
public:
    static AnimatedImageClock *instance()
    {
        static QPointer<AnimatedImageClock> clock;
        if (!clock)
            clock = new AnimatedImageClock(QCoreApplication::instance());
        return clock;
    }

    qint64 now() const { return mSince.elapsed(); }

    void add(AnimatedImageWidget *widget)
    {
        if (!mWidgets.contains(widget))
            mWidgets.append(widget);
        if (!mTimer.isActive())
            mTimer.start();
    }

    void remove(AnimatedImageWidget *widget)
    {
        mWidgets.removeOne(widget);
        if (mWidgets.isEmpty())
            mTimer.stop();
    }

private:
    explicit AnimatedImageClock(QObject *parent) : QObject(parent)
    {
        mSince.start();
        mTimer.setInterval(AnimatedImageWidget::kFrameMs);
        mTimer.setTimerType(Qt::PreciseTimer);
        connect(&mTimer, &QTimer::timeout, this, &AnimatedImageClock::tick);
    }

    void tick()
    {
        const qint64 time = now();
        // A copy: a picture may stop or be deleted by what its move sets off.
        const QList<QPointer<AnimatedImageWidget>> widgets(mWidgets.cbegin(), mWidgets.cend());
        for (const QPointer<AnimatedImageWidget> &widget : widgets) {
            if (widget && widget->mRunning)
                widget->step(time);
        }
    }

    QTimer mTimer;
    QElapsedTimer mSince;
    QList<AnimatedImageWidget *> mWidgets;
};

namespace {

// The eased position (0..1) at a point (0..1) of a run: slow at both ends.
double bobEase(double progress)
{
    return (1.0 - std::cos(M_PI * progress)) / 2.0;
}

// The point of a run at which the eased position is first reached.
double bobEaseInverse(double position)
{
    return std::acos(1.0 - 2.0 * std::clamp(position, 0.0, 1.0)) / M_PI;
}

} // namespace

AnimatedImageWidget::AnimatedImageWidget(QWidget *parent) : QWidget(parent)
{
    mBackgroundLayer = new QWidget(this);
    mBackgroundLayer->setObjectName(QStringLiteral("backgroundLayer"));
    // Created second so that it lies above the background.
    mContentLayer = new QWidget(this);
    mContentLayer->setObjectName(QStringLiteral("contentLayer"));

    mDelayTimer = new QTimer(this);
    mDelayTimer->setObjectName(QStringLiteral("delayTimer"));
    mDelayTimer->setSingleShot(true);
    connect(mDelayTimer, &QTimer::timeout, this, &AnimatedImageWidget::begin);
}

AnimatedImageWidget::~AnimatedImageWidget()
{
    stopAnimation();
}

void AnimatedImageWidget::setBackgroundColor(const QColor &color)
{
    mBackgroundLayer->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

void AnimatedImageWidget::setBackgroundImage(const QString &path)
{
    mBackgroundLayer->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(path)); // own picture: the card's own ":/" backgrounds
}

void AnimatedImageWidget::setContentWidget(QWidget *content)
{
    if (!mContentLayout) {
        mContentLayout = new QVBoxLayout(mContentLayer);
        mContentLayout->setContentsMargins(0, 0, 0, scaledInt(10));
    } else {
        while (QLayoutItem *item = mContentLayout->takeAt(0)) {
            if (QWidget *old = item->widget()) {
                old->close();
                delete old;
            }
            delete item;
        }
    }
    if (content)
        mContentLayout->addWidget(content, 1);
    mContentLayer->move(mContentLayer->x(), mYOffset);
}

QWidget *AnimatedImageWidget::contentWidget() const
{
    if (!mContentLayout || mContentLayout->count() == 0)
        return nullptr;
    return mContentLayout->itemAt(0)->widget();
}

void AnimatedImageWidget::startAnimation()
{
    stopAnimation();
    mDelayTimer->start(int(QRandomGenerator::global()->generate() % 3000));
}

void AnimatedImageWidget::resumeAnimation()
{
    if (!isAnimating())
        begin();
}

void AnimatedImageWidget::stopAnimation()
{
    mDelayTimer->stop();
    if (mRunning) {
        mRunning = false;
        AnimatedImageClock::instance()->remove(this);
    }
}

bool AnimatedImageWidget::isAnimating() const
{
    return mRunning || mDelayTimer->isActive();
}

int AnimatedImageWidget::amplitude() const
{
    return scaledInt(7);
}

void AnimatedImageWidget::begin()
{
    mDelayTimer->stop();
    AnimatedImageClock *clock = AnimatedImageClock::instance();
    // Placed so that the run passes through the present offset now: a picture that stopped half
    // way goes on from there instead of jumping.
    const int depth = amplitude();
    const double position = depth > 0 ? double(mYOffset) / depth : 0.0;
    const double point = bobEaseInverse(position);
    mRunStart = clock->now() - qint64(kRunMs * (mDownward ? point : 1.0 - point));
    mRunning = true;
    clock->add(this);
}

void AnimatedImageWidget::step(qint64 now)
{
    const qint64 elapsed = now - mRunStart;
    const int depth = amplitude();
    if (elapsed >= kRunMs) {
        // The end of a run is always shown, whatever the frame timing; the way back starts now.
        setYOffset(mDownward ? depth : 0);
        mDownward = !mDownward;
        mRunStart = now;
        return;
    }
    double point = double(std::max<qint64>(elapsed, 0)) / kRunMs;
    if (!mDownward)
        point = 1.0 - point;
    setYOffset(int(depth * bobEase(point)));
}

void AnimatedImageWidget::setYOffset(int offset)
{
    // A move, even to the same place, makes the widget system recount what covers what; only a
    // real change is worth that.
    if (offset == mYOffset && mContentLayer->y() == offset)
        return;
    mYOffset = offset;
    mContentLayer->move(mContentLayer->x(), mYOffset);
    Q_EMIT yOffsetChanged(offset);
}

void AnimatedImageWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    mBackgroundLayer->resize(event->size());
    mContentLayer->resize(event->size());
}
