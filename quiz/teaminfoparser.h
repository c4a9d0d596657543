#pragma once

#include <QList>
#include <QString>

struct TeamInfo;

// Reads the phone's team-score JSON array ("teamId", "rank", "teamName", "currentScore",
// "totalScore", "hasCompleted"; missing keys read as 0, empty text or false) into new records
// appended to out, which the caller owns. Text that is not JSON is logged and gives false; a
// document that is not an array gives no records.
bool parseTeamInfos(const QString &teamInfos, QList<TeamInfo *> &out);
