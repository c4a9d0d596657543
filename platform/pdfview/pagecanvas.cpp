#include "platform/pdfview/pagecanvas.h"

#include <QPaintEvent>
#include <QPainter>

PageCanvas::PageCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page_canvas"));
    // Every pixel is the page's own: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void PageCanvas::setImage(const QImage &image)
{
    mImage = image;
    if (mImage.isNull()) {
        hide();
        return;
    }
    const qreal dpr = mImage.devicePixelRatio() > 0 ? mImage.devicePixelRatio() : 1.0;
    setFixedSize(qRound(mImage.width() / dpr), qRound(mImage.height() / dpr));
    show();
    update();
}

void PageCanvas::paintEvent(QPaintEvent *event)
{
    if (mImage.isNull())
        return;
    QPainter painter(this);
    const QRect dirty = event->rect();
    const qreal dpr = mImage.devicePixelRatio() > 0 ? mImage.devicePixelRatio() : 1.0;
    const QRectF source(dirty.x() * dpr, dirty.y() * dpr, dirty.width() * dpr, dirty.height() * dpr);
    painter.drawImage(QRectF(dirty), mImage, source);
}
