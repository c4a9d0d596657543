#pragma once

#include "cloud/studentbadgecount.h"
#include "cloud/teamcompeteresult.h"
#include "shell/featureservices.h"

#include <QList>
#include <QObject>

// The roster's refresh, without a screen: the class's badge counts, the lesson's team points and
// the school's badge limits asked for together, and the answers of the first two heard once for
// the whole roster, which the flow passes on to the views that show them. Answers to another
// part's requests (a class loaded, the badge history left) are passed on too: what the client
// holds is the class's newest, whoever asked. A failed answer changes nothing shown.
class RosterRefreshFlow : public QObject
{
    Q_OBJECT
public:
    explicit RosterRefreshFlow(const FeatureServices &services, QObject *parent = nullptr);

    // Asks for the badge counts, the team points and the badge limits, in that order.
    void refresh();
    // The same requests for a part that does not listen to their answers.
    static void request(const FeatureServices &services);

Q_SIGNALS:
    // The class's badge counts as the platform reported them.
    void badge_counts_changed(const QList<StudentBadgeCount> &counts);
    // The lesson's team points as the platform reported them (possibly none).
    void team_points_changed(const QList<TeamCompeteResult> &results);

private:
    void onBadgeCountResult(int code, const QString &msg);
    void onTeamCompeteResult(int code, const QString &msg);

    FeatureServices mServices;
};
