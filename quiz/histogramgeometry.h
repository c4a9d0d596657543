#pragma once

#include "quiz/histogrambar.h"

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where everything of a result chart goes, in widget pixels with integer arithmetic (every
// division truncates). The chart paints and hit-tests through it; tests call it without a screen.
class HistogramGeometry
{
public:
    enum Mode {
        // One bar per answer, its count over it.
        AnswerMode = 0,
        // One stacked bar per time bucket, labelled by the bucket's upper bound.
        TimeMode = 1,
    };

    // `numberWidth` is the width of the widest number the chart writes (its scale top): the
    // scale's label column and a bar's number box are made at least that wide.
    HistogramGeometry(const QSize &size, int barCount, int mode, int numberWidth = 0);

    // The top of the scale for the largest value: below 10 gives 10, then the next ten (up to
    // 99) or hundred (up to 999) strictly above it, from 1000 on the value itself.
    static int scaleTop(int largestValue);
    // The same for the largest `value` of the bars (10 without bars).
    static int scaleTop(const QList<HistogramBar> &bars);

    int margin() const { return mMargin; }
    int rowHeight() const { return mRow; }
    int barWidth() const { return mBar; }

    QLine xAxis() const;
    QLine yAxis() const;
    // Grid line i (1..lineCount) of lineCount evenly spaced ones, and the box of its number.
    QLine gridLine(int i, int lineCount) const;
    QRect gridLabelRect(int i, int lineCount) const;
    // The number written at grid line i for the scale top.
    static int gridValue(int i, int lineCount, int top);

    // The left edge of bar i; in layouts other than the two the bars all stay at the first place.
    int barLeft(int index) const;
    // The height of a value on a scale with this top.
    int valueHeight(int value, int top) const;
    // A bar standing on the axis with the given height.
    QRect barRect(int index, int height) const;
    // The bar's rectangles as painted for the scale top: for a stacked bar the lower (right)
    // part is `lower`, the upper (wrong) part the returned one, which the labels sit on.
    QRect paintedRect(int index, const HistogramBar &bar, int top, QRect *lower = nullptr) const;

    // The box under the bar for its label; `bar` is the painted rectangle.
    QRect labelRect(const QRect &bar) const;
    // The box over the bar for its number (mode 0) or its "right/total" text (mode 1).
    QRect valueRect(const QRect &bar) const;

    QRect captionRect() const;
    QRect unitRect() const;
    QRect axisTitleRect() const;
    QRect titleRect() const;

    // Column i that a release selects bar i in: the bar's place over the whole plot height.
    QRect hitColumn(int index) const;
    // The bar whose column holds the point, edges included; -1 for none. Other layouts than
    // the two test the first column only.
    int hitTest(const QPoint &point) const;

private:
    int mNumberWidth = 0;
    int mWidth;
    int mHeight;
    int mBarCount;
    int mMode;
    int mMargin;
    int mRow;
    int mAxisY;
    int mPlot;
    int mSlot;
    int mBar;
};
