#pragma once

#include <QList>
#include <QString>

struct TeamInfo;

// The one team-score side panel at the right screen edge, as the panel, the roster and the
// features reach it. The quick question fills it with the class's teams (setData, expand), then
// for each question runs clearCurrentScores, addScore(team, 1) per right answerer's team and
// commitScores("manual"); the group competition sends whole lists (updateData with "manual"); the
// roster's team view shows the lesson's totals (setData); the panel draws it in when it slides
// in itself (contract) and empties it on logout (reset). Team lists are passed as pointers: the
// side panel copies the records, and the caller keeps and frees its own.
//
// Implemented by the quiz folder over its side panel window and provided to the feature registry
// by its install function; while none is provided each call only logs.
class TeamScoreBoard
{
public:
    virtual ~TeamScoreBoard() = default;

    virtual void setData(const QList<TeamInfo *> &teams) = 0;
    virtual void updateData(const QList<TeamInfo *> &teams, const QString &mode) = 0;
    // Slides the side panel open at the right screen edge.
    virtual void expand() = 0;
    // Draws a shown side panel in to its arrow strip; a hidden one stays hidden.
    virtual void contract() = 0;
    // Forgets its teams (logout, class change).
    virtual void reset() = 0;
    // Every team's points of the current question become 0 until the next commit.
    virtual void clearCurrentScores() = 0;
    // The team (its id among the class's teams) gains `delta` in its total and current points;
    // a team the panel does not show gains nothing.
    virtual void addScore(int teamId, int delta) = 0;
    // The chart takes the new points ("manual": the rockets of the teams that gained fly).
    virtual void commitScores(const QString &mode) = 0;

    // The provided board, or one that only logs each call while none is provided.
    static TeamScoreBoard &provided();
};
