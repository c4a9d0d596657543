// Badge counts: the class totals of every student (with the pet points), the leaderboards'
// filtered counts and the weekly progress ranking.
#include "cloud/badgeapi.h"

#include "cloud/badgestore.h"
#include "cloud/petapi.h"
#include "cloud/petstore.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QJsonArray>

#include <algorithm>

// The reference leads to the stored list itself, which the next reply to get_badge_count clears
// and refills in place. Copy the rows before keeping them past a return to the event loop.
const QList<StudentBadgeCount> &BadgeApi::badgeCounts() const
{
    return mBadges->badgeCounts;
}

// A separate list from badgeCounts: a filtered request replaces these rows and leaves the class
// totals alone.
const QList<StudentBadgeCount> &BadgeApi::badgeCounts1() const
{
    return mBadges->badgeCounts1;
}

const QList<ProgressRank> &BadgeApi::progressRanks() const
{
    return mBadges->progressRanks;
}

// Asks for the totals with neither an issuer nor a badge filter. The call returns before the reply
// is in; onGetBadgeCountFinished fills the list and then emits the result.
void BadgeApi::get_badge_count(const QString &groupId)
{
    qInfo() << "get_badge_count";
    const QString u =
        mArea->url(PlatformArea::Base::Platform, QStringLiteral("/student/badgecount.htm"),
                   {{QStringLiteral("groupId"), groupId}, {QStringLiteral("type"), QStringLiteral("6")}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &BadgeApi::onGetBadgeCountFinished);
}

void BadgeApi::onGetBadgeCountFinished(QReplyTimeout *guard)
{
    // Clearing comes before takeReply, so a reply that fails for a reason other than a timeout
    // leaves an empty list instead of old totals. After a timeout the previous rows stay.
    if (!guard->isTimeout())
        mBadges->badgeCounts.clear();
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("badge count")}, &BadgeApi::get_badge_count_result, &reply))
        return;
    for (const QJsonValue &value : reply.object.value(QLatin1String("datas")).toArray()) {
        const StudentBadgeCount c = StudentBadgeCount::fromClassTotals(value.toObject());
        qDebug().noquote().nospace() << "sid: " << c.sid << " name: " << c.empName
                                     << " availablePetPoints: " << c.availablePetPoints;
        mBadges->badgeCounts.append(c);
        // The points also go to the pet store, keyed by sid: a later row with the same sid
        // replaces the earlier value, and students absent from this reply keep the entry they had.
        mArea->client().pets()->mPets->petPointsBySid.insert(c.sid, c.availablePetPoints);
    }
    // Highest positive count first. The sort is stable, so ties keep the reply's order: counts 3,
    // 5, 3 become 5, 3, 3 with the first 3 still ahead. It runs before the signal because
    // receivers read the list from there.
    std::stable_sort(mBadges->badgeCounts.begin(), mBadges->badgeCounts.end(),
                     [](const StudentBadgeCount &a, const StudentBadgeCount &b) {
                         return a.positiveBadgeCount > b.positiveBadgeCount;
                     });
    Q_EMIT get_badge_count_result(ReplyCode::Success, QString());
}

// Both filters are optional. An issueRole of 0 adds no issuer, and a badgeId of 0 or below -2 adds
// no badge. For example, issueRole -1 with badgeId -2 sends teacherUserId and prop=1, while
// issueRole 2 with badgeId 15 sends issueRole=2 and badgeId=15.
void BadgeApi::get_badge_count1(const QString &groupId, int type, int issueRole, int badgeId)
{
    qInfo() << "get_badge_count1";
    PlatformParams query{{QStringLiteral("groupId"), groupId},
                         {QStringLiteral("type"), QString::number(type)}};
    // Issuer: the acting teacher's own awards, or an issuer role as the platform numbers them.
    if (issueRole < 0)
        query.append({QStringLiteral("teacherUserId"), QString::number(mArea->client().teacherUserId())});
    else if (issueRole > 0)
        query.append({QStringLiteral("issueRole"), QString::number(issueRole)});
    // Badge: one badge of the list, or one of the two kinds.
    if (badgeId >= 1)
        query.append({QStringLiteral("badgeId"), QString::number(badgeId)});
    else if (badgeId == -1)
        query.append({QStringLiteral("prop"), QStringLiteral("0")});
    else if (badgeId == -2)
        query.append({QStringLiteral("prop"), QStringLiteral("1")});
    const QString u =
        mArea->url(PlatformArea::Base::Platform, QStringLiteral("/student/badgecount.htm"), query);
    qDebug().noquote() << u;
    mArea->sendGet(u, &BadgeApi::onGetBadgeCountFinished1);
}

void BadgeApi::onGetBadgeCountFinished1(QReplyTimeout *guard)
{
    if (!guard->isTimeout())
        mBadges->badgeCounts1.clear();
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("badge count")}, &BadgeApi::get_badge_count_result1, &reply))
        return;
    // A missing "datas", or one that is no array, reads as an empty array, so such a reply ends in
    // success with an empty list.
    for (const QJsonValue &value : reply.object.value(QLatin1String("datas")).toArray()) {
        const StudentBadgeCount c = StudentBadgeCount::fromFiltered(value.toObject());
        qDebug().noquote().nospace() << "sid: " << c.sid << " name: " << c.empName;
        mBadges->badgeCounts1.append(c);
    }
    // Ordered by sortPoints, not by positiveBadgeCount as the class totals are; equal points keep
    // the reply's order.
    std::stable_sort(
        mBadges->badgeCounts1.begin(), mBadges->badgeCounts1.end(),
        [](const StudentBadgeCount &a, const StudentBadgeCount &b) { return a.sortPoints > b.sortPoints; });
    Q_EMIT get_badge_count_result1(ReplyCode::Success, QString());
}

// Zero or a negative badgeId asks for the ranking over all badges; the -1 and -2 of
// get_badge_count1 have no special meaning here.
void BadgeApi::get_progress_rank(const QString &groupId, int badgeId)
{
    PlatformParams query{{QStringLiteral("groupId"), groupId}};
    if (badgeId > 0)
        query.append({QStringLiteral("badgeId"), QString::number(badgeId)});
    const QString u =
        mArea->url(PlatformArea::Base::Platform, QStringLiteral("/student/badge/weekcount.htm"), query);
    qDebug().noquote() << u;
    mArea->sendGet(u, &BadgeApi::onGetProgressRankFinished);
}

void BadgeApi::onGetProgressRankFinished(QReplyTimeout *guard)
{
    if (!guard->isTimeout())
        mBadges->progressRanks.clear();
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("progress rank")}, &BadgeApi::get_progress_rank_result,
                          &reply))
        return;
    // The platform's order stands, even where "ranking" is not ascending.
    for (const QJsonValue &value : reply.object.value(QLatin1String("datas")).toArray()) {
        const ProgressRank r = ProgressRank::fromJson(value.toObject());
        qDebug().noquote().nospace() << "sid: " << r.sid << " name: " << r.empName << " sex: " << r.sex
                                     << " incPoint: " << r.incPoint << " incCount: " << r.incCount
                                     << " lwCount: " << r.lwCount << " lwPoint: " << r.lwPoint
                                     << " llwCount: " << r.llwCount << " llwPoint: " << r.llwPoint
                                     << " ranking: " << r.ranking;
        mBadges->progressRanks.append(r);
    }
    Q_EMIT get_progress_rank_result(ReplyCode::Success, QString());
}
