#pragma once

#include <QByteArray>
#include <QList>

class BadgeApi;
class BadgeStore;
class PlatformArea;
class QReplyTimeout;

struct Badge;
struct BadgeRes;
struct UsedBadge;

// The badges the teacher keeps at hand in the badge picker: badge and reason pairs, stored on the
// platform as user data under "badge" + the school id. BadgeApi holds it and hands its requests
// on; the results go out through BadgeApi's signals.
class UsedBadgeRequests
{
public:
    UsedBadgeRequests(BadgeApi &api, PlatformArea &area, BadgeStore &store)
        : mApi(api), mArea(area), mStore(store)
    {
    }

    void get_used_badge(int schoolId);
    void update_used_badge(const QByteArray &json);
    void add_used_badge(const Badge &badge, const BadgeRes &res);
    QList<UsedBadge> used_badges();

private:
    void onGetUsedBadgeFinished(QReplyTimeout *guard, int schoolId);
    void onUpdateUsedBadgeFinished(QReplyTimeout *guard);

    BadgeApi &mApi;
    PlatformArea &mArea;
    BadgeStore &mStore;
};
