#include "remote/phonewindowplacement.h"

QPoint PhoneWindowPlacement::rightAnchored(const QSize &available, int anchorY, const QSize &window)
{
    return QPoint(available.width() - window.width(), anchorY - window.height());
}

QPoint PhoneWindowPlacement::belowAnchor(const QSize &available, int anchorY, const QSize &window)
{
    return QPoint(available.width() - window.width(), anchorY);
}

QPoint PhoneWindowPlacement::centred(const QSize &available, const QSize &window)
{
    return QPoint((available.width() - window.width()) / 2, (available.height() - window.height()) / 2);
}

QPoint PhoneWindowPlacement::badgeNotice(const QSize &available, const QSize &window)
{
    return QPoint(available.width() - window.width(), kBadgeNoticeY);
}

QList<QRect> PhoneWindowPlacement::fullscreenCells(const QSize &available, int count)
{
    QList<QRect> cells;
    if (count <= 0)
        return cells;
    const int w = available.width() / count;
    for (int k = 0; k < count; ++k)
        cells << QRect(k * w, 0, w, available.height());
    return cells;
}
