#include "cloud/classteamrequests.h"

#include "cloud/classdataapi.h"
#include "foundation/logging.h"

#include "cloud/classdatastore.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "cloud/seatlayout.h"
#include "foundation/classcontext.h"
#include "foundation/datadir.h"
#include "foundation/pathguard.h"
#include "foundation/qreplytimeout.h"
#include "foundation/storedfile.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>

namespace {

QString teamKey(const QString &classId, int kind)
{
    return QStringLiteral("team_%1_%2").arg(classId).arg(kind);
}

QString seatKey(const QString &classId, int kind)
{
    return QStringLiteral("seat_%1_%2").arg(classId).arg(kind);
}

// The body as the platform sent it, for the log, without taking it from the reply.
QString peekTeamReply(QReplyTimeout *guard)
{
    return replyExcerpt(guard->peekAll());
}

} // namespace

QString ClassTeamRequests::teamSeatFilePath(const QString &classId, int kind)
{
    const QString name = seatKey(classId, kind) + QStringLiteral(".config");
    QString why;
    const QString path = pathInsideFolder(DataDir::instance()->path + QStringLiteral("/seat"), name, &why);
    if (path.isEmpty())
        qWarning().noquote() << QStringLiteral("team seat file refused (") + why + QStringLiteral("): ") +
                                    name;
    return path;
}

void ClassTeamRequests::get_team(const QString &classId, int kind)
{
    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/class/student/team.htm"));
    const QByteArray body =
        encodeParams({{QStringLiteral("groupId"), classId}, {QStringLiteral("type"), QString::number(kind)}});
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea.sendPost(u, body, [this, classId, kind](QReplyTimeout *guard) {
        onTeamRequestFinished(guard, classId, kind);
    });
}

void ClassTeamRequests::onTeamRequestFinished(QReplyTimeout *guard, const QString &classId, int kind)
{
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, {QStringLiteral("team")}, &ClassDataApi::get_team_result, &reply))
        return;
    QList<Team> teams;
    const QJsonArray datas = reply.object.value(QLatin1String("datas")).toArray();
    for (const QJsonValue &value : datas) {
        teams.append(Team::fromJson(value.toObject()));
        qDebug().noquote().nospace() << "team name: " << teams.last().name << " id: " << teams.last().id;
    }
    mStore.teams.insert(teamKey(classId, kind), teams);
    Q_EMIT mApi.get_team_result(ReplyCode::Success, QString());
}

void ClassTeamRequests::save_team(const QString &classId, int kind, const Team &team)
{
    PlatformParams form{{QStringLiteral("groupId"), classId},
                        {QStringLiteral("type"), QString::number(kind)}};
    // A team without an id is a new one.
    if (team.id > 0)
        form.append({QStringLiteral("teamId"), QString::number(team.id)});
    if (!team.name.isEmpty())
        form.append({QStringLiteral("teamName"), team.name});
    if (kind == ClassContext::MyGroup1 || kind == ClassContext::MyGroup2)
        form.append({QStringLiteral("teacherUserId"), QString::number(mArea.client().teacherUserId())});
    for (const TeamMember &member : team.members) {
        form.append({QStringLiteral("sid"), QString::number(member.sid)});
        form.append({QStringLiteral("role"), QString::number(member.role)});
    }
    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/class/student/teamsave.htm"));
    const QByteArray body = encodeParams(form);
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea.sendPost(u, body, [this](QReplyTimeout *guard) { onSaveTeamFinished(guard); });
}

void ClassTeamRequests::onSaveTeamFinished(QReplyTimeout *guard)
{
    qDebug().noquote() << QStringLiteral("save team result: ") + peekTeamReply(guard);
    PlatformArea::ReplyRules rules{QStringLiteral("save team")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, rules, &ClassDataApi::save_team_result, &reply))
        return;
    Q_EMIT mApi.save_team_result(ReplyCode::Success, QString());
}

void ClassTeamRequests::delete_team(const QStringList &teamIds, int kind)
{
    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/class/student/teamdel.htm"));
    const QByteArray body = encodeParams({{QStringLiteral("ids"), teamIds.join(QLatin1Char(','))},
                                          {QStringLiteral("type"), QString::number(kind)}});
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea.sendPost(u, body, [this](QReplyTimeout *guard) { onDeleteTeamFinished(guard); });
}

void ClassTeamRequests::onDeleteTeamFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("delete team")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, rules, &ClassDataApi::delete_team_result, &reply))
        return;
    Q_EMIT mApi.delete_team_result(ReplyCode::Success, QString());
}

