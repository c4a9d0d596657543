#pragma once

#include <QColor>
#include <QLine>
#include <QVector>

// One finished stroke of the screen board: segments drawn with one pen between two pen changes.
// The drawing is nothing but integer segments; nothing is smoothed or filled.
struct PenStroke
{
    int width = 0;
    QColor color;
    QVector<QLine> lines;
};
