// App menu: the school's display words for some features, kept as alias.txt in the data
// directory for the menu alias map; and the school configuration.
#include "cloud/platmgr.h"

#include "cloud/classdatastore.h"
#include "foundation/datadir.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QSaveFile>

void PlatMgr::get_app_menu(int classId)
{
    sendGet(url(Base::CmdClient, QStringLiteral("/app/menu.htm"),
                {{QStringLiteral("groupId"), QString::number(classId)}}),
            &PlatMgr::onGetAppMenuFinished);
}

void PlatMgr::onGetAppMenuFinished(QReplyTimeout *guard)
{
    ReplyRules rules{QStringLiteral("get app menu")};
    rules.checkSession = false;
    rules.unreadableIsDataError = true;
    Reply reply;
    if (!takeReply(guard, rules, &PlatMgr::get_app_menu_result, &reply))
        return;
    const QString path = DataDir::instance()->path + QStringLiteral("/alias.txt");
    // Written whole through a temporary file, so a failed write keeps the previous menu.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.commit())
        qWarning().noquote() << QStringLiteral("write alias file failed: ") + path;
    Q_EMIT get_app_menu_result(ReplyCode::Success, path);
}

// School configuration: the school's own words for praise and needs-improvement badges.
QString PlatMgr::positiveBadgeAlias() const
{
    return mClassData->positiveBadgeAlias;
}

QString PlatMgr::negativeBadgeAlias() const
{
    return mClassData->negativeBadgeAlias;
}

void PlatMgr::get_school_config(const QString &classId)
{
    const QString u =
        url(Base::Platform, QStringLiteral("/school/config.htm"), {{QStringLiteral("groupId"), classId}});
    qDebug().noquote() << u;
    sendGet(u, &PlatMgr::onGetSchoolConfigFinished);
}

void PlatMgr::onGetSchoolConfigFinished(QReplyTimeout *guard)
{
    ReplyRules rules{QStringLiteral("get school config")};
    rules.checkSession = false;
    Reply reply;
    if (!takeReply(guard, rules, &PlatMgr::get_school_config_result, &reply))
        return;
    const QJsonObject config =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("config")).toObject();
    // Both are always set: a word the school left out brings back the default.
    mClassData->positiveBadgeAlias = config.value(QLatin1String("positiveBadgeAlias")).toString().trimmed();
    mClassData->negativeBadgeAlias = config.value(QLatin1String("negativeBadgeAlias")).toString().trimmed();
    Q_EMIT get_school_config_result(ReplyCode::Success, QString());
}
