#pragma once

// Where the parts and count markers of a question's right/wrong/unanswered bar go, for a bar
// `width` wide. Integer arithmetic truncating at each division, as the bar is painted.
struct ExamProgressGeometry
{
    int total = 0;
    // Right ends of the green part and of the red part (the red part starts at 0 under the green).
    int rightEnd = 0;
    int wrongEnd = 0;
    // Left edges of the three count markers.
    int rightMarkerX = 0;
    int wrongMarkerX = 0;
    int unansweredMarkerX = 0;

    static ExamProgressGeometry compute(int width, int right, int wrong, int unanswered);
};
