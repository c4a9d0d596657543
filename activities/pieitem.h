#pragma once

#include <QColor>
#include <QString>

// One slice of a pie chart: the text written beside it, its value and the colour of the slice
// and of its leader line.
class PieItem
{
public:
    PieItem() = default;
    PieItem(const QString &label, int value, const QColor &color) : label(label), value(value), color(color)
    {
    }

    QString label;
    // Never negative once the chart holds it.
    int value = 0;
    QColor color;
};
