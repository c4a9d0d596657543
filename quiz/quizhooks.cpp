#include "quiz/quizhooks.h"

#include "quiz/tgroupwindowmgr.h"
#include "roster/groupselector.h"
#include "shell/shellhooks.h"

void QuizHooks::install()
{
    ShellHooks::contractTeamScores = [] { TGroupWindowMgr::instance()->Contract(); };
    ShellHooks::resetTeamScores = [] { TGroupWindowMgr::instance()->reset(); };
    GroupSelector::teamScorePanel = [](const QList<TeamInfo *> &teams) {
        TGroupWindowMgr::instance()->setData(teams);
    };
}
