#include "foundation/maskwidget.h"

#include "foundation/keyboarduse.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOption>

MaskWidget::MaskWidget(QWidget *parent) : QWidget(parent)
{
    setStyleSheet(QStringLiteral("background-color: #80000000"));
    mContent = new QWidget(this);
    mContent->setStyleSheet(QStringLiteral("background-color: white;"));
    KeyboardUse::markOverlay(this);
}

void MaskWidget::setOffset(int x, int y)
{
    qInfo().noquote().nospace() << "setOffset mOffsetY: " << mOffsetY;
    mOffsetX = x;
    mOffsetY = y;
}

void MaskWidget::showAnimation()
{
    auto *effect = new QGraphicsOpacityEffect(mContent);
    effect->setOpacity(0.0);
    mContent->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", mContent);
    animation->setDuration(200);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QPropertyAnimation::finished, this, &MaskWidget::onShowAnimationFinished);
    show();
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MaskWidget::onShowAnimationFinished()
{
    // An opacity effect renders the content off-screen; drop it once the fade is over.
    mContent->setGraphicsEffect(nullptr);
}

void MaskWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!mContent->geometry().contains(event->pos()))
        close();
}

void MaskWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void MaskWidget::resizeEvent(QResizeEvent *)
{
    qInfo().noquote().nospace() << "resize mOffsetY: " << mOffsetY;
    mContent->move(mOffsetX + (width() - mContent->width()) / 2,
                   mOffsetY + (height() - mContent->height()) / 2);
}