void ClassTeamRequests::get_team_seat(const QString &classId, int kind)
{
    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/user/data.htm"),
                                {{QStringLiteral("key"), seatKey(classId, kind)}});
    qDebug().noquote() << u;
    mArea.sendGet(
        u, [this, classId, kind](QReplyTimeout *guard) { onGetTeamSeatFinished(guard, classId, kind); });
}

void ClassTeamRequests::onGetTeamSeatFinished(QReplyTimeout *guard, const QString &classId, int kind)
{
    if (!guard->isTimeout())
        qDebug().noquote() << peekTeamReply(guard);
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, {QStringLiteral("team seat")}, &ClassDataApi::get_team_seat_result, &reply))
        return;

    const QByteArray text = reply.object.value(QLatin1String("datas"))
                                .toObject()
                                .value(QLatin1String("data"))
                                .toString()
                                .toUtf8();
    QList<SeatGroup *> groups = parseSeatLayout(text);
    const bool fromPlatform = !groups.isEmpty();
    // Only the public chart has a local copy.
    const QString file = kind == ClassContext::PublicGroup ? teamSeatFilePath(classId, kind) : QString();
    if (!fromPlatform && !file.isEmpty()) {
        QFile local(file);
        if (local.open(QIODevice::ReadOnly)) {
            qInfo().noquote() << QStringLiteral("read local team seat config: ") + file;
            groups = parseSeatLayout(local.readAll());
        }
    }
    // The local copy follows the platform's chart, and only a chart the platform itself gave:
    // a chart read back from the file must not be overwritten by the platform's empty text.
    if (fromPlatform && !file.isEmpty() && mApi.is_head_teacher(classId)) {
        qInfo().noquote() << QStringLiteral("write local team seat config: ") + file;
        QString why;
        if (!StoredFile::replace(file, text, &why)) {
            qWarning().noquote() << QStringLiteral("write local team seat config failed: ") + file;
            StoredFile::tellNotWritten(file, why);
        }
    }
    mStore.replaceTeamSeats(seatKey(classId, kind), groups);
    Q_EMIT mApi.get_team_seat_result(ReplyCode::Success, QString());
}

void ClassTeamRequests::upload_team_seat(const QString &classId, int kind, const QByteArray &layout)
{
    const QString key = seatKey(classId, kind);
    PlatformParams form{{QStringLiteral("key"), key}};
    // For the public chart the platform files the data under the class.
    if (kind == ClassContext::PublicGroup)
        form.append({QStringLiteral("userId"), classId});
    form.append({QStringLiteral("data"), QString::fromUtf8(layout)});

    // The chart shows at once, whether or not the upload gets through.
    mStore.replaceTeamSeats(key, parseSeatLayout(layout));

    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/user/data.htm"));
    qDebug().noquote() << u;
    mArea.sendPost(u, encodeParams(form), [this](QReplyTimeout *guard) { onUploadTeamSeatFinished(guard); });
}

void ClassTeamRequests::onUploadTeamSeatFinished(QReplyTimeout *guard)
{
    if (!guard->isTimeout())
        qDebug().noquote() << peekTeamReply(guard);
    PlatformArea::ReplyRules rules{QStringLiteral("upload team seat")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, rules, &ClassDataApi::upload_team_seat_result, &reply))
        return;
    Q_EMIT mApi.upload_team_seat_result(ReplyCode::Success, QString());
}

QList<Team> ClassTeamRequests::team_data(const QString &classId, int kind, bool *found) const
{
    if (found)
        *found = false;
    const auto it = mStore.teams.constFind(teamKey(classId, kind));
    if (it == mStore.teams.constEnd())
        return {};
    if (found)
        *found = true;
    return it.value();
}

QList<Team> ClassTeamRequests::current_team_data() const
{
    const ClassContext *context = &mArea.client().classContext();
    return team_data(context->classId, context->groupType());
}

QList<SeatGroup *> ClassTeamRequests::team_seat_data(const QString &classId, int kind, bool *found) const
{
    if (found)
        *found = false;
    QList<SeatGroup *> groups;
    const auto it = mStore.teamSeats().constFind(seatKey(classId, kind));
    if (it != mStore.teamSeats().constEnd()) {
        groups = it.value();
        if (found)
            *found = true;
    }
    // A chart that no longer fits the teams (teams added or removed since) is not handed out.
    if (compareSeatLayoutTeams(groups, team_data(classId, kind)) != 0)
        return {};
    return groups;
}

QList<SeatGroup *> ClassTeamRequests::current_team_seat_data() const
{
    const ClassContext *context = &mArea.client().classContext();
    return team_seat_data(context->classId, context->groupType());
}
