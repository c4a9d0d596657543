#include "cloud/timetablestore.h"

void TimetableStore::clear()
{
    currentLesson = -1;
    currentCourse.clear();
}

void TimetableStore::setCurrentLesson(const TimetableLesson &lesson)
{
    currentLesson = lesson.lesson;
    currentCourse = lesson.course;
    lessonBegin = lesson.begin;
    lessonEnd = lesson.end;
    inLesson = true;
}
