#include "rewards/animatedimagewidget.h"

#include "foundation/scale.h"

#include <QColor>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

AnimatedImageWidget::AnimatedImageWidget(QWidget *parent) : QWidget(parent)
{
    mBackgroundLayer = new QWidget(this);
    mBackgroundLayer->setObjectName(QStringLiteral("backgroundLayer"));
    // Created second so that it lies above the background.
    mContentLayer = new QWidget(this);
    mContentLayer->setObjectName(QStringLiteral("contentLayer"));

    mAnimation = new QPropertyAnimation(this, "yOffset", this);
    mAnimation->setObjectName(QStringLiteral("offsetAnimation"));
    mAnimation->setDuration(2000);
    mAnimation->setStartValue(0);
    mAnimation->setEndValue(scaledInt(7));
    mAnimation->setEasingCurve(QEasingCurve::InOutSine);
    mAnimation->setDirection(QAbstractAnimation::Forward);
    connect(mAnimation, &QPropertyAnimation::finished, this, &AnimatedImageWidget::revertDirection);

    mDelayTimer = new QTimer(this);
    mDelayTimer->setObjectName(QStringLiteral("delayTimer"));
    mDelayTimer->setSingleShot(true);
    connect(mDelayTimer, &QTimer::timeout, mAnimation, [this] { mAnimation->start(); });
}

void AnimatedImageWidget::setBackgroundColor(const QColor &color)
{
    mBackgroundLayer->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

void AnimatedImageWidget::setBackgroundImage(const QString &path)
{
    mBackgroundLayer->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(path));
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
    mAnimation->stop();
    mDelayTimer->stop();
    mDelayTimer->start(int(QRandomGenerator::global()->generate() % 3000));
}

void AnimatedImageWidget::stopAnimation()
{
    mAnimation->stop();
    mDelayTimer->stop();
}

void AnimatedImageWidget::setYOffset(int offset)
{
    mYOffset = offset;
    mContentLayer->move(mContentLayer->x(), mYOffset);
}

void AnimatedImageWidget::revertDirection()
{
    mAnimation->setDirection(mAnimation->direction() == QAbstractAnimation::Forward
                                 ? QAbstractAnimation::Backward
                                 : QAbstractAnimation::Forward);
    mAnimation->start();
}

void AnimatedImageWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    mBackgroundLayer->resize(event->size());
    mContentLayer->resize(event->size());
}
