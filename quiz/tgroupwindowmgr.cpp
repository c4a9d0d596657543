#include "quiz/tgroupwindowmgr.h"

#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "quiz/tgroupresultwindow2.h"

TGroupWindowMgr::~TGroupWindowMgr()
{
    delete mPanel;
}

int TGroupWindowMgr::panelY() const
{
    return Settings::instance()->usableScreenHeight() - scaledInt(325);
}

TGroupResultWindow2 *TGroupWindowMgr::panel()
{
    // The panel deletes itself if it is ever closed; a new one takes its place rather than
    // leaving the quizzes a dangling pointer.
    if (!mPanel) {
        mPanel = new TGroupResultWindow2;
        mPanel->resize(scaledInt(428), scaledInt(325));
        mPanel->move(mPanel->expandedPos());
    }
    return mPanel;
}

void TGroupWindowMgr::Expand()
{
    TGroupResultWindow2 *p = panel();
    if (p->isVisible()) {
        p->expand();
        return;
    }
    p->move(p->expandedPos());
    p->show();
}

void TGroupWindowMgr::Contract()
{
    TGroupResultWindow2 *p = panel();
    if (p->isVisible())
        p->collapse();
}

void TGroupWindowMgr::reset()
{
    TGroupResultWindow2 *p = panel();
    p->clearTeams();
    const QRect area = ScreenPlacement::usableArea();
    p->move(area.x() + area.width(), panelY());
}

void TGroupWindowMgr::setData(const QList<TeamInfo *> &teams)
{
    panel()->setTeams(teams);
}

void TGroupWindowMgr::updateData(const QList<TeamInfo *> &teams, const QString &mode)
{
    panel()->updateTeams(teams, mode);
}

void TGroupWindowMgr::clearCurrentScores()
{
    panel()->clearCurrentScores();
}

void TGroupWindowMgr::commitScores(const QString &mode)
{
    panel()->commitScores(mode);
}

void TGroupWindowMgr::addScore(int teamId, int delta)
{
    panel()->addScore(teamId, delta);
}
