#include "roster/awardflow.h"

#include "cloud/badgeapi.h"
#include "cloud/badgedetail.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/lessonapi.h"
#include "cloud/replycode.h"
#include "foundation/menualiasmap.h"
#include "foundation/settings.h"
#include "foundation/student.h"
#include "foundation/studentdata.h"

#include <QDebug>

void AwardFlow::issue(BadgeApi &badges, const LessonApi &lessons, const Award &award)
{
    const int lesson = award.lesson == kLessonAtSend ? lessons.current_lesson() : award.lesson;
    badges.badge_issue(award.studentIds, award.badge, award.reason, award.forTeams ? 1 : 0, lesson,
                       award.count, award.teamIds);
}

AwardFlow::Recipients AwardFlow::recipients(const StudentData &roster, int kind, const QList<int> &sids,
                                            const QList<Team> &teams, bool withNames)
{
    Recipients out;
    if (kind == 0) {
        for (const int sid : sids) {
            out.studentIds << QString::number(sid);
            if (withNames)
                out.names << roster.nameBySid(sid);
        }
    } else if (kind == 2) {
        for (const Team &team : teams) {
            out.teamIds << QString::number(team.id);
            for (const TeamMember &member : team.members) {
                Student student;
                if (!roster.findBySid(member.sid, student))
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
        return briefSpeech(names, count, badgeWord);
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

QString AwardFlow::briefSpeech(const QStringList &names, int count, const QString &badgeWord)
{
    if (names.isEmpty())
        return QString();
    if (names.size() == 1)
        return QStringLiteral("%1获得%2枚%3").arg(names.first()).arg(count).arg(badgeWord);
    return QStringLiteral("%1等同学获得%2枚%3")
        .arg(names.mid(0, 3).join(QStringLiteral("、")))
        .arg(count)
        .arg(badgeWord);
}

bool AwardFlow::spoken(const Settings &settings, const BadgeRes &reason)
{
    return settings.playBadgeAudio() && reason.bonuspoint > 0;
}

QString AwardFlow::badgeWord()
{
    return MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
}

QString AwardFlow::briefSentence(const Settings &settings, const BadgeRes &reason, const QStringList &names,
                                 int count)
{
    return spoken(settings, reason) ? briefSpeech(names, count, badgeWord()) : QString();
}

namespace {
const int kSendSlackSeconds = 10;
} // namespace

bool AwardFlow::madeBy(const BadgeDetail &row, const Award &award, const QDateTime &sentAt)
{
    if (row.status != BadgeDetail::Issued && row.status != BadgeDetail::ListedIssued)
        return false;
    if (row.badgeId != award.badge.id || (award.reason.id >= 0 && row.resId != award.reason.id))
        return false;
    const QStringList ids = award.studentIds.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (row.studentCount != ids.size() || !ids.contains(QString::number(row.studentSid)))
        return false;
    // A batch row counts its students' badges together.
    if (row.count != award.count && row.count != award.count * ids.size())
        return false;
    const QDateTime made = QDateTime::fromString(row.createTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The reply's Date has whole seconds and the send took some: a little room, far less than
    // the minutes between two awards a teacher gives alike.
    return made.isValid() && sentAt.isValid() && made >= sentAt.addSecs(-kSendSlackSeconds);
}

QString AwardFlow::unknownOutcomeText()
{
    return QStringLiteral("网络异常，未能确认是否已颁发，请先在颁发记录中查看");
}

AwardFlow::AwardFlow(BadgeApi &badges, BadgeHistoryApi &history, const LessonApi &lessons, QObject *parent)
    : QObject(parent), mBadges(badges), mHistory(history), mLessons(lessons)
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
    // Stamped now, so that taking it back later (after the bell, after midnight) names the lesson
    // and day it was made in.
    if (mAward.lesson == kLessonAtSend)
        mAward.lesson = mLessons.current_lesson();
    if (!mAward.day.isValid())
        mAward.day = mLessons.today();
    mSent.start();
    issue(mBadges, mLessons, mAward);
}

void AwardFlow::drop()
{
    disconnect(mHistoryConnection);
    mHistoryConnection = QMetaObject::Connection();
    mPending = false;
    mAward = Award();
}

void AwardFlow::onIssueResult(int code, const QString &msg)
{
    // While the history is asked, our award has had its answer: this one is another window's.
    if (!mPending || mHistoryConnection) {
        Q_EMIT award_result(Ignored, code, msg, QString());
        return;
    }
    // Timed out, cut off, or answered with nothing readable: the platform may have made the
    // award all the same, and a teacher who awards again would award twice.
    if (code == ReplyCode::Timeout || (code != 0 && code != 100 && mBadges.outcomeUncertain())) {
        qInfo().noquote() << "award of unknown outcome (" << code << msg
                          << "); asking the award history whether it was made";
        mUncertainCode = code;
        mUncertainText = code == ReplyCode::Timeout ? QStringLiteral("网络超时") : msg;
        mHistoryConnection = connect(&mHistory, &BadgeHistoryApi::get_badge_detail_list_result, this,
                                     &AwardFlow::onHistoryResult);
        mHistoryRequest = mHistory.get_badge_detail_list(0, -1);
        return;
    }
    if (code != 0 && code != 100) {
        drop();
        Q_EMIT award_result(Failure, code, msg, QString());
        return;
    }
    accept(code, msg);
}

void AwardFlow::onHistoryResult(int code, const QString &msg, int request)
{
    // Another reader's page of the history (the history window's) is not the award's check.
    if (request != mHistoryRequest)
        return;
    disconnect(mHistoryConnection);
    mHistoryConnection = QMetaObject::Connection();
    if (code != ReplyCode::Success) {
        qWarning().noquote().nospace() << "award history not read code: " << code << " msg: " << msg;
        drop();
        Q_EMIT award_result(Failure, ReplyCode::Timeout, unknownOutcomeText(), QString());
        return;
    }
    // When the award left, by the platform's own clock: its time at this answer less the time
    // since the send. Without it there is nothing to tell this award from an earlier one alike.
    const QDateTime platformNow = mHistory.badgeDetailsTime();
    if (!platformNow.isValid()) {
        qWarning() << "award history answered without its time; the award's outcome stays unknown";
        drop();
        Q_EMIT award_result(Failure, ReplyCode::Timeout, unknownOutcomeText(), QString());
        return;
    }
    const QDateTime sentAt = platformNow.addMSecs(-mSent.elapsed());
    for (const BadgeDetail &row : mHistory.badgeDetails()) {
        if (madeBy(row, mAward, sentAt)) {
            qInfo().noquote() << "award timed out but the history holds it: issue id" << row.id;
            accept(ReplyCode::Success, QString());
            return;
        }
    }
    qInfo().noquote() << "award of unknown outcome and the history does not hold it";
    drop();
    Q_EMIT award_result(Failure, mUncertainCode, mUncertainText, QString());
}

void AwardFlow::accept(int code, const QString &msg)
{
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
    mBadges.undo_latest_badge_issue(mUndo.studentIds, mUndo.badge.id, mUndo.forTeams ? 1 : 0, mUndo.lesson,
                                    mUndo.day);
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
