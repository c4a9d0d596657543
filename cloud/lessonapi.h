#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class PlatMgr;
class PlatformArea;
class QReplyTimeout;

struct TimetableLesson;

class QTimer;
class TimetableStore;
class WallTimer;

// The lessons of the day and the timers that follow them: the class's timetable, the class-over
// tip after the teacher's use time, and the class board between lessons while nobody is logged in.
class LessonApi : public QObject
{
    Q_OBJECT
public:
    explicit LessonApi(PlatMgr &client);
    ~LessonApi() override;

    // While a failure of a request is emitted: whether the platform may have acted on it all the
    // same (PlatMgr::outcomeUncertain()).
    bool outcomeUncertain() const;

    void get_class_timetable(const QString &classId, const QString &date);
    int secs_to_lesson_end() const;
    int current_lesson() const;
    QString current_course() const;
    QString current_lesson_teacher() const;
    const QList<TimetableLesson> &lessons() const;
    // Today by the client's clock.
    QDate today() const;
    bool inLesson() const;

    // Seconds of use before the class-over tip; 0 or less: no limit. Takes effect at the next login.
    void setClassOutTime(int seconds);
    // How long after the teacher stops using the program the class board is asked for (5 s).
    void setClassOutDelay(int ms) { mClassOutDelayMs = ms; }
    // How often the day is looked at (30 s): today's lessons are asked again once it changes.
    void setDayCheckInterval(int ms);

public Q_SLOTS:
    void onTimeoutForLogin();
    void onResume();
    void onStop();
    void onTimeoutForClassOut();
    void resetTimerForClassOut(int role);
    // Asks the timetable again when the lessons held are not today's by the clock (midnight, a
    // step of the clock across days); an ask that failed is tried again every ten checks.
    void followDay();

Q_SIGNALS:
    // The use time is over while a teacher is logged in: the teacher is to be asked whether to go
    // on (onResume) or stop now (onStop). Said again at each tick of the timer until answered.
    void use_time_over();
    void class_out();
    void get_class_timetable_result(int code, QString msg);

private:
    // Builds, sends and takes the family's requests (cloud/platformarea.h).
    const std::unique_ptr<PlatformArea> mArea;
    friend class PlatMgr;
    // The use-time timer runs from a login to the next logout.
    void startUseTime();
    void stopUseTime();
    void clear();

    void onGetClassTimetableFinished(QReplyTimeout *guard, int request, const QString &classId);
    // Timetable requests sent: only the last one's answer is taken.
    int mTimetableRequests = 0;

    // Both end by the wall clock: after a step back the tip never comes before the bell.
    WallTimer *mUseTimeTimer = nullptr;
    WallTimer *mClassOutTimer = nullptr;
    // The day the lessons held were asked on, for which class, and whether that ask failed.
    QTimer *mDayTimer = nullptr;
    QString mTimetableClass;
    QDate mTimetableDay;
    bool mDayAskFailed = false;
    int mChecksSinceFailure = 0;
    int mUseTime = 3000;
    int mClassOutDelayMs = 5000;
    const std::unique_ptr<TimetableStore> mTimetable;
};
