#include "rewards/badgeitem.h"

#include "foundation/scale.h"

#include <QLabel>
#include <QPixmap>

BadgeItem::BadgeItem(const QString &name, QPixmap *picture, QWidget *parent) : IWidget(parent)
{
    setFixedSize(scaledInt(100), scaledInt(120));

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("badgeImage"));
    image->setGeometry(scaledInt(15), 0, scaledInt(70), scaledInt(70));
    // Scaled once with its aspect kept and centred; stretching it to the square would distort a
    // picture that is not square.
    image->setAlignment(Qt::AlignCenter);
    if (picture && !picture->isNull()) {
        image->setPixmap(
            picture->scaled(scaledInt(70), scaledInt(70), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    auto *label = new QLabel(name, this);
    label->setObjectName(QStringLiteral("badgeName"));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(0, scaledInt(70), scaledInt(100), scaledInt(50));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #333333; font-size: %1px; background: transparent;")
                             .arg(scaledFontPixelSize(15)));
}
