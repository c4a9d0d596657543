#include "cloud/lessonapi.h"

#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "cloud/timetable.h"
#include "cloud/timetablestore.h"
#include "foundation/logging.h"
#include "foundation/qreplytimeout.h"
#include "foundation/walltimer.h"

#include <QDebug>
#include <QTimer>

LessonApi::LessonApi(PlatMgr &client)
    : mArea(std::make_unique<PlatformArea>(client, *this)), mTimetable(std::make_unique<TimetableStore>())
{
    const auto wallTimer = [this](const char *name, int intervalMs) {
        auto *timer = new WallTimer([this] { return mArea->clock(); }, this);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(intervalMs);
        return timer;
    };
    mUseTimeTimer = wallTimer("useTimeTimer", 5000);
    connect(mUseTimeTimer, &WallTimer::timeout, this, &LessonApi::onTimeoutForLogin);
    mClassOutTimer = wallTimer("classOutTimer", 60000);
    connect(mClassOutTimer, &WallTimer::timeout, this, &LessonApi::onTimeoutForClassOut);
    mDayTimer = mArea->newTimer(this, "dayTimer", 30000);
    connect(mDayTimer, &QTimer::timeout, this, &LessonApi::followDay);
    mDayTimer->start();
}

LessonApi::~LessonApi() = default;

bool LessonApi::outcomeUncertain() const
{
    return mArea->outcomeUncertain();
}

// ==== Timers =====================================================================================
// The use time and the class-out timer: the class-over tip after the teacher's use time, and the
// class board between lessons while nobody is logged in.

void LessonApi::startUseTime()
{
    qInfo().noquote().nospace() << "start timer for login: " << mUseTime;
    mUseTimeTimer->stop();
    if (mUseTime > 0)
        mUseTimeTimer->start(mArea->intervalMs(mUseTime));
}

void LessonApi::stopUseTime()
{
    mUseTimeTimer->stop();
}

void LessonApi::clear()
{
    mTimetable->clear();
}

void LessonApi::setDayCheckInterval(int ms)
{
    mDayTimer->start(ms);
}

void LessonApi::followDay()
{
    if (mTimetableClass.isEmpty())
        return;
    const QDate today = mArea->clock().date();
    if (today == mTimetableDay) {
        // Today's lessons were asked but did not come (the platform was down): again every ten
        // checks, five minutes, not on every one.
        if (!mDayAskFailed || ++mChecksSinceFailure < 10)
            return;
    } else {
        qInfo().noquote() << QStringLiteral("the day is %1, the lessons held are of %2: asking class %3's again")
                                 .arg(today.toString(Qt::ISODate), mTimetableDay.toString(Qt::ISODate),
                                      mTimetableClass);
    }
    get_class_timetable(mTimetableClass, today.toString(QStringLiteral("yyyy-MM-dd")));
}

void LessonApi::setClassOutTime(int seconds)
{
    qInfo().noquote().nospace() << "setClassOutTime: " << seconds;
    mUseTime = seconds;
}

void LessonApi::onTimeoutForLogin()
{
    // The shell asks the teacher (the tip) and answers with onResume or onStop; the timer keeps
    // running meanwhile.
    Q_EMIT use_time_over();
}

void LessonApi::onResume()
{
    mArea->client().heartbeat();
    const QTime time = mArea->now();
    const TimetableLesson *lesson = Timetable::lessonAt(mTimetable->lessons, time);
    if (!lesson) {
        mUseTimeTimer->start(180000);
        return;
    }
    mTimetable->setCurrentLesson(*lesson);
    qInfo().noquote().nospace() << "continue, update current lesson: " << lesson->lesson
                                << " course: " << lesson->course
                                << " start: " << lesson->begin.toString(QStringLiteral("HH:mm:ss"))
                                << " end: " << lesson->end.toString(QStringLiteral("HH:mm:ss"));
    mUseTimeTimer->start(mArea->intervalMs(secs_to_lesson_end()));
}

void LessonApi::onStop()
{
    mArea->client().logout();
    QTimer::singleShot(mClassOutDelayMs, this, [this] { Q_EMIT class_out(); });
}

void LessonApi::onTimeoutForClassOut()
{
    qInfo() << "onTimeoutForClassOut";
    if (mArea->client().loggedIn())
        return;
    if (mTimetable->lessons.isEmpty()) {
        qInfo() << "time table is empty";
        Q_EMIT class_out();
        return;
    }
    if (Timetable::lessonAt(mTimetable->lessons, mArea->now())) {
        qInfo() << "课中";
        return;
    }
    Q_EMIT class_out();
}

void LessonApi::resetTimerForClassOut(int role)
{
    qInfo().noquote().nospace() << "role: " << role;
    if (role == 0) {
        mClassOutTimer->start(180000);
        return;
    }
    const int seconds = secs_to_lesson_end();
    qInfo().noquote().nospace() << "secs to lesson end: " << seconds;
    mClassOutTimer->start(mArea->intervalMs(seconds));
}

// ==== Timetable ==================================================================================
// Today's lessons of the current class and the lesson under way.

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
