#include "rewards/badgeitem.h"

#include "foundation/pixmapcache.h"
#include "foundation/scale.h"

#include <QLabel>
#include <QPixmap>

namespace {

const QString kDefaultBadgePicture = QStringLiteral(":/images/badge_default.png");

// Scaled once into the square: stretching it would distort a picture that is not square.
void showFitted(QLabel *image, const QPixmap *picture)
{
    if (picture && !picture->isNull()) {
        image->setPixmap(
            picture->scaled(scaledInt(70), scaledInt(70), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

} // namespace

BadgeItem::BadgeItem(const QString &name, const QString &picturePath, QWidget *parent) : IWidget(parent)
{
    setFixedSize(scaledInt(100), scaledInt(120));

    addPicture(this, picturePath, 0);
    addName(this, name, QStringLiteral("badgeName"));
}

void BadgeItem::addPicture(QWidget *tile, const QString &picturePath, int top)
{
    auto *image = new QLabel(tile);
    image->setObjectName(QStringLiteral("badgeImage"));
    image->setGeometry(scaledInt(15), top, scaledInt(70), scaledInt(70));
    image->setAlignment(Qt::AlignCenter);
    PixmapCache *cache = PixmapCache::instance();
    showFitted(image, cache->get(picturePath, kDefaultBadgePicture));
    // The badge's own picture once it is decoded, in place of the default shown meanwhile. The
    // label is bound to it: a tile closed before then hears nothing.
    const qint64 shownKey = image->pixmap(Qt::ReturnByValue).cacheKey();
    cache->whenDecoded(picturePath, image, [image, shownKey](const QPixmap &picture) {
        if (image->pixmap(Qt::ReturnByValue).cacheKey() == shownKey)
            showFitted(image, &picture);
    });
}

void BadgeItem::addName(QWidget *tile, const QString &name, const QString &objectName)
{
    auto *label = new QLabel(name, tile);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(0, scaledInt(70), scaledInt(100), scaledInt(50));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #333333; font-size: %1px; background: transparent;")
                             .arg(scaledFontPixelSize(15)));
}
