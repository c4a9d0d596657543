#pragma once

#include <QString>

// One teacher card of the class board. `photo` is the address of the card's picture or video as
// the detail file gives it; once the card has been picked for showing, the local file.
struct TeacherCard
{
    QString name;
    QString lesson;
    QString title;
    QString text;
    QString photo;
    // Seconds a picture stays on screen; never below 1.
    int duration = 10;
    int type = 0;
    // "yyyyMMddHHmmss", local time; both ends belong to the card's time.
    QString startTime;
    QString endTime;
    int priority = 0;
};
