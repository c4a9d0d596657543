#include "cloud/classdataapi.h"

#include "cloud/classdatastore.h"
#include "cloud/platformarea.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>

// School configuration: the school's own words for praise and needs-improvement badges.
QString ClassDataApi::positiveBadgeAlias() const
{
    return mClassData->positiveBadgeAlias;
}

QString ClassDataApi::negativeBadgeAlias() const
{
    return mClassData->negativeBadgeAlias;
}

void ClassDataApi::get_school_config(const QString &classId)
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/school/config.htm"),
                                 {{QStringLiteral("groupId"), classId}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &ClassDataApi::onGetSchoolConfigFinished);
}

void ClassDataApi::onGetSchoolConfigFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("get school config")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &ClassDataApi::get_school_config_result, &reply))
        return;
    const QJsonObject config =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("config")).toObject();
    // Both are always set: a word the school left out brings back the default.
    mClassData->positiveBadgeAlias = config.value(QLatin1String("positiveBadgeAlias")).toString().trimmed();
    mClassData->negativeBadgeAlias = config.value(QLatin1String("negativeBadgeAlias")).toString().trimmed();
    Q_EMIT get_school_config_result(ReplyCode::Success, QString());
}
