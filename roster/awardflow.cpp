#include "roster/awardflow.h"

#include "cloud/badgeapi.h"
#include "cloud/lessonapi.h"
#include "foundation/student.h"
#include "foundation/studentdata.h"

void AwardFlow::issue(BadgeApi &badges, const LessonApi &lessons, const Award &award)
{
    badges.badge_issue(award.studentIds, award.badge, award.reason, award.forTeams ? 1 : 0,
                       lessons.current_lesson(), award.count, award.teamIds);
}

AwardFlow::Recipients AwardFlow::recipients(int kind, const QList<int> &sids, const QList<Team> &teams,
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

QString AwardFlow::speech(const QStringList &names, int count, const QString &badgeWord)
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

AwardFlow::AwardFlow(BadgeApi &badges, const LessonApi &lessons, QObject *parent)
    : QObject(parent), mBadges(badges), mLessons(lessons)
{
    connect(&mBadges, &BadgeApi::undo_latest_badge_issue_result, this, &AwardFlow::onUndoResult);
}

void AwardFlow::listen()
{
    // A second connection would make every result arrive twice.
    if (mIssueConnection)
        return;
    mIssueConnection = connect(&mBadges, &BadgeApi::badge_issue_result, this, &AwardFlow::onIssueResult);
}

void AwardFlow::stopListening()
{
    disconnect(mIssueConnection);
    mIssueConnection = QMetaObject::Connection();
    // Its result can no longer reach us: a later result belongs to some other window's award.
    drop();
}

void AwardFlow::send(const Award &award)
{
    mPending = true;
    mAward = award;
    issue(mBadges, mLessons, award);
}

void AwardFlow::drop()
{
    mPending = false;
    mAward = Award();
}

void AwardFlow::onIssueResult(int code, const QString &msg)
{
    if (!mPending) {
        Q_EMIT award_result(Ignored, code, msg, QString());
        return;
    }
    if (code != 0 && code != 100) {
        drop();
        Q_EMIT award_result(Failure, code, msg, QString());
        return;
    }
    // Accepted: from now on undo takes back this award, all of its badges.
    mUndo = mAward;
    mUndoLeft = mAward.count;
    if (code == 100) {
        Q_EMIT award_result(Notice, code, msg, QString());
        return;
    }
    const QString sentence = mAward.sentence;
    drop();
    Q_EMIT award_result(Success, code, msg, sentence);
}

bool AwardFlow::undo()
{
    if (mUndoLeft <= 0)
        return false;
    sendUndo();
    return true;
}

void AwardFlow::sendUndo()
{
    ++mUndoRequests;
    mBadges.undo_latest_badge_issue(mUndo.studentIds, mUndo.badge.id, mUndo.forTeams ? 1 : 0,
                                    mLessons.current_lesson());
}

void AwardFlow::onUndoResult(int code, const QString &msg)
{
    // Only the answers to this flow's own requests.
    if (mUndoRequests <= 0)
        return;
    --mUndoRequests;
    if (code == 0 && mUndoLeft > 0) {
        --mUndoLeft;
        // One badge per request: the next goes once this one is taken back.
        if (mUndoLeft > 0)
            sendUndo();
    }
    Q_EMIT undo_result(code, msg, mUndoLeft);
}
