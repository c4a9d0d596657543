/*
 * Draws a pen sample and reports a click when a mouse press is followed by a release; new colours
 * and widths show at the next repaint.
 */
#include "activities/linepreviewbutton.h"

#include <QPainter>

LinePreviewButton::LinePreviewButton(int width, const QColor &color, QWidget *parent)
    : QWidget(parent), mWidth(width), mColor(color)
{
    setCursor(Qt::PointingHandCursor);
}

void LinePreviewButton::setColor(QColor color)
{
    mColor = color;
    update();
}

void LinePreviewButton::setWidth(int width)
{
    mWidth = width;
    update();
}

void LinePreviewButton::mousePressEvent(QMouseEvent *)
{
    mPressed = true;
}

void LinePreviewButton::mouseReleaseEvent(QMouseEvent *)
{
    // A release without a press before it on this widget does not count.
    if (!mPressed)
        return;
    mPressed = false;
    Q_EMIT clicked();
}

void LinePreviewButton::paintEvent(QPaintEvent *)
{
    const int cx = width() / 2;
    const int cy = height() / 2;
    // At a widget width of 90 the line runs from 15 to 75.
    const int half = width() / 3;
    QPainter painter(this);
    painter.setPen(QPen(QBrush(mColor), mWidth));
    painter.drawLine(cx - half, cy, cx + half, cy);
}
