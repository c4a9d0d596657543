/*
 * Flies a badge picture across a host widget by animating the geometry of a temporary label. The
 * end of the animation closes the label, and closing deletes it together with the animation it
 * owns. A caller therefore has nothing to clean up, but must not rely on the returned pointer
 * after the landing.
 */
#include "roster/badgeflight.h"

#include "cloud/badge.h"
#include "foundation/datadir.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"

#include <QLabel>
#include <QPropertyAnimation>

QString BadgeFlight::picturePath(const Badge &badge)
{
    return badge.imgUrl.isEmpty() ? QString() : DataDir::instance()->badgePath(badge.imgUrl);
}

QRect BadgeFlight::startRect(const QPoint &from)
{
    const int side = scaledInt(70);
    // Where scaledInt() leaves numbers unchanged, a start at (100, 100) gives a 70 px square with
    // its corner at (65, 65).
    return QRect(from.x() - scaledInt(35), from.y() - scaledInt(35), side, side);
}

QLabel *BadgeFlight::launch(QWidget *host, const QString &picturePath, const QPoint &from, const QRect &end,
                            int durationMs)
{
    auto *flight = new QLabel(host);
    flight->setObjectName(QStringLiteral("badgeFlight"));
    flight->setAttribute(Qt::WA_DeleteOnClose);
    flight->setStyleSheet(QStringLiteral("background-color:transparent"));
    // Makes the picture stretch or shrink with the label as the animation changes its size.
    flight->setScaledContents(true);
    PixmapCache::instance()->showIn(flight, picturePath, QStringLiteral(":/images/badge_default.png"));
    flight->setGeometry(startRect(from));
    flight->show();

    auto *animation = new QPropertyAnimation(flight, "geometry", flight);
    animation->setStartValue(flight->geometry());
    animation->setEndValue(end);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setDuration(durationMs);
    QObject::connect(animation, &QPropertyAnimation::finished, flight, &QWidget::close);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return flight;
}
