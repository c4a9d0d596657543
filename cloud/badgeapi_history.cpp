// Badge history: the term's awards page by page (the teacher's, the parents', one batch's), and
// changing points and remarks, approving and rejecting the parents' awards.
#include "cloud/badgeapi.h"

#include "cloud/badgestore.h"
#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QJsonArray>

// Gives the first day the history lists ask for, as text for the beginDate parameter. The day is
// passed in instead of read from a clock here, so the result depends on the arguments alone.
QString BadgeApi::historyBeginDate(const QString &termBegin, const QDate &today)
{
    // The platform's term is returned as it stands, neither parsed nor checked, so it must already
    // have the form the request needs.
    if (!termBegin.isEmpty())
        return termBegin;
    // Without the platform's term: the half-year that today falls in.
    const QDate february(today.year(), 2, 2);
    const QDate september(today.year(), 9, 1);
    QDate begin;
    // For example, 2024-03-10 gives 2024-02-02, 2024-10-05 gives 2024-09-01, and 2024-01-15 still
    // belongs to the half-year begun on 2023-09-01.
    if (today > february && today < september)
        begin = february;
    else if (today > september)
        begin = september;
    else
        begin = QDate(today.year() - 1, 9, 1);
    return begin.toString(QStringLiteral("yyyy-MM-dd"));
}

// The three history lists are stored separately, so loading one leaves the other two as they are.
// A new reply refills its list in place, under any reference a caller still holds.
const QList<BadgeDetail> &BadgeApi::badgeDetails() const
{
    return mBadges->badgeDetails;
}

const QList<BadgeDetail> &BadgeApi::parentBadgeDetails() const
{
    return mBadges->parentBadgeDetails;
}

const QList<BadgeDetail> &BadgeApi::batchBadgeDetails() const
{
    return mBadges->batchBadgeDetails;
}

// Requests the first ten rows of the acting teacher's awards since the term began. The page is
// fixed at 1, and the reply replaces the stored rows instead of adding to them.
void BadgeApi::get_badge_detail_list(int agentMode, int flagId)
{
    PlatformParams query{{QStringLiteral("page"), QStringLiteral("1")},
                         {QStringLiteral("pageSize"), QStringLiteral("10")},
                         {QStringLiteral("teacherUserId"), QString::number(mClient.teacherUserId())},
                         {QStringLiteral("batchMerge"), QStringLiteral("1")},
                         {QStringLiteral("status"), QStringLiteral("0,2")},
                         {QStringLiteral("beginDate"), historyBeginDate(mClient.termBegin(), clock().date())},
                         {QStringLiteral("sort"), QStringLiteral("1")},
                         {QStringLiteral("badgeNode"), QStringLiteral("1")},
                         {QStringLiteral("badgeResNode"), QStringLiteral("0")},
                         {QStringLiteral("sortField"), QStringLiteral("id")}};
    // Zero or a negative flagId means no flag filter.
    if (flagId > 0)
        query.append({QStringLiteral("flagId"), QString::number(flagId)});
    // Any agentMode other than 1 or 2 leaves the parameter out, so the list is not narrowed by it.
    if (agentMode == 1 || agentMode == 2)
        query.append({QStringLiteral("issueByAgent"), QString::number(agentMode)});
    // The class is read at the moment of sending, so a later change of class does not alter a
    // request already under way. Without a class the parameter is left out and the request names
    // none.
    const QString classId = ClassContext::instance()->classId;
    if (!classId.isEmpty())
        query.append({QStringLiteral("groupId"), classId});
    const QString u = url(Base::Platform, QStringLiteral("/teacherbadge/detaillist.htm"), query);
    qDebug().noquote() << u;
    sendGet(u, &BadgeApi::onGetBadgeDetailListFinished);
}

