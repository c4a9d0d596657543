// Badges: the school's badge list for a class, the class's quota and the badge pictures, and the
// counts: the class totals of every student (with the pet points), the leaderboards' filtered
// counts and the weekly progress ranking. The awards and the used badges are requests of their
// own (BadgeAwardRequests, UsedBadgeRequests) that it hands on.
#include "cloud/badgeapi.h"

#include "cloud/badgeawardrequests.h"
#include "cloud/badgestore.h"
#include "cloud/classdataapi.h"
#include "cloud/downloadapi.h"
#include "cloud/petapi.h"
#include "cloud/petstore.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "cloud/usedbadgerequests.h"
#include "foundation/datadir.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QStringList>

#include <algorithm>

BadgeApi::BadgeApi(PlatMgr &client)
    : mArea(std::make_unique<PlatformArea>(client, *this)), mBadges(std::make_unique<BadgeStore>()),
      mAwards(std::make_unique<BadgeAwardRequests>(*this, *mArea)),
      mUsedBadges(std::make_unique<UsedBadgeRequests>(*this, *mArea, *mBadges))
{
}

BadgeApi::~BadgeApi() = default;

bool BadgeApi::outcomeUncertain() const
{
    return mArea->outcomeUncertain();
}

void BadgeApi::clear()
{
    mBadges->clear();
}

const QList<Badge> &BadgeApi::badgeList() const
{
    return mBadges->badgeList;
}

const BadgeLimit &BadgeApi::badgeLimit() const
{
    return mBadges->badgeLimit;
}

void BadgeApi::get_badge_list(const QString &groupIds)
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/badge/list.htm"));
    qDebug().noquote() << u;
    mArea->sendPost(u,
                    encodeParams({{QStringLiteral("page"), QStringLiteral("1")},
                                  {QStringLiteral("pageSize"), QStringLiteral("999")},
                                  {QStringLiteral("groupIds"), groupIds}}),
                    &BadgeApi::onGetBadgeListRequestFinished);
}

void BadgeApi::onGetBadgeListRequestFinished(QReplyTimeout *guard)
{
    // A late reply keeps the list the pickers show; any other outcome starts from an empty one.
    if (!guard->isTimeout()) {
        mBadges->badgeList.clear();
        mBadges->badgeListLoaded = false;
    }
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("badge list")}, &BadgeApi::get_badge_list_result, &reply))
        return;
    for (const QJsonValue &value : reply.object.value(QLatin1String("datas")).toArray()) {
        const Badge badge = Badge::fromJson(value.toObject());
        // A badge is always given for one of its reasons: without any it cannot be given.
        if (badge.res.isEmpty()) {
            qDebug() << "----- filter empty res badge";
            continue;
        }
        mBadges->badgeList.append(badge);
    }
    mBadges->badgeListLoaded = true;
    Q_EMIT get_badge_list_result(ReplyCode::Success, QString());
}

void BadgeApi::get_badge_limit(const QString &groupId)
{
    mBadges->badgeLimit = BadgeLimit();
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/badgeissue/limit.htm"),
                                 {{QStringLiteral("groupId"), groupId}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &BadgeApi::onGetBadgeLimitRequestFinished);
}

void BadgeApi::onGetBadgeLimitRequestFinished(QReplyTimeout *guard)
{
    if (!guard->isTimeout())
        mBadges->badgeLimit = BadgeLimit();
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("badge limit")}, &BadgeApi::get_badge_limit_result, &reply))
        return;
    mBadges->badgeLimit = BadgeLimit::fromJson(reply.object.value(QLatin1String("datas")).toObject());
    Q_EMIT get_badge_limit_result(ReplyCode::Success, reply.msg);
}

QString BadgeApi::badge_img_url(int badgeId) const
{
    for (const Badge &badge : mBadges->badgeList) {
        if (badge.id == badgeId)
            return badge.imgUrl;
    }
    return QString();
}

