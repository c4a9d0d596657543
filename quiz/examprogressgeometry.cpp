#include "quiz/examprogressgeometry.h"

#include "foundation/scale.h"

// Each marker sits above the middle of its part; the markers are then pushed apart to at least
// one marker width and kept from running past the right end of the bar.
ExamProgressGeometry ExamProgressGeometry::compute(int width, int right, int wrong, int unanswered)
{
    ExamProgressGeometry g;
    g.total = right + wrong + unanswered;
    if (g.total < 1)
        return g;
    const int w = width;
    const int t = g.total;
    const int half = scaledInt(16);
    const int marker = scaledInt(32);

    g.rightEnd = w * right / t;
    g.wrongEnd = w * (right + wrong) / t;

    g.rightMarkerX = qMax(0, w * (right / 2) / t - half);
    g.wrongMarkerX = qMax(0, w * (wrong / 2 + right) / t - half);
    if (g.wrongMarkerX + marker > w)
        g.wrongMarkerX = w - marker;
    g.unansweredMarkerX = w * (unanswered / 2 + wrong + right) / t - half;
    if (g.unansweredMarkerX + marker > w)
        g.unansweredMarkerX = w - marker;
    if (right > 0 && g.rightMarkerX + marker > g.wrongMarkerX)
        g.wrongMarkerX = g.rightMarkerX + marker;
    if (unanswered > 0 && g.wrongMarkerX + marker > g.unansweredMarkerX)
        g.wrongMarkerX = g.unansweredMarkerX - marker;
    return g;
}