// Works like get_badge_detail_list, but names no teacher, does not ask for merged batches, and
// sends the class as classId instead of groupId. The rows end up in parentBadgeDetails.
void BadgeApi::get_parent_badge_list(int mode, int flagId)
{
    PlatformParams query{{QStringLiteral("page"), QStringLiteral("1")},
                         {QStringLiteral("pageSize"), QStringLiteral("10")},
                         {QStringLiteral("sort"), QStringLiteral("1")},
                         {QStringLiteral("badgeNode"), QStringLiteral("1")},
                         {QStringLiteral("badgeResNode"), QStringLiteral("0")},
                         {QStringLiteral("sortField"), QStringLiteral("id")}};
    const QString classId = ClassContext::instance()->classId;
    if (!classId.isEmpty())
        query.append({QStringLiteral("classId"), classId});
    if (flagId > 0)
        query.append({QStringLiteral("flagId"), QString::number(flagId)});
    // The mode chooses the statuses: 0 asks for "0,4", 3 asks for "3", and any other value keeps
    // the full "0,3,4".
    QString status = QStringLiteral("0,3,4");
    if (mode == 0)
        status = QStringLiteral("0,4");
    else if (mode == 3)
        status = QStringLiteral("3");
    query.append({QStringLiteral("status"), status});
    query.append({QStringLiteral("beginDate"), historyBeginDate(mClient.termBegin(), clock().date())});
    const QString u = url(Base::Platform, QStringLiteral("/badge/parentbadge/detaillist.htm"), query);
    qDebug().noquote() << u;
    sendGet(u, &BadgeApi::onGetParentBadgeListFinished);
}

// Fetches the single awards behind one batch number. No page, class or begin date is sent, so the
// batch number and the statuses are the only limits.
void BadgeApi::get_badge_batch_list(const QString &batchNumber)
{
    const QString u = url(
        Base::Platform, QStringLiteral("/teacherbadge/batch/list.htm"),
        {{QStringLiteral("batchNumber"), batchNumber}, {QStringLiteral("status"), QStringLiteral("0,2,3")}});
    qDebug().noquote() << u;
    sendGet(u, &BadgeApi::onGetBadgeBatchListFinished);
}

// Shared end of the three history requests. The caller supplies the list to fill, the parser for
// its row format and the signal to emit, and these three must belong together: a wrong parser
// would still compile and leave fields at their defaults.
void BadgeApi::takeHistoryReply(QReplyTimeout *guard, const QString &name, QList<BadgeDetail> *rows,
                                BadgeDetail (*parse)(const QJsonObject &),
                                void (BadgeApi::*result)(int, QString))
{
    // A late reply keeps the rows the window has; any other outcome starts from none.
    if (!guard->isTimeout())
        rows->clear();
    Reply reply;
    // The same signal goes to takeReply for the failures, so this method emits it only after
    // success.
    if (!takeReply(guard, {name}, result, &reply))
        return;
    // Rows keep the reply's order. An entry that is no object is parsed as an empty one and still
    // adds a row.
    for (const QJsonValue &value : reply.object.value(QLatin1String("datas")).toArray())
        rows->append(parse(value.toObject()));
    Q_EMIT(this->*result)(ReplyCode::Success, QString());
}

void BadgeApi::onGetBadgeDetailListFinished(QReplyTimeout *guard)
{
    takeHistoryReply(guard, QStringLiteral("badge detail"), &mBadges->badgeDetails,
                     &BadgeDetail::fromTeacherList, &BadgeApi::get_badge_detail_list_result);
}

void BadgeApi::onGetParentBadgeListFinished(QReplyTimeout *guard)
{
    takeHistoryReply(guard, QStringLiteral("badge detail"), &mBadges->parentBadgeDetails,
                     &BadgeDetail::fromParentList, &BadgeApi::get_parent_badge_list_result);
}

// fromBatchList marks these rows as issued whatever status they carry, although the request asks
// for several statuses.
void BadgeApi::onGetBadgeBatchListFinished(QReplyTimeout *guard)
{
    takeHistoryReply(guard, QStringLiteral("badge batch"), &mBadges->batchBadgeDetails,
                     &BadgeDetail::fromBatchList, &BadgeApi::get_badge_batch_list_result);
}

