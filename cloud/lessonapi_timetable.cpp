// Timetable: today's lessons of the current class and the lesson under way.
#include "cloud/lessonapi.h"
#include "foundation/logging.h"

#include "cloud/platformarea.h"
#include "cloud/timetable.h"
#include "cloud/timetablestore.h"
#include "foundation/qreplytimeout.h"
#include "foundation/walltimer.h"

#include <QDebug>
#include <QTimer>

void LessonApi::get_class_timetable(const QString &classId, const QString &date)
{
    mClassOutTimer->stop();
    mTimetable->lessons.clear();
    mTimetable->clear();
    mTimetableClass = classId;
    mTimetableDay = mArea->clock().date();
    mDayAskFailed = false;
    mChecksSinceFailure = 0;

    const QByteArray body = Timetable::signedBody(classId, date, Timetable::signKey());
    const QString u = mArea->url(PlatformArea::Base::CmdClient, QStringLiteral("/timetable/class.htm"));
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    const int request = ++mTimetableRequests;
    mArea->sendPost(u, body, [this, request, classId](QReplyTimeout *guard) {
        onGetClassTimetableFinished(guard, request, classId);
    });
}

void LessonApi::onGetClassTimetableFinished(QReplyTimeout *guard, int request, const QString &classId)
{
    // Only the timetable asked last is the class's in use: a late one of a class chosen before
    // (the teacher went on to another) is counted by its asker, never taken.
    if (request != mTimetableRequests) {
        qInfo().noquote()
            << QStringLiteral("timetable of class %1 came after another was asked, not taken").arg(classId);
        PlatformArea::Reply reply;
        if (mArea->takeReply(guard, {QStringLiteral("class timetable")},
                             &LessonApi::get_class_timetable_result, &reply))
            Q_EMIT get_class_timetable_result(ReplyCode::Success, QString());
        return;
    }
    const QDateTime moment = mArea->clock();
    const QTime time = moment.time();
    const int weekday = moment.date().dayOfWeek();
    if (!guard->isTimeout())
        mTimetable->inLesson = false;

    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("class timetable")}, &LessonApi::get_class_timetable_result,
                          &reply)) {
        mDayAskFailed = true;
        return;
    }

    const QJsonObject datas = reply.object.value(QLatin1String("datas")).toObject();
    qDebug().noquote().nospace() << "week: " << weekday;
    mTimetable->lessons = Timetable::lessonsOfDay(datas, weekday);
    for (const TimetableLesson &l : qAsConst(mTimetable->lessons)) {
        qDebug().noquote().nospace() << "id: " << l.id << " lesson: " << l.lesson << " course: " << l.course
                                     << " teacherName: " << l.teacher
                                     << " classTime:" << l.begin.toString(QStringLiteral("hh:mm")) << "-"
                                     << l.end.toString(QStringLiteral("hh:mm"));
    }
    if (const TimetableLesson *lesson = Timetable::lastLessonAt(mTimetable->lessons, time)) {
        qInfo().noquote().nospace() << "current lesson: " << lesson->lesson;
        mTimetable->setCurrentLesson(*lesson);
    }
    mClassOutTimer->start();
    Q_EMIT get_class_timetable_result(ReplyCode::Success, QString());
}

const QList<TimetableLesson> &LessonApi::lessons() const
{
    return mTimetable->lessons;
}

QDate LessonApi::today() const
{
    return mArea->clock().date();
}

bool LessonApi::inLesson() const
{
    return mTimetable->inLesson;
}

int LessonApi::secs_to_lesson_end() const
{
    return Timetable::secsToLessonEnd(mTimetable->lessons, mArea->now(), mUseTime);
}

int LessonApi::current_lesson() const
{
    return Timetable::currentLesson(mTimetable->lessons, mArea->now());
}

QString LessonApi::current_course() const
{
    return Timetable::currentCourse(mTimetable->lessons, mArea->now());
}

QString LessonApi::current_lesson_teacher() const
{
    const QList<TimetableLesson> &lessons = mTimetable->lessons;
    const QTime time = mArea->now();
    const TimetableLesson *underWay = nullptr;
    for (const TimetableLesson &l : lessons) {
        if (l.begin <= time && time <= l.end) {
            underWay = &l;
            break;
        }
    }
    const QString teacher = Timetable::currentLessonTeacher(lessons, time);
    qDebug().noquote() << (underWay ? QStringLiteral("课表老师:") : QStringLiteral("课表老师1:")) + teacher;
    return teacher;
}
