#include "quiz/teamscoreboard.h"

#include <QDebug>

namespace {

template <class Hook, class... Args>
void callTeamScoreHook(const Hook &hook, const char *name, Args &&...args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
    else
        qInfo().noquote() << QStringLiteral("no team-score panel for ") + QLatin1String(name);
}

} // namespace

void TeamScoreBoard::callSetData(const QList<TeamInfo *> &teams)
{
    callTeamScoreHook(setData, "setData", teams);
}

void TeamScoreBoard::callExpand()
{
    callTeamScoreHook(expand, "Expand");
}

void TeamScoreBoard::callClearCurrentScores()
{
    callTeamScoreHook(clearCurrentScores, "clearCurrentScores");
}

void TeamScoreBoard::callAddScore(int sid, int delta)
{
    callTeamScoreHook(addScore, "addScore", sid, delta);
}

void TeamScoreBoard::callCommitScores(const QString &mode)
{
    callTeamScoreHook(commitScores, "commitScores", mode);
}
