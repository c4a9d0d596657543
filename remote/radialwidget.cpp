/*
 * Keeps one colour and paints it as a gradient over the widget.
 */
#include "remote/radialwidget.h"

#include <QPainter>
#include <QRadialGradient>

RadialWidget::RadialWidget(QWidget *parent) : QWidget(parent) {}

void RadialWidget::setColor(const QColor &color)
{
    mColor = color;
    update();
}

void RadialWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2, height() / 2);
    // Half the width is the radius: at 40 wide the colour is gone at 20, whatever the height.
    QRadialGradient gradient(centre, width() / 2, centre);
    gradient.setColorAt(0, mColor);
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), gradient);
}
