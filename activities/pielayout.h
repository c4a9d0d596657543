#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class PieItem;

// Where a pie chart's slices, leader lines and texts go, worked out without a screen. Angles
// are in degrees as QPainter counts them (counter-clockwise positive); the first slice starts
// at twelve o'clock and they run clockwise. A label that would overlap the one placed before it
// is pushed away (down on the right half, up on the left) along the leader's circle.
class PieLayout
{
public:
    // The rectangle a text takes when drawn into `rect` with the alignment `flags`.
    using Measure = std::function<QRect(const QRect &rect, int flags, const QString &text)>;

    struct Metrics
    {
        int boxLift = 15;   // how far the overlap box reaches above the leader's end
        int boxWidth = 200; // its width
        int boxHeight = 40; // its height
        Measure label;      // the label's font
        Measure value;      // the value's font
    };

    struct Slice
    {
        int item = -1;              // index in the item list
        int startAngle = 0;         // degrees
        int spanAngle = 0;          // degrees, negative: clockwise
        QPoint rim;                 // the leader starts on the rim
        QPoint elbow;               // just outside the rim
        QPoint end;                 // where the leader ends and the text begins
        bool bent = true;           // rim -> elbow -> end; false: one straight line rim -> end
        bool right = true;          // the text stands right of the leader
        QRect labelRect, valueRect; // where each text is drawn
        int labelFlags = 0, valueFlags = 0;
        QRect labelBox, valueBox; // what each text covers
    };

    // The square the pie fills: the largest centred square, shrunk by a fifth of its side.
    static QRect pieRect(const QSize &size);
    // Nothing when there are no items or they add up to 0 (negative values count as 0).
    static QList<Slice> layout(const QSize &size, const QList<PieItem *> &items, const Metrics &metrics);
};
