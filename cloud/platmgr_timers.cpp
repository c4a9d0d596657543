// Use-time and class-out timers: the class-over tip after the teacher's use time, and the class
// board between lessons while nobody is logged in.
#include "cloud/platmgr.h"

#include "cloud/classouttipdialog.h"
#include "cloud/timetable.h"
#include "cloud/timetablestore.h"

#include <QDebug>
#include <QTimer>

void PlatMgr::setClassOutTime(int seconds)
{
    qInfo().noquote().nospace() << "setClassOutTime: " << seconds;
    mUseTime = seconds;
}

void PlatMgr::onTimeoutForLogin()
{
    // The timer keeps running while the tip is up; one tip at a time is enough.
    if (mClassOutTip) {
        qInfo() << "class out tip already shown";
        return;
    }
    auto *tip = new ClassOutTipDialog;
    connect(tip, &ClassOutTipDialog::resume, this, &PlatMgr::onResume);
    connect(tip, &ClassOutTipDialog::stop, this, &PlatMgr::onStop);
    mClassOutTip = tip;
    tip->show();
}

void PlatMgr::onResume()
{
    heartbeat();
    const QTime time = now();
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
    mUseTimeTimer->start(intervalMs(secs_to_lesson_end()));
}

void PlatMgr::onStop()
{
    logout();
    QTimer::singleShot(mClassOutDelayMs, this, [this] { Q_EMIT class_out(); });
}

void PlatMgr::onTimeoutForClassOut()
{
    qInfo() << "onTimeoutForClassOut";
    if (mLoggedIn)
        return;
    if (mTimetable->lessons.isEmpty()) {
        qInfo() << "time table is empty";
        Q_EMIT class_out();
        return;
    }
    if (Timetable::lessonAt(mTimetable->lessons, now())) {
        qInfo() << "课中";
        return;
    }
    Q_EMIT class_out();
}

void PlatMgr::resetTimerForClassOut(int role)
{
    qInfo().noquote().nospace() << "role: " << role;
    if (role == 0) {
        mClassOutTimer->start(180000);
        return;
    }
    const int seconds = secs_to_lesson_end();
    qInfo().noquote().nospace() << "secs to lesson end: " << seconds;
    mClassOutTimer->start(intervalMs(seconds));
}
