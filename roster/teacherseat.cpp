/*
 * Paints a fixed podium picture at whatever size the widget has, working the shape out anew from
 * width() and height() on each repaint.
 */
#include "roster/teacherseat.h"

#include "foundation/scale.h"

#include <QPainter>
#include <QPainterPath>

TeacherSeat::TeacherSeat(QWidget *parent) : QWidget(parent) {}

void TeacherSeat::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two pixels are kept free at the right and bottom for the pen.
    const int w = width() - 4;
    const int h = height() - 4;
    const QColor brown(197, 127, 75);
    painter.setPen(QPen(brown, 2));
    painter.setBrush(brown);
    QPainterPath path;
    // The top edge is drawn in by a tenth of the width on each side: with w at 200 it runs from 20
    // to 180.
    path.moveTo(w / 10, 0);
    path.lineTo(w - w / 10, 0);
    path.lineTo(w, h);
    path.lineTo(0, h);
    path.closeSubpath();
    painter.drawPath(path);

    painter.setFont(QFont(QStringLiteral("Microsoft Yahei"), scaledFontPointSize(30)));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("讲台"));
}
