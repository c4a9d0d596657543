#pragma once

#include <QDate>
#include <QList>
#include <QString>

class BadgeApi;
class PlatformArea;
class QReplyTimeout;

struct Badge;
struct BadgeRes;

// The badges' awards: issuing a badge to students and taking awards back. BadgeApi holds it and
// hands its requests on; the results go out through BadgeApi's signals.
class BadgeAwardRequests
{
public:
    BadgeAwardRequests(BadgeApi &api, PlatformArea &area) : mApi(api), mArea(area) {}

    void badge_issue(const QString &studentIds, const Badge &badge, const BadgeRes &res,
                     int calTeamBonusPoint, int lesson, int count, const QString &teamIds);
    void undo_latest_badge_issue(const QString &studentIds, int badgeId, int calTeamBonusPoint, int lesson,
                                 const QDate &day);
    void badge_undo(const QList<int> &issueIds);
    void badge_undo_batch(const QString &batchNumber);

private:
    void onBadgeIssueFinished(QReplyTimeout *guard);
    void onUndoLatestBadgeIssueFinished(QReplyTimeout *guard);
    void onBadgeUndoFinished(QReplyTimeout *guard);

    BadgeApi &mApi;
    PlatformArea &mArea;
};
