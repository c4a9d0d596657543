#pragma once

#include "cloud/teaminfo.h"

#include <QList>
#include <QString>

#include <functional>

// The quick question's way to the one team-score side panel: fill it with the class's teams, give
// each right answerer's team a point and let the rockets fly. Each call starts empty and only
// logs; the quiz folder's install function points them at the panel's manager, tests at a fake.
struct TeamScoreBoard
{
    // The panel keeps copies of the records; the caller keeps the ones it passed.
    inline static std::function<void(const QList<TeamInfo *> &teams)> setData;
    // Slides the panel open at the right screen edge.
    inline static std::function<void()> expand;
    // Every team's points of the current question become 0 until the next commit.
    inline static std::function<void()> clearCurrentScores;
    // The student's team gains `delta` in its total and current points.
    inline static std::function<void(int sid, int delta)> addScore;
    // The chart takes the new points ("manual": the rockets of the teams that gained fly).
    inline static std::function<void(const QString &mode)> commitScores;

    static void callSetData(const QList<TeamInfo *> &teams);
    static void callExpand();
    static void callClearCurrentScores();
    static void callAddScore(int sid, int delta);
    static void callCommitScores(const QString &mode);
};
