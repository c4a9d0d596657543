#pragma once

#include "cloud/teaminfo.h"

#include <QList>
#include <QString>

// The quick question's way to the one team-score side panel: fill it with the class's teams, give
// each right answerer's team a point and let the rockets fly. The quiz folder's install function
// sets the panel (over TGroupWindowMgr), tests a fake; while none is set each call only logs.
class TeamScoreBoard
{
public:
    virtual ~TeamScoreBoard() = default;

    // The panel keeps copies of the records; the caller keeps the ones it passed.
    virtual void setData(const QList<TeamInfo *> &teams) = 0;
    // Slides the panel open at the right screen edge.
    virtual void expand() = 0;
    // Every team's points of the current question become 0 until the next commit.
    virtual void clearCurrentScores() = 0;
    // The student's team gains `delta` in its total and current points.
    virtual void addScore(int sid, int delta) = 0;
    // The chart takes the new points ("manual": the rockets of the teams that gained fly).
    virtual void commitScores(const QString &mode) = 0;

    // The panel the calls below go to, not owned; null for none.
    static void setPanel(TeamScoreBoard *panel);

    static void callSetData(const QList<TeamInfo *> &teams);
    static void callExpand();
    static void callClearCurrentScores();
    static void callAddScore(int sid, int delta);
    static void callCommitScores(const QString &mode);
};
