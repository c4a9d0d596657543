#include "quiz/histogramgeometry.h"

#include <algorithm>

namespace {
// Pixels kept free between texts that stand side by side.
constexpr int kAxisGap = 4;
} // namespace

HistogramGeometry::HistogramGeometry(const QSize &size, int barCount, int mode, int numberWidth)
    : mNumberWidth(std::max(numberWidth, 0)), mWidth(size.width()), mHeight(size.height()),
      mBarCount(std::max(barCount, 0)), mMode(mode)
{
    // The scale's numbers stand left of the y axis: its margin takes the widest of them, up to a
    // quarter of the chart.
    mMargin = std::max(mWidth / 15, std::min(mNumberWidth + kAxisGap, mWidth / 4));
    mRow = mHeight / 10;
    mAxisY = mHeight - 2 * mRow;
    mPlot = mHeight - 4 * mRow;
    mSlot = mBarCount > 0 ? (mWidth - 3 * mMargin) / mBarCount : 0;
    mBar = mSlot / 2;
}

int HistogramGeometry::scaleTop(int largestValue)
{
    if (largestValue < 10)
        return 10;
    if (largestValue < 100)
        return (largestValue / 10 + 1) * 10;
    if (largestValue < 1000)
        return (largestValue / 100 + 1) * 100;
    return largestValue;
}

int HistogramGeometry::scaleTop(const QList<HistogramBar> &bars)
{
    int largest = 0;
    for (const HistogramBar &bar : bars)
        largest = std::max(largest, bar.value);
    return scaleTop(largest);
}

QLine HistogramGeometry::xAxis() const
{
    return QLine(mMargin, mAxisY, mWidth - mMargin, mAxisY);
}

QLine HistogramGeometry::yAxis() const
{
    return QLine(mMargin, mAxisY, mMargin, mRow);
}

QLine HistogramGeometry::gridLine(int i, int lineCount) const
{
    const int d = i * mPlot / lineCount;
    return QLine(mMargin, mAxisY - d, mWidth - 2 * mMargin, mAxisY - d);
}

QRect HistogramGeometry::gridLabelRect(int i, int lineCount) const
{
    const int d = i * mPlot / lineCount;
    return QRect(0, mAxisY - mRow / 2 - d, mMargin, mRow);
}

int HistogramGeometry::gridValue(int i, int lineCount, int top)
{
    return int(qint64(i) * top / lineCount);
}

int HistogramGeometry::barLeft(int index) const
{
    switch (mMode) {
    case AnswerMode:
        return mMargin + mBar + 2 * mBar * index;
    case TimeMode:
        return mMargin + mBar / 10 + 2 * mBar * index;
    default:
        return mMargin + mBar;
    }
}

int HistogramGeometry::valueHeight(int value, int top) const
{
    return top > 0 ? int(qint64(value) * mPlot / top) : 0;
}

QRect HistogramGeometry::barRect(int index, int height) const
{
    return QRect(barLeft(index), mAxisY - height, mBar, height);
}

QRect HistogramGeometry::paintedRect(int index, const HistogramBar &bar, int top, QRect *lower) const
{
    if (bar.kind != 1)
        return barRect(index, valueHeight(bar.value, top));
    const int rightHeight = valueHeight(bar.rightValue, top);
    const int wrongHeight = valueHeight(bar.wrongValue, top);
    if (lower)
        *lower = barRect(index, rightHeight);
    return QRect(barLeft(index), mAxisY - rightHeight - wrongHeight, mBar, wrongHeight);
}

QRect HistogramGeometry::labelRect(const QRect &bar) const
{
    switch (mMode) {
    case AnswerMode:
        return QRect(bar.left() - mBar / 2, mAxisY, 2 * mBar, mRow);
    case TimeMode:
        return QRect(bar.left(), mAxisY, 2 * mBar, mRow);
    default:
        return QRect();
    }
}

QRect HistogramGeometry::valueRect(const QRect &bar) const
{
    switch (mMode) {
    case AnswerMode: {
        // Centred over the bar, as wide as the widest number where the bar is narrower, kept
        // within the chart.
        const int width = std::max(mBar, mNumberWidth + kAxisGap);
        const int left = std::max(0, std::min(bar.left() + mBar / 2 - width / 2, mWidth - width));
        return QRect(left, bar.top() - mRow, width, mRow);
    }
    case TimeMode: {
        // Centred over the bar, two bars wide where there is room; the first bar's keeps right of
        // the y axis, clear of the scale's numbers.
        const int centre = bar.left() + mBar / 2;
        const int half = std::max(0, std::min(mBar, centre - mMargin - kAxisGap));
        return QRect(centre - half, bar.top() - mRow, 2 * half, mRow);
    }
    default:
        return QRect();
    }
}

QRect HistogramGeometry::captionRect() const
{
    return QRect(0, mAxisY + mRow, mWidth, mRow);
}

QRect HistogramGeometry::unitRect() const
{
    // Right of the last bar's label, so that the unit never runs into the last bucket's number.
    int left = mWidth - mMargin - 3 * mBar;
    if (mBarCount > 0 && (mMode == AnswerMode || mMode == TimeMode))
        left = std::max(left, labelRect(barRect(mBarCount - 1, 0)).right() + 1 + kAxisGap);
    return QRect(left, mAxisY, std::max(0, mWidth - left), mRow);
}

QRect HistogramGeometry::axisTitleRect() const
{
    return QRect(0, 0, mMargin + 4 * mBar, mRow);
}

QRect HistogramGeometry::titleRect() const
{
    return QRect(0, 0, mWidth, mRow);
}

QRect HistogramGeometry::hitColumn(int index) const
{
    int left;
    switch (mMode) {
    case AnswerMode:
        left = mMargin + mBar + 2 * mBar * index;
        break;
    case TimeMode:
        left = mMargin + mSlot / 20 + 2 * mBar * index;
        break;
    default:
        left = mMargin + mBar;
        break;
    }
    return QRect(left, 2 * mRow, mBar, mPlot);
}

int HistogramGeometry::hitTest(const QPoint &point) const
{
    const int columns = mMode == AnswerMode || mMode == TimeMode ? mBarCount : std::min(mBarCount, 1);
    for (int i = 0; i < columns; ++i) {
        if (hitColumn(i).contains(point))
            return i;
    }
    return -1;
}
