// Badges: the school's badge list for a class, the class's quota and the badge pictures.
#include "cloud/badgeapi.h"

#include "cloud/badgestore.h"
#include "cloud/classdataapi.h"
#include "cloud/downloadapi.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "foundation/datadir.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QStringList>

BadgeApi *BadgeApi::instance()
{
    return PlatMgr::instance()->badges();
}

BadgeApi::BadgeApi(PlatMgr &client)
    : mArea(std::make_unique<PlatformArea>(client, *this)), mBadges(std::make_unique<BadgeStore>())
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