// ---- Points, remarks and approval ---------------------------------------------------------------

void BadgeApi::sendAudit(const PlatformParams &form)
{
    // The three ways of changing an award meet here and share one reply handler, so
    // badge_issue_audit_result does not tell which of them has finished.
    const QString u = url(Base::Platform, QStringLiteral("/badge/issueaudit.htm"));
    const QByteArray body = encodeParams(form);
    qDebug().noquote() << u;
    qDebug().noquote() << QString::fromUtf8(body);
    sendPost(u, body, &BadgeApi::onBadgeIssueAuditFinished);
}

// Gives several awards the same points and remark. The issueId key is repeated once per award: ids
// 7 and 9 with 2 points send bonuspoint=2, the remark, issueId=7, issueId=9 and batchEdit=1. An
// empty remark is sent too.
void BadgeApi::badge_issue_audit(const QList<int> &issueIds, int bonuspoint, const QString &remark)
{
    PlatformParams form{{QStringLiteral("bonuspoint"), QString::number(bonuspoint)},
                        {QStringLiteral("remark"), remark}};
    for (const int id : issueIds)
        form.append({QStringLiteral("issueId"), QString::number(id)});
    form.append({QStringLiteral("batchEdit"), QStringLiteral("1")});
    sendAudit(form);
}

// Names the awards by their batch number instead of listing ids; batchEdit stays 1.
void BadgeApi::badge_issue_audit_batch(const QString &batchNumber, int bonuspoint, const QString &remark)
{
    sendAudit({{QStringLiteral("bonuspoint"), QString::number(bonuspoint)},
               {QStringLiteral("remark"), remark},
               {QStringLiteral("batchNumber"), batchNumber},
               {QStringLiteral("batchEdit"), QStringLiteral("1")}});
}

// A single award goes out with batchEdit=0, unlike a list of one id passed to badge_issue_audit.
void BadgeApi::badge_issue_audit_one(int issueId, int bonuspoint, const QString &remark)
{
    sendAudit({{QStringLiteral("bonuspoint"), QString::number(bonuspoint)},
               {QStringLiteral("remark"), remark},
               {QStringLiteral("issueId"), QString::number(issueId)},
               {QStringLiteral("batchEdit"), QStringLiteral("0")}});
}

// The stored history rows are not touched here, so they show the old points and remark until a
// list is requested again.
void BadgeApi::onBadgeIssueAuditFinished(QReplyTimeout *guard)
{
    Reply reply;
    if (!takeReply(guard, {QStringLiteral("badge issue audit")}, &BadgeApi::badge_issue_audit_result, &reply))
        return;
    Q_EMIT badge_issue_audit_result(ReplyCode::Success, QString());
}

// The status is passed on unchecked, so the caller must supply a value the platform knows. The
// parameters travel in the address of a GET, not in a form body.
void BadgeApi::parent_badge_issue_audit(int issueId, int status)
{
    const QString u = url(Base::Platform, QStringLiteral("/badge/parentissue/audit.htm"),
                          {{QStringLiteral("issueId"), QString::number(issueId)},
                           {QStringLiteral("status"), QString::number(status)}});
    qDebug().noquote() << u;
    sendGet(u, &BadgeApi::onParentBadgeIssueAuditFinished);
}

void BadgeApi::onParentBadgeIssueAuditFinished(QReplyTimeout *guard)
{
    Reply reply;
    if (!takeReply(guard, {QStringLiteral("badge issue audit")}, &BadgeApi::parent_badge_issue_audit_result,
                   &reply))
        return;
    // As with the teacher's changes, parentBadgeDetails keeps its rows; the new status appears
    // after the next get_parent_badge_list.
    Q_EMIT parent_badge_issue_audit_result(ReplyCode::Success, QString());
}
