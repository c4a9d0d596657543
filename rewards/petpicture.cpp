/*
 * Replaces a label's picture: it flags the previous read as cancelled, clears the label and starts
 * a new read whose result fills it. The caller has to keep the returned flag and pass it as
 * `previous` next time, or the older read could still set its picture.
 */
#include "rewards/petpicture.h"

#include <QLabel>
#include <QPixmap>

ScaledImage::CancelFlag showPetPicture(QLabel *label, const QString &path, int side,
                                       const ScaledImage::CancelFlag &previous)
{
    if (previous)
        previous->store(true);
    label->clear();
    if (path.isEmpty())
        return nullptr;
    const qreal ratio = label->devicePixelRatioF();
    const QSize box = QSize(side, side) * ratio;
    return ScaledImage::readLater(path, box, label, [label, ratio, box](const ScaledImage::Result &read) {
                                      if (read.status != ScaledImage::Status::Ok)
                                          return;
                                      // A small picture fills the square as well.
                                      QPixmap picture = QPixmap::fromImage(
                                          read.image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                                      // At ratio 1.5 a side of 100 is read as 150 device pixels;
                                      // with the ratio set, they are drawn as 100 logical ones
                                      // again.
                                      picture.setDevicePixelRatio(ratio);
                                      label->setPixmap(picture);
                                  });
}
