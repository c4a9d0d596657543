#pragma once

#include <QList>
#include <QString>

class ClassContext;
class ClassDataApi;
class ClassDataStore;
class PlatformArea;
class QReplyTimeout;

struct TeamCompeteResult;
struct TeamInfo;

// The class data's team competition scores: the points a class's teams won in a day's lesson,
// and the upload of a finished group competition. ClassDataApi holds it and hands its requests
// on; the results go out through ClassDataApi's signals.
class TeamScoreRequests
{
public:
    TeamScoreRequests(ClassDataApi &api, PlatformArea &area, ClassDataStore &store)
        : mApi(api), mArea(area), mStore(store)
    {
    }

    int get_team_compete(const QString &classId, const QString &teamType, QString lesson, const QString &day);
    static QString teamTypeOf(const ClassContext &context);
    void upload_team_compete_scores(const QString &classId, QString lesson, QString course,
                                    const QString &day, QString totalTime, QList<TeamInfo *> teams);
    const QList<TeamCompeteResult> &team_compete_results() const;

private:
    void onTeamResultRequestFinished(QReplyTimeout *guard, int request);
    void onUploadTeamCompeteScoresFinished(QReplyTimeout *guard);

    ClassDataApi &mApi;
    PlatformArea &mArea;
    ClassDataStore &mStore;
};
