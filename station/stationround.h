#pragma once

#include "foundation/cardintake.h"
#include "station/activeruns.h"
#include "station/r2208comunicator.h"

#include <QHash>
#include <QString>

class StudentData;

// One round of a card feature on the station, from its start frame to its end: the quick
// question, a class test's question, an attendance run, a vote, an election and a group contest
// each run as one. It owns what every such feature does alike:
// - the start: refused while the link is still coming up or is down, and only a start frame that
//   went out starts the round (a round the station never began would collect nothing);
// - whether the station's question is still this round's: the station counts its questions with
//   a rolling id, and once another feature has started one of its own, the reports are that
//   feature's and no end frame goes out for this round;
// - the intake of a reported card: the student holding it, and the log line for a card that
//   belongs to nobody in the roster. The roster is the class's as the round started (or as its
//   run started, holdRoster()): a class switched on the panel meanwhile changes nothing of whose
//   cards they are;
// - the end: a round still running when its owner goes is ended then, so that the station does
//   not keep collecting for nobody.
// The refusal of a start is shown by StationRefusal (shell/).
class StationRound
{
public:
    enum class Start {
        Started,
        Connecting,  // the link is still coming up
        Disconnected // the link is down, or the start frame did not go out
    };
    using Frame = bool (R2208Comunicator::*)();

    // `end` is the round's end frame; none for a round that the station ends by itself (an
    // attendance run ends with its minute or the station's finish).
    StationRound(R2208Comunicator &station, const StudentData &roster,
                 Frame end = &R2208Comunicator::endQuestion);
    ~StationRound();
    StationRound(const StationRound &) = delete;
    StationRound &operator=(const StationRound &) = delete;

    // Sends `frame` and starts the round; anything but Started leaves everything as it was. The
    // roster's cards are copied then, unless a run holds them (holdRoster()).
    Start start(Frame frame);
    // A run of several rounds (a class test's questions) keeps the roster of its start for every
    // round until releaseRoster().
    void holdRoster();
    void releaseRoster() { mHeld = false; }
    // The students of the roster the round takes cards to.
    int rosterSize() const;
    // The round is over here whether or not the station heard the end (the link stops taking its
    // answers either way). The end frame goes out only while the station's question is still this
    // round's (before any start too: nothing else can be running then); returns whether it went
    // out.
    bool end();
    // The round is over here without a word to the station: the station finished it, or the link
    // went down.
    void stop() { mRunning = false; }

    bool isRunning() const { return mRunning; }
    // No other question has started on the station since this round's start (true before any).
    bool stillOurs() const;
    // A report that comes now is this round's: it runs and its question is still the station's.
    bool owns() const { return mRunning && stillOurs(); }

    // The roster's card and student for a reported card; a card of nobody in the roster is logged
    // (its text made safe for the log) and has sid -1.
    CardIntake::Card take(const QString &card) const;
    int studentOf(const QString &card) const { return take(card).sid; }

private:
    R2208Comunicator &mStation;
    void copyRoster();

    const StudentData &mRoster;
    // The cards (as the roster keeps them) and their students, copied at the start; whether a run
    // holds them across its rounds.
    QHash<QString, int> mCards;
    int mRosterSize = 0;
    bool mCopied = false;
    bool mHeld = false;
    Frame mEnd;
    // From the start that went out to the end: an update waits for it.
    ActiveRuns::Running mRunning;
    // The station's next question id after this round's start; -1 before any.
    int mQidAfterStart = -1;
};
