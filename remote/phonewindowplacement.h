#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the hub puts the windows the phone opens. `available` is the size of the desktop's
// available area, counted from its own top left corner at (0, 0); `anchorY` is the top of the
// hidden floating button at the right screen edge.
class PhoneWindowPlacement
{
public:
    // Right edge on the screen's right edge, bottom edge on the button's top edge.
    static QPoint rightAnchored(const QSize &available, int anchorY, const QSize &window);
    // Right edge on the screen's right edge, top edge on the button's top edge.
    static QPoint belowAnchor(const QSize &available, int anchorY, const QSize &window);
    // In the middle of the available area.
    static QPoint centred(const QSize &available, const QSize &window);
    // Right edge on the screen's right edge, 200 pixels from the top.
    static QPoint badgeNotice(const QSize &available, const QSize &window);
    // Full-screen mode: `count` cells of equal width side by side over the whole available
    // height, the first on the left. Nothing for a count of 0 or less.
    static QList<QRect> fullscreenCells(const QSize &available, int count);

    static constexpr int kBadgeNoticeY = 200;
};
