#pragma once

#include <QString>

class QPixmap;

// The student sitting at one desk of a seat chart.
struct SeatStudent
{
    int sid = 0;
    QString name;
    // The photo as the pixmap cache holds it; not owned, null unless a view sets it.
    QPixmap *photo = nullptr;
};
