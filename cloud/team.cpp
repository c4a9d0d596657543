#include "cloud/team.h"

#include <QJsonArray>
#include <QJsonObject>

Team Team::fromJson(const QJsonObject &object)
{
    Team team;
    team.id = object.value(QLatin1String("id")).toInt();
    team.name = object.value(QLatin1String("name")).toString();
    const QJsonArray members = object.value(QLatin1String("member")).toArray();
    for (const QJsonValue &value : members) {
        const QJsonObject m = value.toObject();
        TeamMember member;
        member.role = m.value(QLatin1String("role")).toInt();
        member.sid = m.value(QLatin1String("sid")).toInt();
        member.studentName = m.value(QLatin1String("studentName")).toString();
        team.members.append(member);
    }
    return team;
}

int Team::idOfMember(const QList<Team> &teams, int sid)
{
    for (const Team &team : teams) {
        for (const TeamMember &member : team.members) {
            if (member.sid == sid)
                return team.id;
        }
    }
    return -1;
}
