#pragma once

#include "foundation/iwidget.h"

#include <QString>

// One badge on the praise or needs-improvement page of the badge picker: its picture with its
// name below. A tap is the IWidget click; the tile keeps no state.
class BadgeItem : public IWidget
{
    Q_OBJECT
public:
    // picturePath is the badge's picture file; the default badge stands in where it is missing.
    BadgeItem(const QString &name, const QString &picturePath, QWidget *parent = nullptr);

    // What every badge tile shows, on a tile 100 by 120 design pixels: the picture of
    // picturePath in a 70 square centred at the top (`top` pixels down), scaled with its aspect
    // kept; and the name in the 50 below it, wrapped and centred, as plain text. A picture that
    // takes longer to decode replaces the default badge once it is there.
    static void addPicture(QWidget *tile, const QString &picturePath, int top);
    static void addName(QWidget *tile, const QString &name, const QString &objectName);
};
