#pragma once

#include <QColor>
#include <QString>

// One bar of a result chart.
struct HistogramBar
{
    // 0: `value` in the chart's right colour; 1: `rightValue` in the right colour with
    // `wrongValue` stacked on it in the base colour; 2: `value` in the bar's own `color`;
    // anything else: labels only.
    int kind = 0;
    // Under the bar, and what a click on the bar reports.
    QString label;
    // The height of kinds 0 and 2 and the number over the bar (the total in the time layout).
    int value = 0;
    QColor color;
    int rightValue = 0;
    int wrongValue = 0;
};
