/*
 * Runs one attendance check-in: mRound starts and stops it at the station, mTally counts who came,
 * and a single-shot timer limits its length. A card report passes the ownership test, then the
 * round's intake, then the tally, and only a newly counted student emits present_changed. The
 * timer, the station's finish and a lost link each call stop() before they emit their signal.
 */
#include "activities/attendanceflow.h"

#include "common/peertext.h"
#include "foundation/studentdata.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QTimer>

AttendanceFlow::AttendanceFlow(R2208Comunicator &station, const StudentData &roster, QObject *parent)
    : QObject(parent), mRoster(roster), mRound(station, roster, nullptr), mRunTimer(new QTimer(this))
{
    mRunTimer->setSingleShot(true);
    // A coarse timer may end the minute up to 5 % early.
    mRunTimer->setTimerType(Qt::PreciseTimer);
    mRunTimer->setInterval(kRunMs);
    connect(mRunTimer, &QTimer::timeout, this, [this] {
        stop();
        Q_EMIT ended();
    });
    connect(&station, &R2208Comunicator::attence_report, this, &AttendanceFlow::onCheckIn);
    connect(&station, &R2208Comunicator::attence_finish, this, &AttendanceFlow::onFinish);
    connect(&station, &R2208Comunicator::connect_state_changed, this, &AttendanceFlow::onConnectState);
}

// Call this before start(): Qt restarts a running timer when its interval changes, which would
// lengthen the run.
void AttendanceFlow::setRunInterval(int ms)
{
    mRunTimer->setInterval(ms);
}

StationRound::Start AttendanceFlow::start()
{
    // A start the station never received would show a run that is not happening.
    const StationRound::Start started = mRound.start(&R2208Comunicator::startAttence);
    // A start that fails returns before the tally is cleared, so the lists of the previous run
    // survive it.
    if (started != StationRound::Start::Started)
        return started;
    mTally.clear();
    mRunTimer->start();
    return started;
}

void AttendanceFlow::stop()
{
    mRound.stop();
    mRunTimer->stop();
}

QList<Student> AttendanceFlow::presentStudents() const
{
    return mTally.presentStudents(mRoster.students);
}

QList<Student> AttendanceFlow::absentStudents() const
{
    return mTally.absentStudents(mRoster.students);
}

void AttendanceFlow::onCheckIn(const QString &mac)
{
    if (!mRound.owns()) {
        qWarning() << "It's not attencing, ignore data";
        return;
    }
    const CardIntake::Card card = mRound.take(mac);
    // A negative sid means the intake yielded no student to count for this card.
    if (card.sid < 0)
        return;
    switch (mTally.checkIn(card)) {
    case AttendanceTally::AlreadyAttended:
        qWarning().noquote() << peerText(mac) + QStringLiteral(" is already attended");
        return;
    case AttendanceTally::Counted:
        break;
    }
    Q_EMIT present_changed(mTally.presentCount());
}

void AttendanceFlow::onFinish(int code, const QString &error)
{
    // The station's own end counts whether or not the minute is still running here.
    stop();
    if (code == 0)
        Q_EMIT ended();
    else
        Q_EMIT failed(error);
}

void AttendanceFlow::onConnectState(int state)
{
    // A link that drops outside a run is ignored, so station_lost always means a run was cut
    // short.
    if (state != BaseDevice::Disconnected || !mRound.isRunning())
        return;
    stop();
    Q_EMIT station_lost();
}
