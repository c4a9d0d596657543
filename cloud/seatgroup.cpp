/*
 * Draws a team's block as a frame with a name strip, an optional score and check box, and then its
 * desks. The painter is moved to the block's corner first, so that the desks can draw in
 * coordinates relative to the block, and is restored at the end.
 */
#include "cloud/seatgroup.h"

#include "foundation/scale.h"

#include <QPainter>
#include <QPixmap>

SeatGroup::~SeatGroup()
{
    // Each desk's destructor deletes its student in turn.
    qDeleteAll(desks);
}

void SeatGroup::paint(QPainter *painter) const
{
    painter->save();
    painter->translate(x + dragOffsetX, y + dragOffsetY);
    const QColor green(QStringLiteral("#00BA7C"));
    painter->setPen(QPen(green, 2));
    painter->setFont(QFont(QStringLiteral("Microsoft Yahei"), scaledFontPointSize(20)));
    painter->setBrush(pressed ? QBrush(QColor(0, 255, 0)) : QBrush(Qt::NoBrush));

    const int radius = scaledInt(10);
    const int strip = scaledInt(50);
    painter->drawRoundedRect(QRect(0, 0, width, height), radius, radius);
    painter->drawLine(0, height - strip, width, height - strip);

    QRect nameRect;
    // Besides drawing, this call fills nameRect with the bounds of the drawn name; the check box
    // is placed from it, so the name must come first.
    painter->drawText(QRect(0, height - strip, width, strip), Qt::AlignCenter, name, &nameRect);

    if (showScore) {
        QPen pen = painter->pen();
        pen.setColor(QColor(QStringLiteral("#333333")));
        painter->setPen(pen);
        painter->drawText(QRect(width / 2, height - strip, width / 2, strip),
                          Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1'").arg(score));
    }
    if (checkable) {
        const int side = scaledInt(44);
        // The box ends 5 units left of the name, and 22, half its side, centres it on the name's
        // height.
        const QRect box(nameRect.left() - side - scaledInt(5),
                        nameRect.top() + nameRect.height() / 2 - scaledInt(22), side, side);
        painter->drawPixmap(box, QPixmap(checked ? QStringLiteral(":/timages/ic_checked.png")
                                                 : QStringLiteral(":/timages/ic_unchecked.png")));
    }
    for (const SeatDesk *desk : desks)
        desk->paint(painter);
    painter->restore();
}
