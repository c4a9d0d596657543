#pragma once

#include "cloud/team.h"

#include <QList>
#include <QString>
#include <QStringList>

// The roster's award bookkeeping, without a screen: whom an award goes to, what is said about
// it, and which award "撤销上次" takes back.
//
// An award sent is pending until the platform's result for it arrives; only then does it become
// the award that undo takes back. A failed award, or one dropped because the roster was
// minimised or closed before its result came, leaves the previous award to undo. Results that
// arrive while nothing is pending belong to another window's award and change nothing here.
class RosterAward
{
public:
    // What an award is sent to the platform with: the student ids and team ids joined by ",",
    // and the names the award is spoken with.
    struct Recipients
    {
        QStringList studentIds;
        QStringList names;
        QStringList teamIds;
    };

    // Who an award made from the roster goes to. Kind 0: `sids`, with their roster names when
    // `withNames` (an id missing from the roster still counts, with an empty name). Kind 2: the
    // teams' ids, and each member found in the roster with its roster name (members who have
    // left the class are skipped). Any other kind: nobody.
    static Recipients recipients(int kind, const QList<int> &sids, const QList<Team> &teams, bool withNames);

    // The sentence spoken for an award of `count` badges named `badgeWord` to these students.
    static QString speech(const QStringList &names, int count, const QString &badgeWord);

    // What to do with a result of the platform.
    enum Outcome {
        Ignored, // no award of the roster is pending: another window's result
        Notice,  // code 100: accepted with a notice, the success follows
        Success, // code 0: accepted
        Failure  // any other code
    };

    // An award was sent; `sentence` is spoken when it succeeds ("" for silence).
    void send(const QString &sids, int badgeId, int count, const QString &sentence);
    bool pending() const { return mPending; }
    // Takes a result: a success makes the pending award the one undo takes back; 0 and any
    // failure end the pending award, 100 keeps it for the success that follows.
    Outcome take(int code);
    // The sentence of the award that has just succeeded, once.
    QString takeSentence();
    // The roster stopped listening for results: the pending award is forgotten.
    void drop();

    // The award undo takes back and how many of its badges are left to take back.
    QString undoSids() const { return mUndoSids; }
    int undoBadgeId() const { return mUndoBadgeId; }
    int undoCount() const { return mUndoCount; }
    // One badge was taken back; true while more are left.
    bool undoneOne();

private:
    bool mPending = false;
    QString mPendingSids;
    int mPendingBadgeId = 0;
    int mPendingCount = 0;
    QString mPendingSentence;
    QString mSentence;

    QString mUndoSids;
    int mUndoBadgeId = 0;
    int mUndoCount = 0;
};
