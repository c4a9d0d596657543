#pragma once

#include "cloud/teaminfo.h"

#include <QList>
#include <QString>
#include <QVector>

// Team records as the team-score chart and panel take them, made up in a line of a test.
namespace TeamRecords {

inline TeamInfo team(int id, const QString &name, int total, int current = 0)
{
    TeamInfo t;
    t.teamId = id;
    t.teamName = name;
    t.totalScore = total;
    t.currentScore = current;
    return t;
}

// The records by address, as the chart holds them; `records` must outlive the list.
inline QList<TeamInfo *> pointers(QVector<TeamInfo> &records)
{
    QList<TeamInfo *> list;
    for (TeamInfo &r : records)
        list << &r;
    return list;
}

} // namespace TeamRecords
