#pragma once

#include "cloud/teammember.h"

#include <QList>
#include <QString>

class QJsonObject;

// One team of a class and team kind. Id 0 is a team the platform has not stored yet.
struct Team
{
    int id = 0;
    QString name;
    QList<TeamMember> members;

    // Reads the platform's team object ("id", "name", "member" with "sid", "studentName", "role");
    // missing numbers read as 0.
    static Team fromJson(const QJsonObject &object);
    // The id of the first of `teams` that has the student as a member, or -1 when none has.
    static int idOfMember(const QList<Team> &teams, int sid);
};
