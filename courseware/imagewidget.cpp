#include "courseware/imagewidget.h"

#include "foundation/scaledimage.h"

#include <QPainter>

ImageWidget::ImageWidget(QWidget *parent) : QWidget(parent)
{
    // In device pixels on purpose: the viewers that embed it size themselves by the screen.
    setMinimumSize(400, 300);
}

ImageWidget::Placement ImageWidget::placement(const QSize &canvasSize, const QSize &pictureSize, bool autoFit,
                                              float scale, int rotation)
{
    const int w = canvasSize.width();
    const int h = canvasSize.height();
    Placement result;
    result.transform.translate(w / 2, h / 2);
    result.transform.rotate(rotation);
    if (autoFit) {
        if (w >= pictureSize.width() && h >= pictureSize.height()) {
            result.scale = 1.0f;
        } else {
            const double s = qMin(double(w) / pictureSize.width(), double(h) / pictureSize.height());
            result.scale = float(s);
            result.transform.scale(s, s);
        }
    } else {
        result.scale = scale;
        result.transform.scale(scale, scale);
    }
    result.transform.translate(-(pictureSize.width() / 2), -(pictureSize.height() / 2));
    return result;
}

ImageWidget::~ImageWidget()
{
    if (mPending)
        mPending->store(true);
}

void ImageWidget::setPixmap(const QPixmap &pixmap)
{
    ++mLoad;
    if (mPending) {
        mPending->store(true);
        mPending.reset();
    }
    mPixmap = pixmap;
    mMessage.clear();
    update();
}

void ImageWidget::loadFile(const QString &path, std::function<void(bool)> shown)
{
    setPixmap(QPixmap());
    const int load = mLoad;
    mPending = ScaledImage::readForView(path, ScaledImage::screenSizeOf(this), this,
                                        [this, load, shown](const ScaledImage::Result &result) {
                                            if (load != mLoad)
                                                return;
                                            mPending.reset();
                                            const bool ok = result.status == ScaledImage::Status::Ok;
                                            setPixmap(ok ? QPixmap::fromImage(result.image) : QPixmap());
                                            setMessage(ScaledImage::messageFor(result.status));
                                            if (shown)
                                                shown(ok);
                                        });
}

void ImageWidget::setMessage(const QString &text)
{
    mMessage = text;
    update();
}

void ImageWidget::setAutoFit(bool autoFit)
{
    mAutoFit = autoFit;
    update();
}

void ImageWidget::setRotation(int degrees)
{
    mRotation = degrees;
    update();
}

void ImageWidget::setScale(float scale)
{
    mScale = scale;
    mAutoFit = false;
    update();
}

void ImageWidget::paintEvent(QPaintEvent *)
{
    if (mPixmap.isNull()) {
        if (mMessage.isEmpty())
            return;
        QPainter painter(this);
        QFont font = painter.font();
        font.setPixelSize(qMax(16, height() / 20));
        painter.setFont(font);
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, mMessage);
        return;
    }
    const Placement where = placement(size(), mPixmap.size(), mAutoFit, mScale, mRotation);
    if (mAutoFit)
        mScale = where.scale;
    QPainter painter(this);
    painter.setTransform(where.transform);
    painter.drawPixmap(0, 0, mPixmap);
}
