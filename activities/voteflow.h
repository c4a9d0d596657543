#pragma once

#include "activities/votetally.h"
#include "station/stationround.h"

#include <QObject>

class R2208Comunicator;
class StudentData;

// A yes/no vote from start to result: the station runs it as a true/false question, each
// student's latest vote counts while it runs, and its end gives agree, disagree and not voted
// over the roster. Votes that come while no vote runs (another feature's true/false question)
// are not counted.
class VoteFlow : public QObject
{
    Q_OBJECT
public:
    VoteFlow(R2208Comunicator &station, const StudentData &roster, QObject *parent = nullptr);

    // A new vote with no votes; nothing changes unless it is Started.
    StationRound::Start start();
    // Ends the vote whether or not the station heard the end, and gives its result.
    VoteTally::Result end();
    bool isRunning() const { return mRound.isRunning(); }
    // Students who voted in this vote.
    int count() const { return mTally.count(); }

Q_SIGNALS:
    void count_changed(int students);

private:
    void onDecision(const QString &card, const QString &vote);

    const StudentData &mRoster;
    StationRound mRound;
    VoteTally mTally;
};
