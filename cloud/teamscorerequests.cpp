#include "cloud/teamscorerequests.h"

#include "cloud/classdataapi.h"
#include "foundation/logging.h"

#include "cloud/classdatastore.h"
#include "cloud/platformarea.h"
#include "cloud/teaminfo.h"
#include "foundation/classcontext.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QJsonArray>

const QList<TeamCompeteResult> &TeamScoreRequests::team_compete_results() const
{
    return mStore.teamCompeteResults;
}

QString TeamScoreRequests::teamTypeOf(const ClassContext &context)
{
    if (context.eduCatalog == 2 || context.eduCatalog == 16)
        return QStringLiteral("2");
    if (context.eduCatalog == 15)
        return QStringLiteral("3");
    return QString::number(context.groupType());
}

int TeamScoreRequests::get_team_compete(const QString &classId, const QString &teamType, QString lesson,
                                        const QString &day)
{
    static int requests = 0;
    const int request = ++requests;
    qDebug().noquote().nospace() << classId << "  lesson" << lesson << " day: " << day;
    const QByteArray body = encodeParams({{QStringLiteral("page"), QStringLiteral("1")},
                                          {QStringLiteral("day"), day},
                                          {QStringLiteral("groupId"), classId},
                                          {QStringLiteral("teamType"), teamType},
                                          {QStringLiteral("lesson"), lesson}});
    const QString u =
        mArea.url(PlatformArea::Base::Platform, QStringLiteral("/class/student/team/bonuspointlist.htm"));
    qDebug().noquote() << "teamType: " + teamType;
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea.sendPost(u, body,
                   [this, request](QReplyTimeout *guard) { onTeamResultRequestFinished(guard, request); });
    return request;
}

void TeamScoreRequests::onTeamResultRequestFinished(QReplyTimeout *guard, int request)
{
    if (!guard->isTimeout())
        mStore.teamCompeteResults.clear();
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, {QStringLiteral("team")}, &ClassDataApi::get_team_compete_result, &reply,
                         request))
        return;
    const QJsonArray datas = reply.object.value(QLatin1String("datas")).toArray();
    for (const QJsonValue &value : datas)
        mStore.teamCompeteResults.append(TeamCompeteResult::fromJson(value.toObject()));
    Q_EMIT mApi.get_team_compete_result(ReplyCode::Success, QString(), request);
}

void TeamScoreRequests::upload_team_compete_scores(const QString &classId, QString lesson, QString course,
                                                   const QString &day, QString totalTime,
                                                   QList<TeamInfo *> teams)
{
    PlatformParams form{{QStringLiteral("groupId"), classId},
                        {QStringLiteral("lesson"), lesson},
                        {QStringLiteral("course"), course},
                        {QStringLiteral("day"), day},
                        {QStringLiteral("totaltime"), totalTime}};
    for (const TeamInfo *team : qAsConst(teams)) {
        form.append({QStringLiteral("teamId"), QString::number(team->teamId)});
        form.append({QStringLiteral("score"), QString::number(team->competeScore)});
        form.append({QStringLiteral("duration"), QStringLiteral("1")});
        form.append({QStringLiteral("status"), QStringLiteral("1")});
    }
    form.append({QStringLiteral("totalTeam"), QString::number(teams.size())});
    form.append({QStringLiteral("finishTeam"), QString::number(teams.size())});
    const QString u =
        mArea.url(PlatformArea::Base::Platform, QStringLiteral("/class/student/match/save.htm"));
    const QByteArray body = encodeParams(form);
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea.sendPost(u, body, [this](QReplyTimeout *guard) { onUploadTeamCompeteScoresFinished(guard); });
}

void TeamScoreRequests::onUploadTeamCompeteScoresFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("upload team compete scores")};
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, rules, &ClassDataApi::upload_team_compete_scores_result, &reply, -1))
        return;
    const int taskId =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("taskId")).toInt();
    Q_EMIT mApi.upload_team_compete_scores_result(ReplyCode::Success, QString(), taskId);
}