void BadgeApi::download_badge_images()
{
    if (mBadges->badgeList.isEmpty()) {
        Q_EMIT badge_image_download_result(true);
        return;
    }
    const DataDir *dataDir = DataDir::instance();
    QDir().mkpath(dataDir->path + QStringLiteral("/badge"));

    // One task per picture file: badges whose addresses end in the same name share a file, which
    // is fetched once. The last task carries the end tag.
    QStringList paths;
    QList<DownloadTask> tasks;
    for (const Badge &badge : qAsConst(mBadges->badgeList)) {
        const QString path = dataDir->badgePath(badge.imgUrl);
        if (paths.contains(path))
            continue;
        paths.append(path);
        tasks.append(DownloadTask(badge.imgUrl, path, QStringLiteral("badge_image"), false));
    }
    tasks.last().tag = QStringLiteral("badge_image_end");
    for (const DownloadTask &task : qAsConst(tasks))
        mArea->client().downloads()->enqueueDownload(task);
    // A download under way starts the next task when it ends. Starting one beside it could fetch
    // the same picture twice at once into one temporary file (a second list while the first is
    // still loading), so the queue is only started here when it is idle.
    if (!mArea->client().downloads()->isDownloading())
        mArea->client().downloads()->startNextDownload();
}

void BadgeApi::badge_aliases(QString &praise, QString &improve) const
{
    const QString positive = mArea->client().classes()->positiveBadgeAlias();
    const QString negative = mArea->client().classes()->negativeBadgeAlias();
    praise = positive.isEmpty() ? QStringLiteral("表扬") : positive;
    improve = negative.isEmpty() ? QStringLiteral("待改进") : negative;
}

// Counts.
const QList<StudentBadgeCount> &BadgeApi::badgeCounts() const
{
    return mBadges->badgeCounts;
}

const QList<StudentBadgeCount> &BadgeApi::badgeCounts1() const
{
    return mBadges->badgeCounts1;
}

const QList<ProgressRank> &BadgeApi::progressRanks() const
{
    return mBadges->progressRanks;
}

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
        mArea->client().pets()->mPets->petPointsBySid.insert(c.sid, c.availablePetPoints);
    }
    std::stable_sort(mBadges->badgeCounts.begin(), mBadges->badgeCounts.end(),
                     [](const StudentBadgeCount &a, const StudentBadgeCount &b) {
                         return a.positiveBadgeCount > b.positiveBadgeCount;
                     });
    Q_EMIT get_badge_count_result(ReplyCode::Success, QString());
}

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
    for (const QJsonValue &value : reply.object.value(QLatin1String("datas")).toArray()) {
        const StudentBadgeCount c = StudentBadgeCount::fromFiltered(value.toObject());
        qDebug().noquote().nospace() << "sid: " << c.sid << " name: " << c.empName;
        mBadges->badgeCounts1.append(c);
    }
    std::stable_sort(
        mBadges->badgeCounts1.begin(), mBadges->badgeCounts1.end(),
        [](const StudentBadgeCount &a, const StudentBadgeCount &b) { return a.sortPoints > b.sortPoints; });
    Q_EMIT get_badge_count_result1(ReplyCode::Success, QString());
}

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

// Awards.
void BadgeApi::badge_issue(const QString &studentIds, const Badge &badge, const BadgeRes &res,
                           int calTeamBonusPoint, int lesson, int count, const QString &teamIds)
{
    mAwards->badge_issue(studentIds, badge, res, calTeamBonusPoint, lesson, count, teamIds);
}

void BadgeApi::undo_latest_badge_issue(const QString &studentIds, int badgeId, int calTeamBonusPoint,
                                       int lesson, const QDate &day)
{
    mAwards->undo_latest_badge_issue(studentIds, badgeId, calTeamBonusPoint, lesson, day);
}

void BadgeApi::badge_undo(const QList<int> &issueIds)
{
    mAwards->badge_undo(issueIds);
}

void BadgeApi::badge_undo_batch(const QString &batchNumber)
{
    mAwards->badge_undo_batch(batchNumber);
}

// Used badges.
void BadgeApi::get_used_badge(int schoolId)
{
    mUsedBadges->get_used_badge(schoolId);
}

void BadgeApi::update_used_badge(const QByteArray &json)
{
    mUsedBadges->update_used_badge(json);
}

void BadgeApi::add_used_badge(const Badge &badge, const BadgeRes &res)
{
    mUsedBadges->add_used_badge(badge, res);
}

QList<UsedBadge> BadgeApi::used_badges()
{
    return mUsedBadges->used_badges();
}
