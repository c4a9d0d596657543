#include "cloud/usedbadgerequests.h"

#include "cloud/badgeapi.h"

#include "cloud/badgestore.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "foundation/jsontext.h"
#include "foundation/qreplytimeout.h"
#include "foundation/settings.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int kMaxUsedBadges = 100;

QString userDataKey(int schoolId)
{
    return QStringLiteral("badge") + QString::number(schoolId);
}

} // namespace

void UsedBadgeRequests::get_used_badge(int schoolId)
{
    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/user/data.htm"),
                                {{QStringLiteral("key"), userDataKey(schoolId)}});
    qDebug().noquote() << u;
    mArea.sendGet(u, [this, schoolId](QReplyTimeout *guard) { onGetUsedBadgeFinished(guard, schoolId); });
}

void UsedBadgeRequests::onGetUsedBadgeFinished(QReplyTimeout *guard, int schoolId)
{
    if (!guard->isTimeout()) {
        qDebug().noquote() << QStringLiteral("UsedBadge:") + replyExcerpt(guard->peekAll());
        mStore.usedBadges.clear();
        mStore.usedBadgesMerged = false;
        // Until this reply has succeeded there is no stored list that an addition could extend.
        mStore.usedBadgesSchool = -1;
    }
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, {QStringLiteral("used badge")}, &BadgeApi::get_used_badge_result, &reply))
        return;
    const QString stored =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("data")).toString();
    // A text that is not an array (none stored yet) is an empty list.
    for (const QJsonValue &value : JsonText::parse(stored.toUtf8()).array()) {
        const UsedBadge u = UsedBadge::fromStored(value.toObject());
        qDebug().noquote().nospace() << "used badge title: " << u.resTitle << " points: " << u.resBonusPoint
                                     << " remark: " << u.resRemark << " resId: " << u.resId
                                     << " badgeId: " << u.badgeId;
        mStore.usedBadges.append(u);
    }
    mStore.usedBadgesSchool = schoolId;
    Q_EMIT mApi.get_used_badge_result(ReplyCode::Success, QString());
}

void UsedBadgeRequests::update_used_badge(const QByteArray &json)
{
    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/user/data.htm"));
    const QByteArray body =
        encodeParams({{QStringLiteral("key"), userDataKey(mArea.client().settings().schoolId())},
                      {QStringLiteral("data"), QString::fromUtf8(json)}});
    qDebug().noquote() << u;
    mArea.sendPost(u, body, [this](QReplyTimeout *guard) { onUpdateUsedBadgeFinished(guard); });
}

void UsedBadgeRequests::onUpdateUsedBadgeFinished(QReplyTimeout *guard)
{
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, {QStringLiteral("update used badge")}, &BadgeApi::update_used_badge_result,
                         &reply))
        return;
    Q_EMIT mApi.update_used_badge_result(ReplyCode::Success, QString());
}

void UsedBadgeRequests::add_used_badge(const Badge &badge, const BadgeRes &res)
{
    qInfo().noquote().nospace() << "append used badge id: " << badge.id << " resId: " << res.id
                                << " title: " << res.title;
    // The upload replaces the whole stored list. Without the stored list in hand (not arrived yet,
    // failed to load, another teacher's or another school's) it would wipe the teacher's saved
    // badges, so nothing is added or sent.
    const int school = mArea.client().settings().schoolId();
    if (mStore.usedBadgesSchool < 0 || mStore.usedBadgesSchool != school) {
        qWarning().noquote().nospace()
            << "used badges of school " << school << " are not loaded, the badge is not saved";
        Q_EMIT mApi.update_used_badge_result(ReplyCode::Failed,
                                             QStringLiteral("常用列表尚未加载，请稍后重试"));
        return;
    }
    mStore.usedBadges.prepend(UsedBadge::fromPair(badge, res));
    while (mStore.usedBadges.size() > kMaxUsedBadges)
        mStore.usedBadges.removeLast();
    update_used_badge(UsedBadge::storedJson(mStore.usedBadges));
}

QList<UsedBadge> UsedBadgeRequests::used_badges()
{
    if (mStore.usedBadgesMerged)
        return mStore.usedBadges;
    QList<UsedBadge> merged;
    for (const UsedBadge &u : qAsConst(mStore.usedBadges)) {
        for (const Badge &badge : qAsConst(mStore.badgeList)) {
            if (badge.id != u.badgeId)
                continue;
            for (const BadgeRes &res : badge.res) {
                if (res.id != u.resId)
                    continue;
                UsedBadge m = u;
                m.imgUrl = badge.imgUrl;
                m.minBonuspoint = res.minBonuspoint;
                m.maxBonuspoint = res.maxBonuspoint;
                qDebug().noquote().nospace() << "min: " << m.minBonuspoint << " max: " << m.maxBonuspoint;
                merged.append(m);
            }
        }
    }
    // Without a badge list nothing can be matched; the stored entries stay as they are until
    // the list has arrived, so that they are neither lost here nor by the next upload.
    if (!mStore.badgeListLoaded)
        return merged;
    mStore.usedBadges = merged;
    mStore.usedBadgesMerged = true;
    return merged;
}
