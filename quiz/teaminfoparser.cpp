#include "quiz/teaminfoparser.h"

#include "cloud/teaminfo.h"
#include "foundation/jsontext.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool parseTeamInfos(const QString &teamInfos, QList<TeamInfo *> &out)
{
    QJsonParseError error;
    const QJsonDocument document = JsonText::parse(teamInfos.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "team infos parse json error: " + error.errorString();
        return false;
    }
    const QJsonArray array = document.array();
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        auto *info = new TeamInfo;
        info->teamId = object.value(QLatin1String("teamId")).toInt();
        info->rank = object.value(QLatin1String("rank")).toInt();
        info->teamName = object.value(QLatin1String("teamName")).toString();
        info->currentScore = object.value(QLatin1String("currentScore")).toInt();
        info->totalScore = object.value(QLatin1String("totalScore")).toInt();
        info->hasCompleted = object.value(QLatin1String("hasCompleted")).toBool(false);
        out.append(info);
    }
    return true;
}
