// Use-time and class-out timers: the class-over tip after the teacher's use time, and the class
// board between lessons while nobody is logged in.
#include "cloud/lessonapi.h"

#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "cloud/timetable.h"
#include "cloud/timetablestore.h"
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
