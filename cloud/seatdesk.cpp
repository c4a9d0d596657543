/*
 * Draws one desk of a seat chart, either with its student, photo and leader frame or as a numbered
 * desk with an icon. Both ways let the first state flag that is set choose the fill and place the
 * desk at its position plus its drag offset. The painter's font, pen and brush stay changed, so
 * the caller restores them, as SeatGroup::paint does.
 */
#include "cloud/seatdesk.h"

#include "foundation/scale.h"

#include <QPainter>
#include <QPixmap>

SeatDesk::~SeatDesk()
{
    delete student;
}

void SeatDesk::paint(QPainter *painter) const
{
    painter->setFont(QFont(QStringLiteral("Microsoft Yahei"), scaledFontPointSize(photoMode ? 18 : 20)));
    painter->setPen(QColor(179, 210, 202));
    // The order decides: a selected leader's desk gets the selected fill, and only the frame drawn
    // at the end still shows the role.
    if (highlighted)
        painter->setBrush(QColor(QStringLiteral("#0F995C")));
    else if (pressed)
        painter->setBrush(QColor(155, 225, 207));
    else if (selected)
        painter->setBrush(QColor(QStringLiteral("#00BA7C")));
    else if (role == 1)
        painter->setBrush(QColor(238, 235, 223));
    else
        painter->setBrush(QColor(179, 210, 202));

    const QRect r(dragOffsetX + x, dragOffsetY + y, width, height);
    // In photo mode an empty desk is left out altogether, so only the students show.
    if (!(photoMode && !student)) {
        painter->drawRoundedRect(r, 5, 5);
        if (student) {
            painter->setPen(QColor(51, 51, 51));
            QRect textRect = r;
            if (photoMode && student->photo) {
                // A desk 160 wide and 120 high gives a photo 90 wide and leaves 70 for the name.
                const int photoWidth = r.height() * 3 / 4;
                painter->drawPixmap(QRect(r.left(), r.top(), photoWidth, r.height()), *student->photo);
                textRect.setLeft(textRect.left() + photoWidth);
            }
            painter->drawText(textRect, Qt::AlignCenter, student->name);
        }
    }
    if (role == 1) {
        painter->setPen(QPen(QColor(255, 187, 69), 3));
        // Without this the frame would be filled too and cover the name and photo.
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(r, 5, 5);
    }
}

void SeatDesk::paintNumbered(QPainter *painter, const QString &text, const QPixmap *icon) const
{
    painter->setFont(QFont(QStringLiteral("Microsoft Yahei"), scaledFontPointSize(20)));
    painter->setPen(QColor(179, 210, 202));
    if (highlighted)
        painter->setBrush(QColor(QStringLiteral("#0F995C")));
    else if (pressed)
        painter->setBrush(QColor(155, 225, 207));
    else
        painter->setBrush(QColor(179, 210, 202));

    const QRect r(dragOffsetX + x, dragOffsetY + y, width, height);
    painter->drawRoundedRect(r, 5, 5);

    painter->setPen(QColor(51, 51, 51));
    const QRect iconRect(r.left() + scaledInt(3), r.top() + scaledInt(3), scaledInt(39), scaledInt(39));
    if (icon && !icon->isNull())
        painter->drawPixmap(iconRect, *icon);
    QRect textRect = r;
    // QRect::right() is left + width - 1, so the text area starts on the first pixel after the
    // icon.
    textRect.setLeft(iconRect.right() + 1);
    painter->drawText(textRect, Qt::AlignCenter, text);
}
