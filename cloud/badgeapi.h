#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class PlatMgr;
class PlatformArea;
class QReplyTimeout;

struct Badge;
struct BadgeLimit;
struct BadgeRes;
struct ProgressRank;
struct StudentBadgeCount;
struct UsedBadge;

class BadgeAwardRequests;
class BadgeStore;
class UsedBadgeRequests;

// Badges: the school's badge list, the class's quota and the pictures, awards and their undoing,
// the teacher's frequently used badges, counts and rankings (the history is BadgeHistoryApi's). The lists
// read here are the store's own, valid until the next reply of the same request (or a login or
// logout) changes them; callers copy what they keep.
class BadgeApi : public QObject
{
    Q_OBJECT
public:
    explicit BadgeApi(PlatMgr &client);
    ~BadgeApi() override;

    // While a failure of a request is emitted: whether the platform may have acted on it all the
    // same (PlatMgr::outcomeUncertain()).
    bool outcomeUncertain() const;

    // The school's badges for a class (its group id), and the class's quota.
    void get_badge_list(const QString &groupIds);
    void get_badge_limit(const QString &groupId);
    // Queues the picture of every badge of the list into the data directory's "badge" folder.
    void download_badge_images();
    // The picture address of the first badge with that id, "" when there is none.
    QString badge_img_url(int badgeId) const;
    // The school's words for the two badge kinds, "表扬" and "待改进" by default.
    void badge_aliases(QString &praise, QString &improve) const;
    const QList<Badge> &badgeList() const;
    const BadgeLimit &badgeLimit() const;

    // Awards a badge for one reason to the students (ids joined with ","), perhaps also counting
    // for their teams; teamIds "" for students alone.
    void badge_issue(const QString &studentIds, const Badge &badge, const BadgeRes &res,
                     int calTeamBonusPoint, int lesson, int count, const QString &teamIds);
    // Takes back the latest award of the badge to each of the students, made in `lesson` on `day`
    // (today by the client's clock when null).
    void undo_latest_badge_issue(const QString &studentIds, int badgeId, int calTeamBonusPoint, int lesson,
                                 const QDate &day = QDate());
    // Takes back the awards with these issue ids, or every award of a batch.
    void badge_undo(const QList<int> &issueIds);
    void badge_undo_batch(const QString &batchNumber);

    // The teacher's frequently used badges, stored on the platform per school.
    void get_used_badge(int schoolId);
    void update_used_badge(const QByteArray &json);
    // Puts the pair first and uploads the whole list; refused while the stored list is not loaded.
    void add_used_badge(const Badge &badge, const BadgeRes &res);
    // The list, matched against the badge list (pictures and point limits) once both are loaded.
    QList<UsedBadge> used_badges();

    // The class totals of every student (with the pet points), a count filtered by badge kind,
    // badge or issuer, and the weekly progress ranking.
    void get_badge_count(const QString &groupId);
    void get_badge_count1(const QString &groupId, int type, int issueRole, int badgeId);
    void get_progress_rank(const QString &groupId, int badgeId);
    const QList<StudentBadgeCount> &badgeCounts() const;
    const QList<StudentBadgeCount> &badgeCounts1() const;
    const QList<ProgressRank> &progressRanks() const;

Q_SIGNALS:
    // The pictures queued by download_badge_images() are in (or none were to fetch).
    void badge_image_download_result(bool done);
    void get_badge_list_result(int code, QString msg);
    void get_badge_limit_result(int code, QString msg);
    void badge_issue_result(int code, QString msg);
    void undo_latest_badge_issue_result(int code, QString msg);
    void badge_undo_result(int code, QString msg);
    void get_used_badge_result(int code, QString msg);
    void update_used_badge_result(int code, QString msg);
    void get_badge_count_result(int code, QString msg);
    void get_badge_count_result1(int code, QString msg);
    void get_progress_rank_result(int code, QString msg);

private:
    // Builds, sends and takes the family's requests (cloud/platformarea.h).
    const std::unique_ptr<PlatformArea> mArea;
    friend class PlatMgr;
    // What a login or a logout forgets.
    void clear();

    void onGetBadgeListRequestFinished(QReplyTimeout *guard);
    void onGetBadgeLimitRequestFinished(QReplyTimeout *guard);
    void onGetBadgeCountFinished(QReplyTimeout *guard);
    void onGetBadgeCountFinished1(QReplyTimeout *guard);
    void onGetProgressRankFinished(QReplyTimeout *guard);

    const std::unique_ptr<BadgeStore> mBadges;
    // The awards, and the used badges: requests of their own (the used badges over the store).
    const std::unique_ptr<BadgeAwardRequests> mAwards;
    const std::unique_ptr<UsedBadgeRequests> mUsedBadges;
};
