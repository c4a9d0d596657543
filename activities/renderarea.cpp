/*
 * Draws a gauge from a single fraction: setProgress stores it and asks for a repaint, and
 * paintEvent turns it into angles through arcsFor, then paints the grey remainder and the coloured
 * arc around the widget's centre.
 */
#include "activities/renderarea.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPen>

RenderArea::RenderArea(QWidget *parent) : QWidget(parent) {}

RenderArea::Arcs RenderArea::arcsFor(double progress)
{
    double p = progress * 100.0;
    // Zero is drawn as 1 percent, a span of int(-2.2 * 16) = -35. For 0.25, a is -55: the colour
    // runs from 200 down to 145 degrees and the track takes the other 165.
    if (p == 0.0)
        p = 1.0;
    const double a = p / 100.0 * -220.0;
    Arcs arcs;
    arcs.trackStart = int((200.0 + a) * 16.0);
    arcs.trackSpan = int((-220.0 - a) * 16.0);
    arcs.arcStart = 200 * 16;
    arcs.arcSpan = int(a * 16.0);
    return arcs;
}

void RenderArea::setProgress(double value)
{
    progress = value;
    update();
}

void RenderArea::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.translate(width() / 2, height() / 2);
    const int r = qMin(width(), height()) / 2;
    const QRect rect(15 - r, 15 - r, 2 * r - 30, 2 * r - 30);
    painter.setBrush(Qt::NoBrush);
    const Arcs arcs = arcsFor(progress);

    QPen track(QColor(Qt::gray), 15, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(track);
    painter.drawArc(rect, arcs.trackStart, arcs.trackSpan);

    QConicalGradient gradient(0, 0, 360);
    // The first and last stops share one red, so no seam shows at three o'clock, which a full arc
    // crosses.
    gradient.setColorAt(0.0, QColor(251, 0, 0));
    gradient.setColorAt(0.2, QColor(221, 83, 255));
    gradient.setColorAt(0.45, QColor(28, 204, 220));
    gradient.setColorAt(0.6, QColor(39, 156, 35));
    gradient.setColorAt(0.9, QColor(39, 156, 35));
    gradient.setColorAt(1.0, QColor(251, 0, 0));
    QPen coloured(QBrush(gradient), 15, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(coloured);
    painter.drawArc(rect, arcs.arcStart, arcs.arcSpan);
}
