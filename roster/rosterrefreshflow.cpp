/*
 * Sends the roster's refresh requests and turns the platform's answers into signals carrying the
 * new data. The constructor subscribes to the shared API objects, refresh() sends through the
 * static request(), and the handlers read the stored results once an answer reports code 0.
 * Requests and answers are not matched to each other.
 */
#include "roster/rosterrefreshflow.h"

#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"

#include <QDate>
#include <QDebug>

RosterRefreshFlow::RosterRefreshFlow(const FeatureServices &services, QObject *parent)
    : QObject(parent), mServices(services)
{
    connect(mServices.platform.badges(), &BadgeApi::get_badge_count_result, this,
            &RosterRefreshFlow::onBadgeCountResult);
    connect(mServices.platform.classes(), &ClassDataApi::get_team_compete_result, this,
            &RosterRefreshFlow::onTeamCompeteResult);
}

void RosterRefreshFlow::refresh()
{
    request(mServices);
}

// Needs no flow object; a flow that exists on the same platform still hears the answers, because
// it listens to the API objects and not to its own calls.
void RosterRefreshFlow::request(const FeatureServices &services)
{
    PlatMgr &platform = services.platform;
    const QString classId = services.classContext.classId;
    // The day and the lesson by one clock, the client's.
    const QString today = platform.timetable()->today().toString(QStringLiteral("yyyy-MM-dd"));
    platform.badges()->get_badge_count(classId);
    platform.classes()->get_team_compete(classId, ClassDataApi::teamTypeOf(services.classContext),
                                         QString::number(platform.timetable()->current_lesson()), today);
    platform.badges()->get_badge_limit(QString::number(services.settings.schoolId()));
}

void RosterRefreshFlow::onBadgeCountResult(int code, const QString &msg)
{
    if (code != 0) {
        qInfo().noquote() << "badge counts not refreshed:" << code << msg;
        return;
    }
    // The answer brings only a code and a message, so the counts themselves are read from the API
    // object.
    Q_EMIT badge_counts_changed(mServices.platform.badges()->badgeCounts());
}

void RosterRefreshFlow::onTeamCompeteResult(int code, const QString &msg)
{
    Q_UNUSED(msg)
    // A failed refresh keeps the points shown so far.
    if (code != 0)
        return;
    Q_EMIT team_points_changed(mServices.platform.classes()->team_compete_results());
}
