/*
 * Draws a dashed grey outline along the widget's inner edge.
 */
#include "roster/studentframe.h"

#include <QPainter>

StudentFrame::StudentFrame(QWidget *parent) : QWidget(parent) {}

void StudentFrame::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // The outline reaches one pixel past the given size, so the unshrunk rectangle would lose its
    // right and bottom sides.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
