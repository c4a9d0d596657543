/*
 * Stacks two layers of equal size in a fixed-size card: a panel that lays out picture and name,
 * and a frame drawn over it. The constructor builds the layers, and setData then supplies the
 * frame's look, the colours, the picture and the name. The style chosen at construction decides
 * margin, frame and picture size together, so these values have to stay matched.
 */
#include "rewards/petadoptitem.h"

#include "foundation/scale.h"
#include "rewards/petpicture.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>

PetAdoptItem::PetAdoptItem(bool finishedStyle, QWidget *parent)
    : IWidget(parent), mFinishedStyle(finishedStyle)
{
    setFixedSize(scaledInt(200), scaledInt(250));

    mPanel = new QWidget(this);
    mPanel->setObjectName(QStringLiteral("adoptItemPanel"));
    mPanel->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *layout = new QVBoxLayout(mPanel);
    layout->setSpacing(0);
    // The golden frame picture is broad; the plain border is 2 pixels on any screen.
    const int margin = mFinishedStyle ? scaledInt(14) : 2;
    // Keeps the picture inside the frame. At a scale of 1 the plain card leaves 200 - 4 = 196
    // across, exactly its picture's side; the finished one leaves 200 - 28 = 172 for a picture of
    // 160.
    layout->setContentsMargins(margin, margin, margin, margin);

    // Created without a parent; adding it to the layout makes the panel its owner.
    mImageLabel = new QLabel;
    mImageLabel->setObjectName(QStringLiteral("adoptItemImage"));
    mImageLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(mImageLabel, 1);

    mNameLabel = new QLabel;
    mNameLabel->setObjectName(QStringLiteral("adoptItemName"));
    mNameLabel->setStyleSheet(
        QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: black; }").arg(scaledFontPixelSize(24)));
    mNameLabel->setAlignment(Qt::AlignCenter);
    mNameLabel->setFixedHeight(scaledInt(48));
    layout->addWidget(mNameLabel, 0);

    // Made after the panel so that it paints over it.
    mFrameWidget = new QWidget(this);
    mFrameWidget->setObjectName(QStringLiteral("adoptItemFrame"));
    mFrameWidget->setStyleSheet(QStringLiteral("background: transparent;"));
    mFrameWidget->setAttribute(Qt::WA_TransparentForMouseEvents);

    // No layout manages the two layers, so they are sized by hand here and again on each resize.
    mPanel->resize(size());
    mFrameWidget->resize(size());
}

void PetAdoptItem::setData(const QString &imagePath, const QString &name, const QString &backgroundColor,
                           const QString &borderColor)
{
    if (mFinishedStyle) {
        mFrameWidget->setStyleSheet(QStringLiteral(
            "border-image: url(:/pet/images/pet_finished_frame.png); background-color: transparent;"));
    } else {
        mFrameWidget->setStyleSheet(
            QStringLiteral("border: 2px solid %1; border-radius: %2px;background-color: "
                           "transparent;")
                .arg(borderColor)
                .arg(scaledInt(25)));
    }
    // Only the top corners are rounded, because the name sits directly below the picture.
    mImageLabel->setStyleSheet(
        QStringLiteral("background-color: %1; border-top-left-radius: %2px; border-top-right-radius: %2px;")
            .arg(backgroundColor)
            .arg(scaledInt(25)));
    const int side = scaledInt(mFinishedStyle ? 160 : 196);
    // The handle of the previous read goes in and the new one replaces it, so setData can be
    // called again on the same card.
    mPictureRead = showPetPicture(mImageLabel, imagePath, side, mPictureRead);
    // Plain text keeps a name that contains tags from being read as markup.
    mNameLabel->setTextFormat(Qt::PlainText);
    mNameLabel->setText(name);
}

void PetAdoptItem::resizeEvent(QResizeEvent *event)
{
    mPanel->resize(event->size());
    mFrameWidget->resize(event->size());
    IWidget::resizeEvent(event);
}
