#pragma once

#include "cloud/timetablelesson.h"

#include <QList>
#include <QString>
#include <QTime>

// Today's lessons of the current class and the lesson last found under way.
class TimetableStore
{
public:
    // At a login and a logout, and before a new timetable is asked for: no lesson is under way
    // until a timetable reply or a resume finds one.
    void clear();
    void setCurrentLesson(const TimetableLesson &lesson);

    QList<TimetableLesson> lessons;
    bool inLesson = false;
    int currentLesson = -1;
    QString currentCourse;
    QTime lessonBegin;
    QTime lessonEnd;
};
