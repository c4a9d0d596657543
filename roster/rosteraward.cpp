/*
 * Works out who receives an award, words its announcement, and tracks one award from sending to
 * answer and undo. send merely stores the pending award, and take judges the reply code. An
 * accepted award is copied to the undo fields, which drop leaves alone, so a failed award keeps
 * the previous undo target.
 */
#include "roster/rosteraward.h"

#include "foundation/student.h"
#include "foundation/studentdata.h"

// Kind 0 takes students, kind 2 teams; any other kind gives empty lists. For teams the names are
// filled whatever withNames says, and members missing from the roster are left out while the
// team's id stays.
RosterAward::Recipients RosterAward::recipients(int kind, const QList<int> &sids, const QList<Team> &teams,
                                                bool withNames)
{
    Recipients out;
    const StudentData *roster = StudentData::instance();
    if (kind == 0) {
        for (const int sid : sids) {
            out.studentIds << QString::number(sid);
            if (withNames)
                out.names << roster->nameBySid(sid);
        }
    } else if (kind == 2) {
        for (const Team &team : teams) {
            out.teamIds << QString::number(team.id);
            for (const TeamMember &member : team.members) {
                Student student;
                if (!roster->findBySid(member.sid, student))
                    continue;
                out.studentIds << QString::number(student.sid);
                out.names << student.empName;
            }
        }
    }
    return out;
}

// Spells out at most three names: for five names and a count of 2 the first three are followed by
// 等5位同学获得2枚.
QString RosterAward::speech(const QStringList &names, int count, const QString &badgeWord)
{
    const QString sep = QStringLiteral("、");
    if (names.size() == 1)
        return QStringLiteral("%1获得%2枚%3").arg(names.first()).arg(count).arg(badgeWord);
    if (names.size() > 3)
        return QStringLiteral("%1等%2位同学获得%3枚%4")
            .arg(names.mid(0, 3).join(sep))
            .arg(names.size())
            .arg(count)
            .arg(badgeWord);
    return QStringLiteral("%1%2位同学获得%3枚%4")
        .arg(names.join(sep))
        .arg(names.size())
        .arg(count)
        .arg(badgeWord);
}

void RosterAward::send(const QString &sids, int badgeId, int count, const QString &sentence)
{
    mPending = true;
    mPendingSids = sids;
    mPendingBadgeId = badgeId;
    mPendingCount = count;
    mPendingSentence = sentence;
    // A sentence not yet taken from the previous award must not be spoken for this one.
    mSentence.clear();
}

RosterAward::Outcome RosterAward::take(int code)
{
    if (!mPending)
        return Ignored;
    if (code != 0 && code != 100) {
        drop();
        return Failure;
    }
    // Accepted: from now on undo takes back this award, all of its badges.
    mUndoSids = mPendingSids;
    mUndoBadgeId = mPendingBadgeId;
    mUndoCount = mPendingCount;
    // A notice leaves the award pending, so a later code 0 still ends in Success and releases the
    // sentence.
    if (code == 100)
        return Notice;
    mSentence = mPendingSentence;
    drop();
    return Success;
}

QString RosterAward::takeSentence()
{
    QString out;
    out.swap(mSentence);
    return out;
}

void RosterAward::drop()
{
    mPending = false;
    mPendingSids.clear();
    mPendingBadgeId = 0;
    mPendingCount = 0;
    mPendingSentence.clear();
}

// Tells whether badges remain to be undone: a count of 3 gives true, true, false, and 0 stays 0.
bool RosterAward::undoneOne()
{
    if (mUndoCount > 0)
        --mUndoCount;
    return mUndoCount > 0;
}
