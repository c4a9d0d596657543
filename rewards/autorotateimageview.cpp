/*
 * Each timeout transforms the untouched source pixmap by the whole angle so far, not the picture
 * last shown, so losses from the fast resampling do not add up from step to step.
 */
#include "rewards/autorotateimageview.h"

#include <QTimer>
#include <QTransform>

AutoRotateImageView::AutoRotateImageView(QWidget *parent) : QLabel(parent)
{
    mRotateTimer = new QTimer(this);
    mRotateTimer->setObjectName(QStringLiteral("rotateTimer"));
    mRotateTimer->setInterval(100);
    connect(mRotateTimer, &QTimer::timeout, this, &AutoRotateImageView::onRotate);
}

void AutoRotateImageView::setSourcePixmap(const QPixmap &pixmap)
{
    mSourcePixmap = pixmap;
    // The turned pixmap's size changes with the angle; scaling fits each one to the label.
    setScaledContents(true);
}

void AutoRotateImageView::start()
{
    mRotateTimer->start();
}

void AutoRotateImageView::onRotate()
{
    QTransform transform;
    transform.translate(width() / 2, height() / 2);
    transform.rotate(mAngle);
    transform.translate(-width() / 2, -height() / 2);
    setPixmap(mSourcePixmap.transformed(transform, Qt::FastTransformation));
    mAngle += 5;
}
