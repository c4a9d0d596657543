#pragma once

#include "activities/attendancetally.h"
#include "foundation/student.h"
#include "station/stationround.h"

#include <QList>
#include <QObject>

class QTimer;
class R2208Comunicator;
class StudentData;

// One attendance run from start to result: the station's check-in starts it, each student whose
// card checks in counts once while it runs, and it ends when its minute is up, when the station
// finishes it, or when the station's link goes down.
class AttendanceFlow : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRunMs = 60000;

    AttendanceFlow(R2208Comunicator &station, const StudentData &roster, QObject *parent = nullptr);

    // How long a run lasts; tests shorten it.
    void setRunInterval(int ms);
    // A new run with nobody present; nothing changes unless it is Started.
    StationRound::Start start();
    bool isRunning() const { return mRound.isRunning(); }

    int presentCount() const { return mTally.presentCount(); }
    // In roster order; the two lists together are the roster.
    QList<Student> presentStudents() const;
    QList<Student> absentStudents() const;

Q_SIGNALS:
    void present_changed(int present);
    // The run is over and its lists are final: the minute is up or the station finished it.
    void ended();
    // The station finished the run with an error.
    void failed(const QString &error);
    // The station's link went down while the run was on.
    void station_lost();

private:
    void stop();
    void onCheckIn(const QString &mac);
    void onFinish(int code, const QString &error);
    void onConnectState(int state);

    const StudentData &mRoster;
    // A check-in has no end frame: it ends with its minute or the station's finish.
    StationRound mRound;
    AttendanceTally mTally;
    QTimer *mRunTimer;
};
