#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class PlatMgr;
class PlatformArea;
class QReplyTimeout;

struct BadgeDetail;

class QDate;

// The badge history: the term's awards page by page (the teacher's, the parents', one batch's),
// changing their points and remarks, approving and rejecting the parents' awards. Each list holds
// the last page its request read, valid until that request's next reply; callers copy what they
// keep.
class BadgeHistoryApi : public QObject
{
    Q_OBJECT
public:
    explicit BadgeHistoryApi(PlatMgr &client);
    ~BadgeHistoryApi() override;

    // While a failure of a request is emitted: whether the platform may have acted on it all the
    // same (PlatMgr::outcomeUncertain()).
    bool outcomeUncertain() const;

    // The teacher's awards (agentMode 0 all, 1 through an agent, 2 in person, sent as
    // "issueByAgent"), the parents' (mode 0 handled, 3 waiting) and one batch's; flagId: the last
    // row's id for the next page, -1 for the first.
    // Returns the request's number, which its result carries: the history window's pages and an
    // award's check both ask, and each takes only the replies to its own requests.
    int get_badge_detail_list(int agentMode, int flagId);
    void get_parent_badge_list(int mode, int flagId);
    void get_badge_batch_list(const QString &batchNumber);
    // Changes points and remark of awards, of a batch, of one award.
    void badge_issue_audit(const QList<int> &issueIds, int bonuspoint, const QString &remark);
    void badge_issue_audit_batch(const QString &batchNumber, int bonuspoint, const QString &remark);
    void badge_issue_audit_one(int issueId, int bonuspoint, const QString &remark);
    // Approves (status 0) or rejects (status 4) an award the parents gave.
    void parent_badge_issue_audit(int issueId, int status);
    const QList<BadgeDetail> &badgeDetails() const;
    // The platform's own time when it answered the last award list (its reply's Date header),
    // in this PC's time zone; invalid when the reply carried none. Award rows are stamped by the
    // platform's clock, which may be minutes away from this PC's.
    QDateTime badgeDetailsTime() const;
    // An HTTP Date header ("Sun, 06 Nov 1994 08:49:37 GMT") as a time in UTC; invalid otherwise.
    static QDateTime httpDate(const QByteArray &header);
    const QList<BadgeDetail> &parentBadgeDetails() const;
    const QList<BadgeDetail> &batchBadgeDetails() const;
    // The first day of the history: the term's begin, else the half-year's begin counted from
    // `today` (2 February or 1 September).
    static QString historyBeginDate(const QString &termBegin, const QDate &today);

Q_SIGNALS:
    // badgeDetails() holds this reply's rows while the signal is emitted.
    void get_badge_detail_list_result(int code, QString msg, int request);
    void get_parent_badge_list_result(int code, QString msg);
    void get_badge_batch_list_result(int code, QString msg);
    void badge_issue_audit_result(int code, QString msg);
    void parent_badge_issue_audit_result(int code, QString msg);

private:
    // Builds, sends and takes the family's requests (cloud/platformarea.h).
    const std::unique_ptr<PlatformArea> mArea;
    void onGetBadgeDetailListFinished(QReplyTimeout *guard, int request);
    void onGetParentBadgeListFinished(QReplyTimeout *guard);
    void onGetBadgeBatchListFinished(QReplyTimeout *guard);
    void onBadgeIssueAuditFinished(QReplyTimeout *guard);
    void onParentBadgeIssueAuditFinished(QReplyTimeout *guard);
    // The shared steps of the three lists into `rows`.
    void takeHistoryReply(QReplyTimeout *guard, const QString &name, QList<BadgeDetail> *rows,
                          BadgeDetail (*parse)(const QJsonObject &),
                          void (BadgeHistoryApi::*result)(int, QString));
    // Sends the encoded form of an approval.
    void sendAudit(const QByteArray &form);

    struct Pages;
    const std::unique_ptr<Pages> mPages;
};
