#include "quiz/teamscoreboard.h"

#include <QDebug>

namespace {

TeamScoreBoard *gPanel = nullptr;

// The panel, or null after logging that there is none for `call`.
TeamScoreBoard *panelFor(const char *call)
{
    if (!gPanel)
        qInfo().noquote() << QStringLiteral("no team-score panel for ") + QLatin1String(call);
    return gPanel;
}

} // namespace

void TeamScoreBoard::setPanel(TeamScoreBoard *panel)
{
    gPanel = panel;
}

void TeamScoreBoard::callSetData(const QList<TeamInfo *> &teams)
{
    if (TeamScoreBoard *panel = panelFor("setData"))
        panel->setData(teams);
}

void TeamScoreBoard::callExpand()
{
    if (TeamScoreBoard *panel = panelFor("Expand"))
        panel->expand();
}

void TeamScoreBoard::callClearCurrentScores()
{
    if (TeamScoreBoard *panel = panelFor("clearCurrentScores"))
        panel->clearCurrentScores();
}

void TeamScoreBoard::callAddScore(int sid, int delta)
{
    if (TeamScoreBoard *panel = panelFor("addScore"))
        panel->addScore(sid, delta);
}

void TeamScoreBoard::callCommitScores(const QString &mode)
{
    if (TeamScoreBoard *panel = panelFor("commitScores"))
        panel->commitScores(mode);
}
