#pragma once

#include <QRect>
#include <QString>
#include <QVector>

// Where the columns, names and baskets of the rocket team chart go, in widget pixels with the
// chart's integer arithmetic (every division truncates), and the range maths of its columns. The
// chart lays itself out through it; tests call it without a screen.
class RocketChartLayout
{
public:
    // The layout of teamCount columns on a chart chartWidth pixels wide. The design widths apply
    // while the teams fit between the margins; more teams share the width evenly from the margin.
    static RocketChartLayout compute(int chartWidth, int teamCount);

    // The upper end of the columns' range for the largest total: the next multiple of ten above
    // it (0 gives 10, 40 gives 50).
    static int rangeMaximum(int maxTotal);
    // A team name written top to bottom: one character per line.
    static QString verticalName(const QString &name);
    // How far value stands between minimum and maximum (0 when the range is empty).
    static double fraction(int value, int minimum, int maximum);

    // How many columns of design width fit between the margins.
    int capacity = 0;
    int rocketWidth = 0;
    int gap = 0;
    // Left edge of the first column, and the distance from one column to the next.
    int left = 0;
    int step = 0;
    // The thin line under the columns; its height is 2 screen pixels, never scaled.
    QRect baseline;
    QVector<QRect> rockets;
    QVector<QRect> names;
    QVector<QRect> baskets;
};
