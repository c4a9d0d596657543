#include "rewards/badgeitem.h"

#include "foundation/scale.h"

#include <QLabel>
#include <QPixmap>

BadgeItem::BadgeItem(const QString &name, QPixmap *picture, QWidget *parent) : IWidget(parent)
{
    setFixedSize(scaledInt(100), scaledInt(120));

    addPicture(this, picture, 0);
    addName(this, name, QStringLiteral("badgeName"));
}

void BadgeItem::addPicture(QWidget *tile, QPixmap *picture, int top)
{
    auto *image = new QLabel(tile);
    image->setObjectName(QStringLiteral("badgeImage"));
    image->setGeometry(scaledInt(15), top, scaledInt(70), scaledInt(70));
    // Stretching it to the square would distort a picture that is not square.
    image->setAlignment(Qt::AlignCenter);
    if (picture && !picture->isNull()) {
        image->setPixmap(
            picture->scaled(scaledInt(70), scaledInt(70), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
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
