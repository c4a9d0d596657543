/*
 * Paints a centred colour square and turns a press followed by a release into clicked(), with
 * mPressed carrying the press from one handler to the other.
 */
#include "activities/colorpreviewbutton.h"

#include <QPainter>

ColorPreviewButton::ColorPreviewButton(const QColor &color, QWidget *parent) : QWidget(parent), mColor(color)
{
    setCursor(Qt::PointingHandCursor);
}

void ColorPreviewButton::setColor(QColor color)
{
    mColor = color;
    update();
}

void ColorPreviewButton::mousePressEvent(QMouseEvent *)
{
    mPressed = true;
}

void ColorPreviewButton::mouseReleaseEvent(QMouseEvent *)
{
    // A release anywhere counts: a finger sliding off the small button still means the tap.
    if (!mPressed)
        return;
    mPressed = false;
    Q_EMIT clicked();
}

void ColorPreviewButton::paintEvent(QPaintEvent *)
{
    // The square takes four fifths of the shorter side: a 50 by 40 widget gives a side of 32,
    // placed at 9, 4.
    const int side = qMin(width(), height()) * 4 / 5;
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    QPainter painter(this);
    painter.save();
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(mColor);
    painter.drawRect(square);
    painter.restore();
}
