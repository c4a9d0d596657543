#pragma once

#include "foundation/iwidget.h"

#include <QString>

class QPixmap;

// One badge on the praise or needs-improvement page of the badge picker: its picture with its
// name below. A tap is the IWidget click; the tile keeps no state.
class BadgeItem : public IWidget
{
    Q_OBJECT
public:
    // picture may be null (no picture and no fallback could be loaded): the place stays empty.
    BadgeItem(const QString &name, QPixmap *picture, QWidget *parent = nullptr);

    // What every badge tile shows, on a tile 100 by 120 design pixels: the picture in a 70 square
    // centred at the top (`top` pixels down), scaled once with its aspect kept; and the name in
    // the 50 below it, wrapped and centred, as plain text.
    static void addPicture(QWidget *tile, QPixmap *picture, int top);
    static void addName(QWidget *tile, const QString &name, const QString &objectName);
};
