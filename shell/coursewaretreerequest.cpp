/*
 * Connects to the shared courseware client for one answer, then disconnects and passes the outcome
 * on.
 */
#include "shell/coursewaretreerequest.h"

#include "cloud/coursewareapi.h"

CoursewareTreeRequest::CoursewareTreeRequest(CourseWareApi &courseware, QObject *parent)
    : QObject(parent), mCourseware(courseware)
{
}

void CoursewareTreeRequest::ask()
{
    // Without this a second ask() would connect twice, and one answer would emit ready() twice.
    stopListening();
    connect(&mCourseware, &CourseWareApi::finished_parse_courseware, this, &CoursewareTreeRequest::onParsed);
    connect(&mCourseware, &CourseWareApi::error_parse_courseware, this, &CoursewareTreeRequest::onError);
    mCourseware.get_my_courseware();
}

void CoursewareTreeRequest::stopListening()
{
    disconnect(&mCourseware, &CourseWareApi::finished_parse_courseware, this,
               &CoursewareTreeRequest::onParsed);
    disconnect(&mCourseware, &CourseWareApi::error_parse_courseware, this, &CoursewareTreeRequest::onError);
}

void CoursewareTreeRequest::onParsed()
{
    // Disconnects before emitting, so a receiver may call ask() from ready() and keep the new
    // connections.
    stopListening();
    Q_EMIT ready();
}

void CoursewareTreeRequest::onError()
{
    stopListening();
    Q_EMIT failed();
}
