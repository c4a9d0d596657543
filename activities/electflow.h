#pragma once

#include "activities/electtally.h"
#include "foundation/student.h"
#include "station/stationround.h"

#include <QList>
#include <QObject>

class R2208Comunicator;
class StudentData;

// An election from start to result: the station runs a single-choice round in which each
// candidate is a letter, and while it runs each voter's latest letter counts. Answers that come
// while no round runs (another feature's question) are not counted.
class ElectFlow : public QObject
{
    Q_OBJECT
public:
    ElectFlow(R2208Comunicator &station, const StudentData &roster, QObject *parent = nullptr);

    // The candidates, lettered A, B, ... in this order.
    void setCandidates(const QList<Student> &candidates) { mTally.setCandidates(candidates); }
    // A new round with no votes; nothing changes unless it is Started.
    StationRound::Start start();
    // Ends the round whether or not the station heard the end; the tallies stand.
    void end();
    bool isRunning() const { return mRound.isRunning(); }
    const ElectTally &tally() const { return mTally; }

Q_SIGNALS:
    void voters_changed(int voters);
    void votes_changed(int candidateSid, int votes);

private:
    void onAnswer(const QString &card, const QString &answer);

    StationRound mRound;
    ElectTally mTally;
};
