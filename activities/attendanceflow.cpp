#include "activities/attendanceflow.h"

#include "foundation/studentdata.h"
#include "station/basedevice.h"
#include "station/peertext.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QTimer>

AttendanceFlow::AttendanceFlow(R2208Comunicator &station, const StudentData &roster, QObject *parent)
    : QObject(parent), mStation(station), mRoster(roster), mRunTimer(new QTimer(this))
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

void AttendanceFlow::setRunInterval(int ms)
{
    mRunTimer->setInterval(ms);
}

AttendanceFlow::Start AttendanceFlow::start()
{
    const int state = mStation.connectState();
    if (state == BaseDevice::Connecting)
        return Connecting;
    // A start the station never received would show a run that is not happening.
    if (state != BaseDevice::Connected || !mStation.startAttence())
        return NotConnected;
    mTally.clear();
    mRunning = true;
    mRunTimer->start();
    return Started;
}

void AttendanceFlow::stop()
{
    mRunning = false;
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
    if (!mRunning) {
        qWarning() << "It's not attencing, ignore data";
        return;
    }
    switch (mTally.checkIn(mac, mRoster)) {
    case AttendanceTally::UnknownCard:
        qWarning().noquote() << QStringLiteral("not found sid by ctrlId: ") + peerText(mac);
        return;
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
    if (state != BaseDevice::Disconnected || !mRunning)
        return;
    stop();
    Q_EMIT station_lost();
}
