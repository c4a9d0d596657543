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
};
