#include "foundation/mymenu.h"

#include "foundation/compositorshape.h"
#include "platform/windowcontrol.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
// Room around the bubble for the shadow.
constexpr int kMargin = 15;
} // namespace

MyMenu::MyMenu(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setBlurRadius(15);
    setGraphicsEffect(shadow);
}

void MyMenu::setArrowPosition(int x)
{
    mArrowPosition = x;
    update();
}

void MyMenu::setArrowSize(int width, int height)
{
    mArrowWidth = width;
    mArrowHeight = height;
    update();
}

void MyMenu::setArrowDirection(int direction)
{
    mArrowDirection = direction;
    update();
}

void MyMenu::setContentWidget(QWidget *widget)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    if (mArrowDirection == ArrowUp)
        layout->setContentsMargins(0, mArrowHeight, 0, 0);
    else if (mArrowDirection == ArrowDown)
        layout->setContentsMargins(0, 0, 0, mArrowHeight);
    layout->addWidget(widget);
}

void MyMenu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Cut away, the shadow has no room to show; drawn through it, the bubble comes out short of
    // its shape.
    if (QGraphicsEffect *shadow = graphicsEffect())
        shadow->setEnabled(WindowControl::compositorRunning());
    CompositorShape::cutTo(this, CompositorShape::ofPath(bubble()));
}

void MyMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        CompositorShape::cutTo(this, CompositorShape::ofPath(bubble()));
}

QPainterPath MyMenu::bubble() const
{
    const int ax = mArrowPosition;
    const int aw = mArrowWidth;
    const int ah = mArrowHeight;
    const int w = width();
    const int h = height();

    QPolygon arrow;
    QRect body;
    if (mArrowDirection == ArrowUp) {
        arrow << QPoint(ax, ah + kMargin) << QPoint(ax + aw / 2, kMargin) << QPoint(ax + aw, ah + kMargin);
        body = QRect(kMargin, ah + kMargin, w - 2 * kMargin, h - ah - 2 * kMargin);
    } else if (mArrowDirection == ArrowDown) {
        arrow << QPoint(ax, h - ah - kMargin) << QPoint(ax + aw / 2, h - kMargin)
              << QPoint(ax + aw, h - ah - kMargin);
        body = QRect(kMargin, kMargin, w - 2 * kMargin, h - ah - 2 * kMargin);
    } else {
        return QPainterPath();
    }

    QPainterPath bubble;
    bubble.addRoundedRect(body, 5, 5);
    QPainterPath pointer;
    pointer.addPolygon(arrow);
    pointer.closeSubpath();
    return bubble.united(pointer);
}

void MyMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(bubble());
}
